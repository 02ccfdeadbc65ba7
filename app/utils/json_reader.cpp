/*
 * Turns loosely typed QVariant values into text, numbers, flags and dates. Most readers first
 * unwrap a QJsonValue with plain, classify the result with kindOf, then either convert directly or
 * fall back on textForm and one of the text parsers. Lenient readers report a mismatch as an empty
 * optional, a fallback or false, while the strict ones, which take a key, end in fail and throw
 * FormatError. Apart from one constant regular expression there is no shared state, so the
 * functions can be called in any order. The isoOrNull and orNull helpers go the other way, from
 * optionals back to variants.
 */
#include "app/utils/json_reader.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonValue>
#include <QRegularExpression>
#include <QVariantHash>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace app::json {

// The message is stored as UTF-8 in the std::runtime_error, and message() decodes it as UTF-8
// again, so the accents in the French texts survive the round trip.
FormatError::FormatError(const QString &message) : std::runtime_error(message.toStdString()) {}

namespace {

// A QJsonValue put into a variant is read as the plain value it holds.
QVariant plain(const QVariant &v)
{
    // toVariant also converts nested arrays and objects, so the result is never itself a
    // QJsonValue and one unwrapping is enough.
    if (v.typeId() == QMetaType::QJsonValue)
        return v.toJsonValue().toVariant();
    return v;
}

// Maps each Kind to a fixed name for error and log texts. Several Qt types share one name: an int
// and a qulonglong both give "int". Only Kind::Other shows Qt's own type name.
QString typeName(const QVariant &raw)
{
    const QVariant v = plain(raw);
    switch (kindOf(v)) {
    case Kind::None:
        return QStringLiteral("Null");
    case Kind::Bool:
        return QStringLiteral("bool");
    case Kind::Integer:
        return QStringLiteral("int");
    case Kind::Real:
        return QStringLiteral("double");
    case Kind::Text:
        return QStringLiteral("String");
    case Kind::List:
        return QStringLiteral("List");
    case Kind::Map:
        return QStringLiteral("Map");
    case Kind::DateTime:
        return QStringLiteral("DateTime");
    case Kind::Other:
        break;
    }
    return QString::fromLatin1(v.typeName());
}

// The single place where this code throws. Being noreturn, it lets the strict readers end a branch
// with it and return nothing afterwards.
[[noreturn]] void fail(const char *key, const QString &expected, const QVariant &v)
{
    // All three strings go into one arg call, which substitutes them in a single pass, so a key
    // that itself contains "%3" is not expanded. A null key is shown as an empty name.
    throw FormatError(QStringLiteral("Valeur de type %1 pour \"%2\" (attendu : %3)")
                          .arg(typeName(v), QString::fromUtf8(key ? key : ""), expected));
}

// Shortest round-trip text of a real, laid out with a fixed point between
// 1e-6 and 1e21 and an exponent outside, always with a fraction or exponent.
QString realText(double d)
{
    if (std::isnan(d))
        return QStringLiteral("NaN");
    if (std::isinf(d))
        return d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // Zero is handled apart so that the sign of negative zero is kept.
    if (d == 0.0)
        return std::signbit(d) ? QStringLiteral("-0.0") : QStringLiteral("0.0");
    // Without a precision, to_chars writes the fewest digits that read back to the same double.
    // That is at most 17 digits plus sign, point and exponent, so 64 bytes are ample and the
    // result code needs no check.
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
    std::string sci(buf, res.ptr); // e.g. "-1.2345e+02"
    bool negative = false;
    if (!sci.empty() && sci[0] == '-') {
        negative = true;
        sci.erase(0, 1);
    }
    // Splits the text into bare digits and an exponent, with the point implied after the first
    // digit: 123.45 arrives as "1.2345e+02" and becomes digits "12345" and exponent 2.
    const auto ePos = sci.find('e');
    std::string mantissa = sci.substr(0, ePos);
    const int exponent = std::stoi(sci.substr(ePos + 1));
    std::string digits;
    for (char c : mantissa)
        if (c != '.')
            digits += c;
    std::string out;
    if (exponent >= -6 && exponent < 21) {
        if (exponent >= 0) {
            // The integer part takes exponent + 1 digits. With "12345" and exponent 2 it takes
            // three, giving "123.45"; with "2" and exponent 0 no digit is left for a fraction, so
            // ".0" is added and the text is "2.0".
            const int intLen = exponent + 1;
            if (int(digits.size()) <= intLen) {
                out = digits + std::string(intLen - digits.size(), '0') + ".0";
            } else {
                out = digits.substr(0, intLen) + "." + digits.substr(intLen);
            }
        } else {
            // The first digit stands at decimal place -exponent, so one zero fewer precedes it:
            // 0.00015 has digits "15" and exponent -4, giving "0." + "000" + "15".
            out = "0." + std::string(-exponent - 1, '0') + digits;
        }
    } else {
        // One digit before the point, then the rest if there is one. The exponent has no leading
        // zeros: 1e21 gives "1e+21" and 0.00000015 gives "1.5e-7".
        out = digits.substr(0, 1);
        if (digits.size() > 1)
            out += "." + digits.substr(1);
        out += "e";
        out += exponent >= 0 ? "+" : "-";
        out += std::to_string(std::abs(exponent));
    }
    if (negative)
        out.insert(0, "-");
    return QString::fromStdString(out);
}

} // namespace

