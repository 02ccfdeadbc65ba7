#pragma once

#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace app {

// The region, prefecture and commune options of the configuration: maps as
// the back end gives them, with at least "id" and "nom". An option added
// only so that a stored selection stays visible is marked as a stand-in: its
// name ("#5" when none was stored) is shown, never saved.
class ConfigLocalites {
public:
    static inline const QString kStandInKey = QStringLiteral("_stand_in");

    // Null and unreadable values give none; a whole number as it is; any
    // other number truncated toward zero; a text spelling a whole number.
    static std::optional<qint64> parseLocaliteId(const QVariant &value);
    // The list of an answer (or of its "data"); map elements only.
    static QVariantList parseList(const QJsonValue &body);
    // The "nom" of an option as text, empty when missing.
    static QString localiteNom(const QVariantMap &option);
    // The list with {id, nom} appended (marked as a stand-in) when no entry
    // has that id; an empty name becomes "#" and the id.
    static QVariantList ensureOption(QVariantList list, qint64 id, const std::optional<QString> &name);
    // The name of the first entry with that id; none when the id is none
    // or no entry has it.
    static std::optional<QString> labelOf(const QVariantList &list, std::optional<qint64> id);
    // The name saved for a selection: the list's name for it unless empty
    // or a stand-in's, else the stored name.
    static std::optional<QString> resolveNom(const QVariantList &list, std::optional<qint64> selected,
                                             const std::optional<QString> &stored);
    // The non-empty names joined by " · ".
    static QString summary(const QList<std::optional<QString>> &names);
    // One option per readable id, the first entry of an id winning.
    static QList<QPair<qint64, QString>> dropdownItems(const QVariantList &list);
    static bool containsId(const QVariantList &list, std::optional<qint64> id);

    // The preference key a list is cached under: "config_localites_" and
    // "regions", "prefectures_<region>" or "communes_<prefecture>".
    static QString cacheKey(const QString &suffix);
};

} // namespace app
