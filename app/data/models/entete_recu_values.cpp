/*
 * Turns loosely typed style settings into colours, flags and sizes. Input that cannot be used
 * gives the caller's fallback, or an empty result for a parsed colour. Both colour readers rest on
 * the same digit test.
 */
#include "app/data/models/entete_recu_values.h"

#include "app/utils/json_reader.h"

#include <algorithm>

namespace app {

using namespace app::json;

namespace {

// An empty text passes, so both callers also check the length.
bool isHexDigits(const QString &text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool hex = (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
        if (!hex)
            return false;
    }
    return true;
}

} // namespace

QString normalizeEnteteHex(const std::optional<QString> &text, const QString &fallback)
{
    QString t = text.value_or(QString()).trimmed();
    if (!t.startsWith(QLatin1Char('#')))
        t.prepend(QLatin1Char('#'));
    // Seven characters are "#" and six digits: "2e7d32" becomes "#2E7D32", while the short form
    // "#abc" gives the fallback.
    if (t.size() == 7 && isHexDigits(t.mid(1)))
        return t.toUpper();
    return fallback;
}

bool enteteAsBool(const QVariant &value, bool fallback)
{
    switch (kindOf(value)) {
    case Kind::Bool:
        return textForm(value) == QLatin1String("true");
    case Kind::Integer:
    case Kind::Real:
        return *decimal(value) != 0.0;
    case Kind::Text: {
        const QString t = textForm(value).toLower();
        if (t == QLatin1String("1") || t == QLatin1String("true") || t == QLatin1String("yes"))
            return true;
        if (t == QLatin1String("0") || t == QLatin1String("false") || t == QLatin1String("no"))
            return false;
        return fallback;
    }
    default:
        return fallback;
    }
}

std::optional<QColor> parseEnteteHexColor(const QString &text)
{
    QString t = text.trimmed();
    const qsizetype hash = t.indexOf(QLatin1Char('#'));
    if (hash >= 0)
        t.remove(hash, 1);
    if (t.size() != 6 || !isHexDigits(t))
        return std::nullopt;
    bool ok = false;
    // fromRgba takes alpha from the top byte, so without the "FF" in front the colour would be
    // fully transparent.
    const uint argb = (QStringLiteral("FF") + t).toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return QColor::fromRgba(argb);
}

double enteteSize(const QVariant &value, double fallback, double min, double max)
{
    // std::clamp requires min <= max; the caller must respect that.
    return std::clamp(decimalOr(value, fallback), min, max);
}

} // namespace app
