#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

// The items of the class and group dropdowns of the enrolment form: one per
// id in list order, the chosen id kept as a last item when the list lacks
// it, and an identity that changes whenever the dropdown must be made anew.
class InscriptionClasseItems {
public:
    struct Items {
        QList<QPair<QString, QString>> items; // value, label
        QString shownValue;                   // empty: none
        QString identity;
        bool loading = false;                 // no items while the form data loads
        QString hintKey;
    };

    // `named`: where a kept id finds its name (`classes` for the class).
    static Items classes(const QList<QVariantMap> &filtered, const QList<QVariantMap> &named,
                         const std::optional<QString> &selected, bool loadingFormData, const QString &cycle);
    static Items groupes(const QList<QVariantMap> &groupes, const std::optional<QString> &selected);

    // The name of `id` in `list` ("nom" of the first entry whose "id" as text
    // matches), else the id itself; empty for no id.
    static QString nameOf(const QList<QVariantMap> &list, const std::optional<QString> &id);

private:
    static Items build(const QList<QVariantMap> &list, const QList<QVariantMap> &named,
                       const std::optional<QString> &selected);
};

} // namespace app