std::optional<qint64> wholeReal(double d)
{
    if (!std::isfinite(d) || std::trunc(d) != d)
        return std::nullopt;
    // The limits are -2^63 and 2^63. The lower one is a valid qint64 and is accepted; the upper
    // one is one more than the largest qint64, hence >= on that side.
    if (d < -9.2233720368547758e18 || d >= 9.2233720368547758e18)
        return std::nullopt;
    return qint64(d);
}

namespace {

// Brings both date types that kindOf calls DateTime to one type. An invalid QDateTime gives none
// although its kind is still DateTime, so callers must check the optional.
std::optional<PreciseDateTime> asDateTime(const QVariant &v)
{
    if (v.typeId() == qMetaTypeId<PreciseDateTime>())
        return v.value<PreciseDateTime>();
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = v.toDateTime();
        if (!dt.isValid())
            return std::nullopt;
        return PreciseDateTime(dt, 0);
    }
    return std::nullopt;
}

} // namespace

QString kindName(const QVariant &v)
{
    return typeName(v);
}

void rejectValue(const char *key, const QString &expected, const QVariant &v)
{
    fail(key, expected, v);
}

// ---- kinds -----------------------------------------------------------------

Kind kindOf(const QVariant &raw)
{
    // Only an invalid variant or a null counts as None. An empty string is a Text, and 0 and false
    // are values, so fallbacks for None do not replace them.
    if (!raw.isValid())
        return Kind::None;
    switch (raw.typeId()) {
    case QMetaType::Nullptr:
        return Kind::None;
    case QMetaType::Bool:
        return Kind::Bool;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Char:
        return Kind::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return Kind::Real;
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QChar:
        return Kind::Text;
    // The types listed here and under Map must match those that list() and object() accept,
    // because textForm dereferences their results without a check once the kind is known.
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
    case QMetaType::QJsonArray:
        return Kind::List;
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash:
    case QMetaType::QJsonObject:
        return Kind::Map;
    case QMetaType::QDateTime:
        return Kind::DateTime;
    case QMetaType::QJsonValue:
        // Null and undefined are settled first; other values are unwrapped and classified again,
        // which recurses once only since plain returns no QJsonValue.
        return raw.toJsonValue().isNull() || raw.toJsonValue().isUndefined() ? Kind::None
                                                                                : kindOf(plain(raw));
    default:
        break;
    }
    // The id of a custom type is not a compile-time constant, so it cannot be a case label and is
    // compared after the switch.
    if (raw.typeId() == qMetaTypeId<PreciseDateTime>())
        return Kind::DateTime;
    return Kind::Other;
}

bool isNone(const QVariant &v)
{
    return kindOf(v) == Kind::None;
}

