/*
 * Turns a student held as a loose QVariantMap into the texts, keys, button list and route
 * arguments of that student's page. The small readers (present, nonEmptyText, mapAt, listAt)
 * absorb absent or wrongly typed values, so the label functions built on them fall back to a
 * default instead of failing. Ids pass through idOf and then serverIdOf, which decides whether a
 * request may name the student. Nothing is kept between calls except constant tables, so the
 * functions can be called in any order.
 */
#include "app/modules/eleves/controllers/eleve_detail_rules.h"

#include "app/translations/app_translations.h"

#include <QDateTime>
#include <QRegularExpression>

#include <cmath>

namespace app {

qint64 EleveDetailRules::idOf(const QVariant &id)
{
    // 0 is the one "no id" answer for every failure below, which lets serverIdOf refuse them all
    // with a single test.
    if (!id.isValid() || id.isNull())
        return 0;
    // Only these numeric types are read directly. Everything else goes through its text, so a bool
    // becomes "true", fails to parse and gives 0.
    switch (id.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return id.toLongLong();
    case QMetaType::Double: {
        const double value = id.toDouble();
        // A whole number can arrive as a double, as JSON numbers often do: 12.0 gives 12, while
        // 12.5 gives 0. The finite test is needed because infinity equals its own floor.
        return std::isfinite(value) && std::floor(value) == value ? qint64(value) : 0;
    }
    default:
        break;
    }
    bool ok = false;
    // The whole trimmed text must be a number: " 42 " gives 42, while "42a" or a uuid gives 0.
    const qint64 parsed = id.toString().trimmed().toLongLong(&ok);
    return ok ? parsed : 0;
}

std::optional<qint64> EleveDetailRules::serverIdOf(const QVariant &id)
{
    const qint64 value = idOf(id);
    if (value <= 0)
        return std::nullopt;
    return value;
}

bool EleveDetailRules::present(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    // An empty text still counts as present; nonEmptyText is the stricter test.
    return value.isValid() && !value.isNull();
}

std::optional<QString> EleveDetailRules::nonEmptyText(const QVariantMap &map, const QString &key)
{
    if (!present(map, key))
        return std::nullopt;
    const QString text = map.value(key).toString();
    // The text is not trimmed, so one made only of spaces is returned as a value.
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

QVariantMap EleveDetailRules::mapAt(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    // The type must match exactly, with no conversion. A text or a list under this key reads as an
    // empty map, so callers can look inside without a check of their own.
    return value.typeId() == QMetaType::QVariantMap ? value.toMap() : QVariantMap();
}

QVariantList EleveDetailRules::listAt(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    return value.typeId() == QMetaType::QVariantList ? value.toList() : QVariantList();
}

QString EleveDetailRules::personalFullName(const QVariantMap &eleve)
{
    const QString prenom = present(eleve, QStringLiteral("prenom")) ? eleve.value(QStringLiteral("prenom")).toString() : QString();
    const QString nom = present(eleve, QStringLiteral("nom")) ? eleve.value(QStringLiteral("nom")).toString() : QString();
    // The space is added even when a part is missing: "Awa" without a nom gives "Awa " and no name
    // at all gives " ". Callers that test for emptiness must therefore use fullName.
    return prenom + QLatin1Char(' ') + nom;
}

QString EleveDetailRules::fullName(const QVariantMap &map)
{
    return personalFullName(map).trimmed();
}

QString EleveDetailRules::headerName(const QVariantMap &eleve)
{
    const QString name = fullName(eleve);
    return name.isEmpty() ? QStringLiteral("—") : name.toUpper();
}

QString EleveDetailRules::initial(const QVariantMap &eleve)
{
    const QString name = fullName(eleve);
    return name.isEmpty() ? QStringLiteral("E") : name.left(1).toUpper();
}

bool EleveDetailRules::hasEnrolment(const QVariantMap &eleve)
{
    return !listAt(eleve, QStringLiteral("inscriptions")).isEmpty();
}

QString EleveDetailRules::classLabel(const QVariantMap &eleve)
{
    const QVariantList enrolments = listAt(eleve, QStringLiteral("inscriptions"));
    if (enrolments.isEmpty())
        return QString();
    // An entry that is not a map becomes an empty one here, and the label then ends up empty.
    const QVariantMap first = enrolments.first().toMap();
    QStringList parts;
    // The order of the keys sets the order of the label. A missing or empty name is skipped before
    // joining, so a class "6e" without a group gives "6e" and no stray separator.
    for (const QString &key : {QStringLiteral("classe"), QStringLiteral("groupe")}) {
        if (const auto name = nonEmptyText(mapAt(first, key), QStringLiteral("nom")))
            parts << *name;
    }
    return parts.join(QStringLiteral(" • "));
}

QString EleveDetailRules::formatDate(const QString &text)
{
    // A date, or a date and time with an optional zone: only the date part
    // is read, so a UTC time keeps its UTC day.
    static const QRegularExpression iso(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})(?:[T ]\\d{2}:\\d{2}(?::\\d{2}(?:\\.\\d+)?)?(?:Z|[+-]\\d{2}(?::?\\d{2})?)?)?$"));
    // Trimming serves the match only; text that does not match is returned as it came, outer
    // spaces included.
    const QRegularExpressionMatch match = iso.match(text.trimmed());
    if (!match.hasMatch())
        return text;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    // The pattern checks digits, not the calendar: "2024-02-30" matches but is no real day, so it
    // is returned unchanged.
    if (!date.isValid())
        return text;
    // Day and month are padded to two digits: "2024-03-05T23:30:00Z" gives "05/03/2024".
    return QStringLiteral("%1/%2/%3")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.year());
}

