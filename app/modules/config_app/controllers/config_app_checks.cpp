/*
 * Judges and tidies the raw text of the configuration form, without state of its own. The error
 * checks return nothing for a pass or a translation key for the message, and they build on shared
 * helpers for decimals, sequence tokens and times. Two functions rewrite instead of judging: one
 * bounds the number of children, the other reshapes a time while it is typed. Trimming differs:
 * patterns, percentages and child counts are trimmed first, while times, emails, phones and
 * required texts are taken as they stand.
 */
#include "app/modules/config_app/controllers/config_app_checks.h"

#include <QRegularExpression>
#include <QStringList>

namespace app {

namespace {

std::optional<double> configDecimalOf(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || text.trimmed().isEmpty())
        return std::nullopt;
    return value;
}

// An empty coordinate passes, so the field is optional, but blanks alone count as invalid. The
// bounds are inclusive: with 90, "90" passes, "90.5" gets the range key and "abc" the invalid key.
std::optional<QString> configCoordinateError(const QString &text, double bound, const char *invalidKey,
                                             const char *rangeKey)
{
    if (text.isEmpty())
        return std::nullopt;
    const std::optional<double> value = configDecimalOf(text);
    if (!value)
        return QString::fromLatin1(invalidKey);
    if (*value < -bound || *value > bound)
        return QString::fromLatin1(rangeKey);
    return std::nullopt;
}

} // namespace

bool ConfigAppChecks::hasSequenceToken(const QString &pattern)
{
    static const QRegularExpression token(QStringLiteral("\\{SEQ\\d*\\}"));
    return token.match(pattern).hasMatch();
}

std::optional<QString> ConfigAppChecks::matriculePatternError(const QString &mode, const QString &pattern)
{
    if (mode != QLatin1String("pattern"))
        return std::nullopt;
    const QString trimmed = pattern.trimmed();
    if (trimmed.isEmpty() || !hasSequenceToken(trimmed))
        return QStringLiteral("config_matricule_pattern_invalid");
    return std::nullopt;
}

std::optional<QString> ConfigAppChecks::recuNumeroPatternError(const QString &pattern)
{
    const QString trimmed = pattern.trimmed();
    if (!trimmed.isEmpty() && !hasSequenceToken(trimmed))
        return QStringLiteral("config_recu_numero_pattern_invalid");
    return std::nullopt;
}

std::optional<QString> ConfigAppChecks::remisePercentError(const QString &text)
{
    // "12,5" becomes "12.5" and passes; "100" passes too, while "100,1" is refused as out of
    // range.
    QString normalised = text.trimmed();
    normalised.replace(QLatin1Char(','), QLatin1Char('.'));
    if (normalised.isEmpty())
        return QStringLiteral("config_remise_pct_required");
    const std::optional<double> value = configDecimalOf(normalised);
    if (!value || *value < 0.0 || *value > 100.0)
        return QStringLiteral("config_remise_pct_invalid");
    return std::nullopt;
}

std::optional<QString> ConfigAppChecks::nbEnfantsError(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("config_remise_famille_nb_enfants_required");
    bool ok = false;
    const qlonglong value = trimmed.toLongLong(&ok);
    if (!ok || value < 2 || value > 99)
        return QStringLiteral("config_remise_famille_nb_enfants_invalid");
    return std::nullopt;
}

// Bounds the value where nbEnfantsError() would refuse it: "1" gives 2 and "150" gives 99. A
// number too long for qlonglong fails to parse and therefore gives 2, not 99.
qint64 ConfigAppChecks::nbEnfantsValue(const QString &text)
{
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    if (!ok || value < 2)
        return 2;
    return std::min<qlonglong>(value, 99);
}

bool ConfigAppChecks::isValidTime(const QString &text)
{
    // The length test refuses "9:30", which lacks its leading zero. The count of parts below
    // refuses a text such as "12::3", which has five characters but two colons.
    if (text.size() != 5 || !text.contains(QLatin1Char(':')))
        return false;
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() != 2)
        return false;
    bool hoursOk = false;
    bool minutesOk = false;
    const int hours = parts[0].toInt(&hoursOk);
    const int minutes = parts[1].toInt(&minutesOk);
    return hoursOk && minutesOk && hours >= 0 && hours <= 23 && minutes >= 0 && minutes <= 59;
}