// ---- access ----------------------------------------------------------------

QVariant at(const QVariantMap &map, const QString &key)
{
    const auto it = map.constFind(key);
    return it == map.constEnd() ? QVariant() : plain(*it);
}

QVariant firstOf(const QVariantMap &map, std::initializer_list<const char *> keys)
{
    // Order is priority: a key holding null is passed over, but one holding an empty text, 0 or
    // false is taken and stops the search.
    for (const char *key : keys) {
        const QVariant v = at(map, QString::fromUtf8(key));
        if (!isNone(v))
            return v;
    }
    return QVariant();
}

std::optional<QVariantMap> object(const QVariant &raw)
{
    const QVariant v = plain(raw);
    switch (v.typeId()) {
    case QMetaType::QVariantMap:
        return v.toMap();
    // Copying into a map also sorts the keys, so textForm gives the same text for equal contents
    // whatever the order of the hash.
    case QMetaType::QVariantHash: {
        QVariantMap out;
        const QVariantHash h = v.toHash();
        for (auto it = h.begin(); it != h.end(); ++it)
            out.insert(it.key(), it.value());
        return out;
    }
    case QMetaType::QJsonObject:
        return v.toJsonObject().toVariantMap();
    default:
        return std::nullopt;
    }
}

std::optional<QVariantList> list(const QVariant &raw)
{
    const QVariant v = plain(raw);
    switch (v.typeId()) {
    case QMetaType::QVariantList:
        return v.toList();
    case QMetaType::QStringList: {
        QVariantList out;
        for (const QString &s : v.toStringList())
            out.append(s);
        return out;
    }
    case QMetaType::QJsonArray:
        return v.toJsonArray().toVariantList();
    default:
        return std::nullopt;
    }
}

QVariant nested(const QVariantMap &map, const QString &outer, const QString &inner)
{
    // An outer value that is absent, null or not an object gives none rather than an error.
    const auto obj = object(at(map, outer));
    if (!obj)
        return QVariant();
    return at(*obj, inner);
}

QVariantMap toVariantMap(const QJsonObject &object)
{
    return object.toVariantMap();
}

// An invalid variant in the map becomes a JSON null, so a field written through orNull keeps its
// key in the object.
QJsonObject toJsonObject(const QVariantMap &map)
{
    return QJsonObject::fromVariantMap(map);
}

// ---- text ------------------------------------------------------------------

