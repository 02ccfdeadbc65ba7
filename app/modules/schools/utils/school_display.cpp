/*
 * Turns an establishment's stored fields into the texts and classes shown on screen. The functions
 * hold no state of their own, so they can be called in any order. A status goes from the record to
 * a class and then to a translation key, while types, dates and sheet values become fixed strings
 * directly. Missing or unknown input ends in a fallback value.
 */
#include "app/modules/schools/utils/school_display.h"

#include <QRegularExpression>
#include <QStringList>

namespace app {

SchoolDisplay::Status SchoolDisplay::statusOf(const School &school)
{
    // The two waiting states are matched exactly, without trimming, before validation is asked; a
    // status with stray spaces or another case falls through to the tests below.
    const QString statut = school.statut.value_or(QString());
    if (school.statut && statut == QLatin1String("en_attente"))
        return Status::Pending;
    if (school.statut && statut == QLatin1String("refusee"))
        return Status::Refused;
    if (school.isValidatedSchool())
        return Status::Active;
    return Status::Inactive;
}

QString SchoolDisplay::statusKey(Status status)
{
    switch (status) {
    case Status::Pending:
        return QStringLiteral("schools_status_pending");
    case Status::Refused:
        return QStringLiteral("schools_status_refused");
    case Status::Active:
        return QStringLiteral("schools_status_active");
    case Status::Inactive:
        break;
    }
    return QStringLiteral("schools_status_inactive");
}

QString SchoolDisplay::sheetValue(const School &school)
{
    // Unlike statusOf, there is no inactive result here: a missing status and an unknown one such
    // as "fermee" both give "active".
    const QString statut = school.statut.value_or(QString());
    if (statut == QLatin1String("en_attente") || statut == QLatin1String("refusee"))
        return statut;
    return QStringLiteral("active");
}

QString SchoolDisplay::typeLabel(const std::optional<SchoolType> &type)
{
    switch (typeIndex(type)) {
    case 1:
        return QStringLiteral("Enseignement supérieur");
    case 2:
        return QStringLiteral("Enseignement professionnel");
    default:
        break;
    }
    return QStringLiteral("Enseignement pré-universitaire");
}

int SchoolDisplay::typeIndex(const std::optional<SchoolType> &type)
{
    if (!type)
        return 0;
    switch (*type) {
    case SchoolType::superieur:
        return 1;
    case SchoolType::professionnel:
        return 2;
    case SchoolType::preUniversitaire:
        break;
    }
    return 0;
}

QString SchoolDisplay::monogram(const QString &name)
{
    // Splitting on runs of whitespace ignores double spaces and tabs. "Lycée Jean Moulin" gives
    // "LJ", the third word being ignored, and "Lycée" alone gives "LY".
    const QStringList words = name.trimmed().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return QStringLiteral("?");
    if (words.size() == 1)
        return words.first().left(2).toUpper();
    return (words.at(0).left(1) + words.at(1).left(1)).toUpper();
}

QString SchoolDisplay::dateText(const std::optional<PreciseDateTime> &date, const QString &unknown)
{
    // This check must stay first: an invalid date has month 0, which would index the month list at
    // -1.
    if (!date || !date->isValid())
        return unknown;
    static const QStringList months{QStringLiteral("janvier"), QStringLiteral("février"), QStringLiteral("mars"),
                                    QStringLiteral("avril"),   QStringLiteral("mai"),     QStringLiteral("juin"),
                                    QStringLiteral("juillet"), QStringLiteral("août"),    QStringLiteral("septembre"),
                                    QStringLiteral("octobre"), QStringLiteral("novembre"), QStringLiteral("décembre")};
    // The fields as the value holds them: a UTC time stays in UTC.
    const QDate day = date->dateTime().date();
    const QTime time = date->dateTime().time();
    return QStringLiteral("%1 %2 %3 à %4:%5")
        .arg(day.day())
        .arg(months.at(day.month() - 1))
        .arg(day.year())
        .arg(time.hour(), 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'));
}

QString SchoolDisplay::fill(const QString &text, const QString &name, const QString &value)
{
    QString out = text;
    // Replaces each occurrence of the braced name and leaves a text without it unchanged. When
    // calls are chained, a later one also sees the values inserted earlier.
    out.replace(QLatin1Char('{') + name + QLatin1Char('}'), value);
    return out;
}

} // namespace app
