#pragma once

#include "app/data/models/eleve_grades.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace app {

// The plain rules of one student's page: the id a map names, the texts its
// cards show (names, dates, class line, averages), the grade cards' titles,
// tiles and status, the quick actions and their layout. No widget and no request here.
class EleveDetailRules
{
public:
    // Below this width of its own the quick actions stack in a column.
    static constexpr int kQuickActionsRowMinWidth = 420;

    // The map's `id` as a whole number (a number, or a text of digits); 0
    // when absent or anything else.
    static qint64 idOf(const QVariant &id);
    // The id a request may name: a positive whole number only (a temporary
    // negative id, an empty one or a uuid names no student of the back end).
    static std::optional<qint64> serverIdOf(const QVariant &id);

    // Whether a key holds a value (anything but none).
    static bool present(const QVariantMap &map, const QString &key);
    // `key`'s text when present and not empty.
    static std::optional<QString> nonEmptyText(const QVariantMap &map, const QString &key);
    static QVariantMap mapAt(const QVariantMap &map, const QString &key);
    static QVariantList listAt(const QVariantMap &map, const QString &key);

    // "prenom nom" as the personal card writes it (not trimmed).
    static QString personalFullName(const QVariantMap &eleve);
    // "prenom nom" trimmed (header, parent card, card generation).
    static QString fullName(const QVariantMap &map);
    // The header's name: upper case, "—" when empty.
    static QString headerName(const QVariantMap &eleve);
    // The first letter of the full name in upper case, "E" without one.
    static QString initial(const QVariantMap &eleve);
    // The first enrolment's class and group names, joined by " • ".
    static QString classLabel(const QVariantMap &eleve);
    static bool hasEnrolment(const QVariantMap &eleve);

    // An ISO-8601 date or date-time as dd/MM/yyyy (its own fields, no time
    // zone change); any other text unchanged.
    static QString formatDate(const QString &text);

    // The photo's cache key, "<id>_<photo>".
    static QString photoCacheKey(const QVariantMap &eleve);
    static bool hasPhoto(const QVariantMap &eleve);

    // ---- Grades ----

    // The card's title: the text of the five known codes (exact case), the
    // generic session text for none or an empty code, the code itself
    // otherwise.
    static QString gradeSessionLabel(const std::optional<QString> &session);
    // The label keys of the average tiles: three for a trimester session,
    // two otherwise (semester labels, else the generic columns).
    static QStringList averageTileKeys(const EleveGrades &grades);
    enum class GradeStatus { None, Passed, Repeated };
    static GradeStatus gradeStatus(const EleveGrades &grades);
    // Two decimals.
    static QString averageText(double value);

    // ---- Quick actions ----

    enum class QuickAction { Reinscrire, Modifier, GenerateCard };
    struct QuickActionItem
    {
        QuickAction action;
        const char *labelKey;
        bool primary;
    };
    // In order: re-enrol (primary) only without an enrolment and with the
    // enrolment form there, modify (primary with an enrolment), card
    // generation only when its route exists.
    static QList<QuickActionItem> quickActions(const QVariantMap &eleve, bool reinscriptionAvailable,
                                               bool cardRouteExists);
    static bool quickActionsInColumn(int width) { return width < kQuickActionsRowMinWidth; }

    // The card generation page's arguments; none for an id that is not a
    // positive whole number.
    static std::optional<QVariantMap> cardGenerationArguments(const QVariantMap &eleve);
};

} // namespace app
