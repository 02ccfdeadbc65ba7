/*
 * Turns the loosely typed values of an enrolment's details into display text, with a fallback for
 * a value that is absent or has another type, so callers can chain lookups without testing each
 * step. Amounts are read by readAmount(), and both date formats share one ISO parser that gives
 * nothing when it cannot read the text. No state is kept between calls.
 */
#include "app/modules/inscriptions/views/inscription_detail_formats.h"

#include <QDateTime>
#include <QRegularExpression>

#include <cmath>

namespace app {

namespace {

std::optional<QDateTime> inscriptionDetailParseIso(const QString &raw)
{
    const QString text = raw.trimmed();
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(text, Qt::ISODate);
    if (parsed.isValid()) {
        // A written offset is brought to UTC; a text without one keeps its
        // own fields (never the machine's local time).
        static const QRegularExpression zone(QStringLiteral("(?:[Zz]|[+-]\\d{2}(?::?\\d{2})?)$"));
        // The T test keeps bare dates out: "2024-09-05" ends in "-05", which the pattern alone
        // would take for an offset.
        if (text.contains(QLatin1Char('T')) && zone.match(text).hasMatch()) {
            // "2024-09-05T23:30:00-02:00" becomes 2024-09-06 01:30, so the day can change as well
            // as the hour.
            const QDateTime utc = parsed.toUTC();
            return QDateTime(utc.date(), utc.time());
        }
        return QDateTime(parsed.date(), parsed.time());
    }
    const QDate date = QDate::fromString(text, Qt::ISODate);
    if (date.isValid())
        return QDateTime(date, QTime(0, 0));
    return std::nullopt;
}

} // namespace

QString InscriptionDetailFormats::textOf(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    return value.toString();
}

QVariantMap InscriptionDetailFormats::mapAt(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    // The type must match exactly; a null, a text or a list under the key gives an empty map, and
    // a further value() on it simply finds nothing.
    return value.typeId() == QMetaType::QVariantMap ? value.toMap() : QVariantMap();
}

QVariantList InscriptionDetailFormats::listAt(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    return value.typeId() == QMetaType::QVariantList ? value.toList() : QVariantList();
}

std::optional<double> InscriptionDetailFormats::readAmount(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    QString text = value.toString();
    text.remove(QChar(0x0020));
    text.remove(QChar(0x00A0));
    text.remove(QChar(0x202F));
    text = text.trimmed();
    bool ok = false;
    const double amount = text.toDouble(&ok);
    if (!ok || !std::isfinite(amount))
        return std::nullopt;
    return amount;
}

QString InscriptionDetailFormats::formatCurrency(const QVariant &value)
{
    const double amount = readAmount(value).value_or(0.0);
    // Halves round away from zero: 1500.5 gives "1501 FGN".
    return QString::number(qint64(std::llround(amount))) + QStringLiteral(" FGN");
}

QString InscriptionDetailFormats::formatDate(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return QStringLiteral("-");
    const std::optional<QDateTime> parsed = inscriptionDetailParseIso(*text);
    if (!parsed)
        return *text;
    return parsed->date().toString(QStringLiteral("dd/MM/")) + QString::number(parsed->date().year());
}

QString InscriptionDetailFormats::formatDateTime(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return QStringLiteral("-");
    const std::optional<QDateTime> parsed = inscriptionDetailParseIso(*text);
    if (!parsed)
        return *text;
    // formatDate() parses the same text again, so the day and the hour both come from the UTC
    // moment: "2024-09-05T23:30:00-02:00" gives "06/09/2024 à 01:30".
    return formatDate(text) + QStringLiteral(" à ") + parsed->time().toString(QStringLiteral("HH:mm"));
}

bool InscriptionDetailFormats::isMonthPaid(const QVariant &status)
{
    const QString lower = textOf(status).toLower();
    return lower == QStringLiteral("payé") || lower == QLatin1String("paye");
}

QString InscriptionDetailFormats::displayName(const QVariantMap &eleve)
{
    return (textOf(eleve.value(QStringLiteral("prenom"))) + QLatin1Char(' ') + textOf(eleve.value(QStringLiteral("nom"))))
        .trimmed();
}

QString InscriptionDetailFormats::headerInitial(const QVariantMap &eleve)
{
    const QString name = displayName(eleve);
    return name.isEmpty() ? QStringLiteral("E") : name.left(1).toUpper();
}

QString InscriptionDetailFormats::classChipLabel(const QVariantMap &detail)
{
    QStringList parts;
    for (const QString &key : {QStringLiteral("classe"), QStringLiteral("groupe")}) {
        const QString name = textOf(mapAt(detail, key).value(QStringLiteral("nom")));
        if (!name.isEmpty())
            parts << name;
    }
    return parts.join(QStringLiteral(" • "));
}

std::optional<qint64> InscriptionDetailFormats::enrolmentId(const QVariantMap &detail)
{
    const QVariant id = detail.value(QStringLiteral("id"));
    if (!id.isValid() || id.isNull())
        return std::nullopt;
    bool ok = false;
    // Reading through text lets a number and a numeric text give the same id. "12.5" or an empty
    // text fails, and the caller gets no id instead of 0.
    const qint64 value = id.toString().trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

QString InscriptionDetailFormats::uuidFromArgument(const QVariant &argument)
{
    if (!argument.isValid() || argument.isNull())
        return {};
    if (argument.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = argument.toMap();
        // A map without this key falls through to toString() below, which gives an empty text for
        // a map.
        if (map.contains(QStringLiteral("uuid")))
            return textOf(map.value(QStringLiteral("uuid")));
    }
    return argument.toString();
}

} // namespace app