// The caller supplies the key for an empty field, so each time field can have its own message; the
// format message is shared.
std::optional<QString> ConfigAppChecks::timeError(const QString &text, const QString &requiredKey)
{
    if (text.isEmpty())
        return requiredKey;
    if (!isValidTime(text))
        return QStringLiteral("config_time_format_invalid");
    return std::nullopt;
}

// Rebuilds the text from its digits on every edit, so a typed or deleted ":" has no effect of its
// own: "123" becomes "12:3", and "12:" falls back to "12".
QString ConfigAppChecks::formatTimeInput(const QString &before, const QString &after)
{
    if (after.isEmpty())
        return after;
    QString digits;
    for (const QChar c : after)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    if (digits.size() > 4)
        return before;
    QString out;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i == 2)
            out += QLatin1Char(':');
        out += digits[i];
    }
    // Clamping waits for both digits of a pair, since one digit may still become a valid number:
    // "12:7" stays as it is. "2575" is first laid out as "25:75", then becomes "23:75" and finally
    // "23:59".
    if (out.size() >= 2 && out.left(2).toInt() > 23)
        out = QStringLiteral("23") + out.mid(2);
    if (out.size() >= 5 && out.mid(3, 2).toInt() > 59)
        out = out.left(3) + QStringLiteral("59") + out.mid(5);
    return out;
}

// The pattern is anchored at both ends, so surrounding blanks make it fail. After the "@" it takes
// either four bracketed groups of digits or a dotted name ending in at least two letters; a domain
// without a dot is refused.
bool ConfigAppChecks::isEmailAddress(const QString &text)
{
    static const QRegularExpression address(QStringLiteral(
        "^(([^<>()\\[\\]\\\\.,;:\\s@\"]+(\\.[^<>()\\[\\]\\\\.,;:\\s@\"]+)*)|(\".+\"))@"
        "((\\[[0-9]{1,3}\\.[0-9]{1,3}\\.[0-9]{1,3}\\.[0-9]{1,3}\\])|(([a-zA-Z\\-0-9]+\\.)+[a-zA-Z]{2,}))$"));
    return address.match(text).hasMatch();
}

std::optional<QString> ConfigAppChecks::emailError(const QString &text)
{
    if (text.isEmpty())
        return QStringLiteral("config_email_required");
    if (!isEmailAddress(text))
        return QStringLiteral("config_email_invalid");
    return std::nullopt;
}

std::optional<QString> ConfigAppChecks::requiredError(const QString &text, const QString &key)
{
    if (text.isEmpty())
        return key;
    return std::nullopt;
}

std::optional<QString> ConfigAppChecks::latitudeError(const QString &text)
{
    return configCoordinateError(text, 90.0, "config_latitude_invalid", "config_latitude_range");
}

std::optional<QString> ConfigAppChecks::longitudeError(const QString &text)
{
    return configCoordinateError(text, 180.0, "config_longitude_invalid", "config_longitude_range");
}

// The length counts characters, not digits, so the caller must pass the national part without
// separators for the minimum of 8 to mean digits.
std::optional<QString> ConfigAppChecks::phoneError(const QString &national, bool required)
{
    if (national.isEmpty())
        return required ? std::optional<QString>(QStringLiteral("config_phone_required")) : std::nullopt;
    if (national.size() < 8)
        return QStringLiteral("config_phone_invalid");
    return std::nullopt;
}

QString ConfigAppChecks::formatFieldName(const QString &key)
{
    QString spaced = key;
    spaced.replace(QLatin1Char('_'), QLatin1Char(' '));
    QStringList words = spaced.split(QLatin1Char(' '));
    // Only the first letter changes; the rest of the word keeps its case. A doubled "_" yields an
    // empty word, which has no first character to index and is skipped, yet join() still puts its
    // blank back.
    for (QString &word : words)
        if (!word.isEmpty())
            word[0] = word[0].toUpper();
    return words.join(QLatin1Char(' '));
}

} // namespace app