QString EleveDetailRules::photoCacheKey(const QVariantMap &eleve)
{
    const QString id = QString::number(idOf(eleve.value(QStringLiteral("id"))));
    // The photo reference is part of the key, so a new reference gives a new key. Without a photo,
    // student 12 gives "12_"; an unreadable id gives 0 in front.
    return id + QLatin1Char('_') + nonEmptyText(eleve, QStringLiteral("photo")).value_or(QString());
}

bool EleveDetailRules::hasPhoto(const QVariantMap &eleve)
{
    return nonEmptyText(eleve, QStringLiteral("photo")).has_value();
}

QString EleveDetailRules::gradeSessionLabel(const std::optional<QString> &session)
{
    if (!session || session->isEmpty())
        return AppTranslations::tr(QStringLiteral("eleve_detail_session"));
    // The codes are compared character by character, so they must stay exactly as spelled here. A
    // code that misses the table is shown raw.
    static const QList<QPair<QString, QString>> known{
        {QStringLiteral("1er_trimetre"), QStringLiteral("notes_trimester_1")},
        {QStringLiteral("2eme_trimetre"), QStringLiteral("notes_trimester_2")},
        {QStringLiteral("3eme_trimetre"), QStringLiteral("notes_trimester_3")},
        {QStringLiteral("1er_semetre"), QStringLiteral("notes_semester_1")},
        {QStringLiteral("2eme_semetre"), QStringLiteral("notes_semester_2")},
    };
    for (const auto &pair : known)
        if (pair.first == *session)
            return AppTranslations::tr(pair.second);
    return *session;
}

QStringList EleveDetailRules::averageTileKeys(const EleveGrades &grades)
{
    // The trimester test comes first and so wins if both tests were true.
    if (grades.isTrimetreSession())
        return {QStringLiteral("eleve_detail_first_trimester"), QStringLiteral("eleve_detail_second_trimester"),
                QStringLiteral("eleve_detail_third_trimester")};
    if (grades.isSemestreSession())
        return {QStringLiteral("eleve_detail_first_semester"), QStringLiteral("eleve_detail_second_semester")};
    return {QStringLiteral("eleve_detail_avg_column_1"), QStringLiteral("eleve_detail_avg_column_2")};
}

EleveDetailRules::GradeStatus EleveDetailRules::gradeStatus(const EleveGrades &grades)
{
    // When both flags are set, passing wins over repeating.
    if (grades.passeClasseSuperieure)
        return GradeStatus::Passed;
    if (grades.redouble)
        return GradeStatus::Repeated;
    return GradeStatus::None;
}

QString EleveDetailRules::averageText(double value)
{
    // NaN and infinity are shown as "0.00"; 12.5 is shown as "12.50", with a point whatever the
    // locale.
    return QString::number(std::isfinite(value) ? value : 0.0, 'f', 2);
}

QList<EleveDetailRules::QuickActionItem> EleveDetailRules::quickActions(const QVariantMap &eleve,
                                                                        bool reinscriptionAvailable,
                                                                        bool cardRouteExists)
{
    const bool enrolled = hasEnrolment(eleve);
    QList<QuickActionItem> items;
    // At most one item is primary. Without an enrolment but with the form available, re-enrolling
    // leads and modifying is secondary; if the form is unavailable too, no item is primary.
    if (!enrolled && reinscriptionAvailable)
        items.append({QuickAction::Reinscrire, "eleve_detail_reinscrire", true});
    items.append({QuickAction::Modifier, "eleve_detail_modifier", enrolled});
    if (cardRouteExists)
        items.append({QuickAction::GenerateCard, "cartes_nfc_generate", false});
    return items;
}

std::optional<QVariantMap> EleveDetailRules::cardGenerationArguments(const QVariantMap &eleve)
{
    const std::optional<qint64> id = serverIdOf(eleve.value(QStringLiteral("id")));
    if (!id)
        return std::nullopt;
    // The "photo" key is put in the arguments either way, holding an invalid QVariant when the
    // student has none. A present value is turned into text.
    const QVariant photo = present(eleve, QStringLiteral("photo")) ? QVariant(eleve.value(QStringLiteral("photo")).toString())
                                                                   : QVariant();
    return QVariantMap{{QStringLiteral("personType"), QStringLiteral("eleve")},
                       {QStringLiteral("personId"), *id},
                       {QStringLiteral("personName"), fullName(eleve)},
                       {QStringLiteral("photo"), photo}};
}

} // namespace app
