#pragma once

#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace app {

// The list's filters as the filter sheet and bar show them, and the
// choices they offer. Plain values: the screen fills them from the list
// controller and hands the user's changes back to it.
struct EleveFilterValues
{
    QString searchQuery;
    // "", "inscrits", "non_inscrits" or "transferes".
    QString filtre;
    std::optional<QString> cycle;
    std::optional<qint64> classeId;
    std::optional<qint64> groupeId;
    bool hasPhotoOnly = false;
    bool incompleteOnly = false;
    std::optional<qint64> parentFilterId;
    QString parentFilterName;
    QString parentFilterPhone;

    // One for each filter in force: search, status, cycle, class, group,
    // each switch, and the parent (an id or a phone). 0 to 8.
    int activeCount() const;
    bool hasActiveFilters() const { return activeCount() > 0; }
    // An id, a phone or a name that is not blank.
    bool hasActiveParent() const;
    bool cycleChosen() const { return cycle && !cycle->isEmpty(); }

    struct Choice
    {
        std::optional<qint64> id;
        QString label;
    };
    // The status choices: value and label key, "all" first.
    static QList<std::pair<QString, QString>> statusChoices();
    // The four cycles, as written (not translated).
    static QStringList cycleNames();
    // The active classes of `cycle` (compared once normalised), with an id
    // that reads as an integer, in list order; "Sans nom" for a missing name.
    static QList<Choice> classChoices(const QVariantList &classes, const std::optional<QString> &cycle);
    // The groups with an id that reads as an integer, in list order.
    static QList<Choice> groupChoices(const QVariantList &groupes);
    // An integer id from a number or a text holding one.
    static std::optional<qint64> readId(const QVariant &value);
};

} // namespace app