QString textForm(const QVariant &raw)
{
    const QVariant v = plain(raw);
    switch (kindOf(v)) {
    case Kind::None:
        return QString();
    case Kind::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case Kind::Integer:
        // The unsigned 64-bit types are read as unsigned, since a value above the qint64 maximum
        // would otherwise print as a negative number.
        if (v.typeId() == QMetaType::ULongLong || v.typeId() == QMetaType::ULong)
            return QString::number(v.toULongLong());
        return QString::number(v.toLongLong());
    case Kind::Real:
        return realText(v.toDouble());
    case Kind::Text:
        if (v.typeId() == QMetaType::QByteArray)
            return QString::fromUtf8(v.toByteArray());
        return v.toString();
    case Kind::List: {
        QStringList parts;
        const QVariantList items = *list(v);
        // Inside a list or map none is written as "null", while at the top level it is the empty
        // text. A list of 1, null and 2.0 gives "[1, null, 2.0]".
        for (const QVariant &item : items)
            parts << (isNone(item) ? QStringLiteral("null") : textForm(item));
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    case Kind::Map: {
        QStringList parts;
        const QVariantMap m = *object(v);
        for (auto it = m.begin(); it != m.end(); ++it)
            parts << it.key() + QStringLiteral(": ")
                    + (isNone(it.value()) ? QStringLiteral("null") : textForm(it.value()));
        return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    // An invalid QDateTime has no ISO form and gives the empty text.
    case Kind::DateTime:
        return asDateTime(v) ? asDateTime(v)->toIso() : QString();
    case Kind::Other:
        break;
    }
    // Left to QVariant's own conversion, which gives an empty string for a type it cannot turn
    // into text.
    return v.toString();
}

std::optional<QString> text(const QVariant &v)
{
    if (isNone(v))
        return std::nullopt;
    return textForm(v);
}

QString textOr(const QVariant &v, const QString &fallback)
{
    // Only none selects the fallback; an empty text is returned as it is.
    if (isNone(v))
        return fallback;
    return textForm(v);
}

std::optional<QString> plainText(const QVariant &raw, const char *key)
{
    const QVariant v = plain(raw);
    const Kind k = kindOf(v);
    if (k == Kind::None)
        return std::nullopt;
    // No conversion takes place here: a number or a boolean under this key throws, where text()
    // would accept it.
    if (k != Kind::Text)
        fail(key, QStringLiteral("texte"), v);
    return textForm(v);
}

QString plainTextOr(const QVariant &v, const QString &fallback, const char *key)
{
    return plainText(v, key).value_or(fallback);
}

// ---- numbers ---------------------------------------------------------------

std::optional<qint64> parseIntegerText(const QString &raw)
{
    const QString t = raw.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    int i = 0;
    bool negative = false;
    if (t.at(0) == QLatin1Char('+') || t.at(0) == QLatin1Char('-')) {
        negative = t.at(0) == QLatin1Char('-');
        ++i;
    }
    // A sign on its own is not a number.
    if (i >= t.size())
        return std::nullopt;
    // Accumulate negatively so that the most negative 64-bit value fits.
    qint64 acc = 0;
    constexpr qint64 minValue = std::numeric_limits<qint64>::min();
    for (; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        const int digit = c.unicode() - '0';
        // Tests whether acc * 10 - digit would fall below the minimum before computing it, as
        // signed overflow is undefined. Division truncates toward zero, which rounds this negative
        // bound up as needed. With acc at -922337203685477580, a next digit of 8 passes and lands
        // exactly on the minimum, while 9 is refused.
        if (acc < (minValue + digit) / 10)
            return std::nullopt;
        acc = acc * 10 - digit;
    }
    if (!negative) {
        // The minimum has no positive counterpart, so "9223372036854775808" without a minus is out
        // of range, and negating it would overflow.
        if (acc == minValue)
            return std::nullopt;
        return -acc;
    }
    return acc;
}

int clampedInt(double value)
{
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(value))
        return 0;
    // Both int limits are exact as doubles, so whatever passes the two tests lies strictly between
    // them and the cast is defined.
    if (value <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (value >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return int(value);
}

std::optional<double> parseDecimalText(const QString &raw)
{
    // Checked before from_chars, which would also accept words such as "inf" and "nan". Digits are
    // needed on at least one side of the point, so "5." and ".5" pass and "." does not.
    static const QRegularExpression re(QStringLiteral(R"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$)"));
    QString t = raw.trimmed();
    if (!re.match(t).hasMatch())
        return std::nullopt;
    // from_chars accepts a leading minus but not a leading plus.
    if (t.startsWith(QLatin1Char('+')))
        t.remove(0, 1);
    const std::string s = t.toStdString();
    double out = 0.0;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), out);
    // The whole text must be consumed. A value beyond the range of a double, such as "1e999", is
    // reported through ec and gives none.
    if (res.ec != std::errc() || res.ptr != s.data() + s.size() || !std::isfinite(out))
        return std::nullopt;
    return out;
}

std::optional<qint64> integer(const QVariant &raw)
{
    const QVariant v = plain(raw);
    switch (kindOf(v)) {
    case Kind::None:
        return std::nullopt;
    case Kind::Integer:
        return v.toLongLong();
    default:
        // A boolean also ends here and gives none, because its text is "true" or "false".
        return parseIntegerText(textForm(v));
    }
}

qint64 integerOr(const QVariant &v, qint64 fallback)
{
    return integer(v).value_or(fallback);
}

std::optional<qint64> integerOrText(const QVariant &raw)
{
    const QVariant v = plain(raw);
    switch (kindOf(v)) {
    case Kind::Integer:
        return v.toLongLong();
    case Kind::Text:
        return parseIntegerText(textForm(v));
    default:
        return std::nullopt;
    }
}

std::optional<qint64> integerOrTextStrict(const QVariant &raw, const char *key)
{
    const QVariant v = plain(raw);
    switch (kindOf(v)) {
    case Kind::None:
        return std::nullopt;
    case Kind::Integer:
        return v.toLongLong();
    case Kind::Text:
        return parseIntegerText(textForm(v));
    // Unlike integer(), a real or a boolean is an error here. A text that does not parse still
    // gives none without throwing.
    default:
        fail(key, QStringLiteral("entier ou texte"), v);
    }
}

std::optional<qint64> mustBeInteger(const QVariant &raw, const char *key)
{
    const QVariant v = plain(raw);
    switch (kindOf(v)) {
    case Kind::None:
        return std::nullopt;
    case Kind::Integer:
        return v.toLongLong();
    case Kind::Real:
        // A real such as 2.0 passes as 2; 2.5, a non-finite real or one beyond 64 bits leaves the
        // switch and throws, as does a text, even "2".
        if (const auto whole = wholeReal(v.toDouble()))
            return whole;
        break;
    default:
        break;
    }
    fail(key, QStringLiteral("entier"), v);
}

std::optional<qint64> wholeNumber(const QVariant &raw)
{
    const QVariant v = plain(raw);
    switch (kindOf(v)) {
    case Kind::None:
    case Kind::Bool:
        return std::nullopt;
    case Kind::Integer:
        return v.toLongLong();
    case Kind::Real:
        return wholeReal(v.toDouble());
    default: {
        const QString t = textForm(v);
        // The integer parse comes first because a double cannot hold every 64-bit integer:
        // "9007199254740993" would come back as 9007199254740992. The decimal parse then handles
        // forms such as "2.00" or "1e3".
        if (const auto i = parseIntegerText(t))
            return i;
        if (const auto d = parseDecimalText(t))
            return wholeReal(*d);
        return std::nullopt;
    }
    }
}

qint64 count(const QVariant &raw)
{
    const QVariant v = plain(raw);
    switch (kindOf(v)) {
    case Kind::None:
        return 0;
    case Kind::Integer:
        return v.toLongLong();
    case Kind::Real: {
        const double d = v.toDouble();
        if (!std::isfinite(d))
            return 0;
        // 2.9 gives 2 and -2.9 gives -2; a real beyond 64 bits gives 0. The text "2.9" is not
        // truncated but gives 0, as the branch below accepts integer texts only.
        return wholeReal(std::trunc(d)).value_or(0);
    }
    default:
        return parseIntegerText(textForm(v)).value_or(0);
    }
}

std::optional<double> decimal(const QVariant &raw)
{
    const QVariant v = plain(raw);
    switch (kindOf(v)) {
    case Kind::None:
        return std::nullopt;
    case Kind::Integer:
        return double(v.toLongLong());
    case Kind::Real:
        // A real is returned unchecked, so NaN or an infinity passes through; only values parsed
        // from text are sure to be finite.
        return v.toDouble();
    default:
        return parseDecimalText(textForm(v));
    }
}

std::optional<double> decimalNoneAs(const QVariant &v, double fallback)
{
    // The fallback stands for a missing value only, so a caller can still tell a text that does
    // not parse from an absent one.
    if (isNone(v))
        return fallback;
    return decimal(v);
}

double average(const QVariant &raw)
{
    const QVariant v = plain(raw);
    // Integer and Real are the two kinds for which decimal() always returns a value, so the
    // dereference holds.
    if (isNumber(v))
        return *decimal(v);
    const QString t = isNone(v) ? QStringLiteral("0") : textForm(v);
    return parseDecimalText(t).value_or(0.0);
}

double decimalOr(const QVariant &v, double fallback)
{
    return decimal(v).value_or(fallback);
}

// ---- flags -----------------------------------------------------------------

bool flagOne(const QVariant &raw)
{
    const QVariant v = plain(raw);
    switch (kindOf(v)) {
    case Kind::Bool:
        return v.toBool();
    case Kind::Integer:
        return v.toLongLong() == 1;
    case Kind::Real:
        return v.toDouble() == 1.0;
    default:
        return false;
    }
}

bool flagOneOrText(const QVariant &raw)
{
    const QVariant v = plain(raw);
    // Compared without trimming, so " 1" is false here, whereas flagNonZero trims its text.
    if (kindOf(v) == Kind::Text)
        return textForm(v) == QLatin1String("1");
    return flagOne(v);
}

namespace {
// Shared by flagNonZero and flagAccount, which differ only in acceptActif. Reals take the default
// branch: 1.0 is false here but true in flagOne.
bool flagWithWords(const QVariant &raw, bool acceptActif)
{
    const QVariant v = plain(raw);
    switch (kindOf(v)) {
    case Kind::Bool:
        return v.toBool();
    case Kind::Integer:
        return v.toLongLong() != 0;
    case Kind::Text: {
        const QString t = textForm(v).trimmed().toLower();
        return t == QLatin1String("true") || t == QLatin1String("1")
            || (acceptActif && t == QLatin1String("actif"));
    }
    default:
        return false;
    }
}
} // namespace

bool flagNonZero(const QVariant &v)
{
    return flagWithWords(v, false);
}

bool flagAccount(const QVariant &v)
{
    return flagWithWords(v, true);
}

std::optional<bool> triState(const QVariant &raw)
{
    const QVariant v = plain(raw);
    switch (kindOf(v)) {
    case Kind::None:
        return std::nullopt;
    case Kind::Bool:
        return v.toBool();
    case Kind::Integer:
        // An integer other than 1 gives false, not none: 2 is false here but true in flagNonZero.
        return v.toLongLong() == 1;
    default: {
        // Reals come through here as text, so 1.0 becomes "1.0", matches no word and gives none.
        const QString t = textForm(v).trimmed().toLower();
        if (t == QLatin1String("1") || t == QLatin1String("true"))
            return true;
        if (t == QLatin1String("0") || t == QLatin1String("false"))
            return false;
        return std::nullopt;
    }
    }
}

bool mustBeBool(const QVariant &raw, bool fallback, const char *key)
{
    const QVariant v = plain(raw);
    switch (kindOf(v)) {
    case Kind::None:
        return fallback;
    case Kind::Bool:
        return v.toBool();
    default:
        fail(key, QStringLiteral("booléen"), v);
    }
}

bool storedFlag(const QVariant &raw, bool fallback, const char *key)
{
    const QVariant v = plain(raw);
    const Kind k = kindOf(v);
    if (k == Kind::None)
        return fallback;
    if (k == Kind::Bool)
        return v.toBool();
    // triState gives a value for every integer, so only a text with none of the four accepted
    // words falls through to fail. Reals skip this test and throw, even 1.0.
    if (k == Kind::Integer || k == Kind::Text) {
        if (const auto b = triState(v))
            return *b;
    }
    fail(key, QStringLiteral("booléen"), v);
}

// ---- dates -----------------------------------------------------------------

std::optional<PreciseDateTime> date(const QVariant &raw)
{
    const QVariant v = plain(raw);
    switch (kindOf(v)) {
    case Kind::None:
        return std::nullopt;
    case Kind::DateTime:
        // May still be none, for an invalid QDateTime; dateOrNow then uses the current time.
        return asDateTime(v);
    default:
        return PreciseDateTime::parseIso(textForm(v));
    }
}

std::optional<PreciseDateTime> dateFromText(const QVariant &raw)
{
    const QVariant v = plain(raw);
    switch (kindOf(v)) {
    case Kind::Text:
        return PreciseDateTime::parseIso(textForm(v));
    case Kind::DateTime:
        return asDateTime(v);
    default:
        return std::nullopt;
    }
}

PreciseDateTime dateOrNow(const QVariant &v)
{
    if (const auto d = date(v))
        return *d;
    return PreciseDateTime::now();
}

PreciseDateTime dateOrNowLogged(const QVariant &v)
{
    // Tested first so that an absent date is replaced silently; only a value that is present and
    // unusable is logged.
    if (isNone(v))
        return PreciseDateTime::now();
    if (const auto d = date(v))
        return *d;
    qWarning().noquote() << QStringLiteral("Erreur de conversion de date: Invalid date format pour la valeur: %1")
                                .arg(textForm(v));
    return PreciseDateTime::now();
}

std::optional<PreciseDateTime> epochAwareDate(const QVariant &raw, bool otherKindsAsText,
                                              const QString &errorPrefix)
{
    const QVariant v = plain(raw);
    // Captures v as well as the text, so the second log line shows the received value and its
    // type.
    auto parseOrLog = [&](const QString &t) -> std::optional<PreciseDateTime> {
        if (auto d = PreciseDateTime::parseIso(t))
            return d;
        qWarning().noquote() << errorPrefix + QStringLiteral("Invalid date format: ") + t;
        qWarning().noquote() << QStringLiteral("📍 Valeur reçue: %1 (type: %2)").arg(textForm(v), typeName(v));
        return std::nullopt;
    };
    switch (kindOf(v)) {
    case Kind::None:
        return std::nullopt;
    case Kind::Integer:
        // The unit depends on the kind: the integer 1700000000 is read as milliseconds, but the
        // real 1700000000.0 as seconds, that is 1700000000000 milliseconds. Converting the value's
        // kind before this call would change the date.
        return PreciseDateTime::fromMillisecondsSinceEpoch(v.toLongLong());
    case Kind::Real: {
        // Scaled before truncation, so the fraction survives to the millisecond: 1.5 seconds gives
        // 1500.
        const double ms = std::trunc(v.toDouble() * 1000.0);
        // Keeps the cast to qint64 below defined. The finite test is needed as well, since NaN
        // would pass the size comparison. A refused real goes through its text form, so a failure
        // is logged.
        if (!std::isfinite(ms) || std::fabs(ms) > 8.64e15)
            return parseOrLog(textForm(v));
        return PreciseDateTime::fromMillisecondsSinceEpoch(qint64(ms));
    }
    case Kind::Text: {
        const QString t = textForm(v);
        // A blank text counts as a missing date and logs nothing, unlike other texts that fail to
        // parse.
        if (t.trimmed().isEmpty())
            return std::nullopt;
        return parseOrLog(t);
    }
    case Kind::DateTime:
        return asDateTime(v);
    // Reached by booleans, lists, maps and other types. An empty or "null" text form is taken as
    // no date and is not logged.
    default: {
        if (!otherKindsAsText)
            return std::nullopt;
        const QString t = textForm(v);
        if (t.isEmpty() || t == QLatin1String("null"))
            return std::nullopt;
        return parseOrLog(t);
    }
    }
}

// The ISO text is of kind Text, which date() and dateFromText() hand to the ISO parser when the
// value is read back.
QVariant isoOrNull(const std::optional<PreciseDateTime> &d)
{
    return d ? QVariant(d->toIso()) : QVariant();
}

// ---- writing ---------------------------------------------------------------

QVariant orNull(const std::optional<QString> &v)
{
    // An empty optional becomes an invalid variant, which isNone recognises; an optional holding
    // an empty string stays an empty text. The overloads below keep the same distinction for 0,
    // false and empty containers.
    return v ? QVariant(*v) : QVariant();
}

QVariant orNull(const std::optional<qint64> &v)
{
    return v ? QVariant(qlonglong(*v)) : QVariant();
}

QVariant orNull(const std::optional<double> &v)
{
    return v ? QVariant(*v) : QVariant();
}

QVariant orNull(const std::optional<bool> &v)
{
    return v ? QVariant(*v) : QVariant();
}

QVariant orNull(const std::optional<QVariantMap> &v)
{
    return v ? QVariant(*v) : QVariant();
}

QVariant orNull(const std::optional<QVariantList> &v)
{
    return v ? QVariant(*v) : QVariant();
}

QVariant orNull(const std::optional<QStringList> &v)
{
    return v ? QVariant(*v) : QVariant();
}

} // namespace app::json
