/*
 * Splits, checks and rewrites phone numbers against a country table built once from libphonenumber
 * and Qt's territory names. Texts are first brought to a "+" form, then matched by calling code; a
 * number counts as valid when its national part has a length the table allows. Conversions of
 * typed text treat a number without a recognised prefix as Guinean. The order of the table
 * matters, because the first country with a matching calling code wins.
 */
#include "app/utils/phone_numbers.h"

#include <QLocale>
#include <QRegularExpression>

#include <phonenumbers/phonenumber.pb.h>
#include <phonenumbers/phonenumberutil.h>

#include <algorithm>
#include <set>
#include <string>

namespace app {

namespace {

using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberUtil;

// Main regions are gathered apart from the others and put in front, which lets a plain first-match
// search settle shared calling codes. Within each group the order is that of the sorted region
// set.
QList<PhoneCountry> buildCountries()
{
    QList<PhoneCountry> mains;
    QList<PhoneCountry> others;
    try {
        const PhoneNumberUtil *util = PhoneNumberUtil::GetInstance();
        std::set<std::string> regions;
        util->GetSupportedRegions(&regions);
        for (const std::string &region : regions) {
            const int callingCode = util->GetCountryCodeForRegion(region);
            if (callingCode <= 0)
                continue;
            // The lengths of the country's ordinary numbers (fixed lines and
            // mobiles). The wider "possible" lengths would let a bare
            // Guinean 62x number pass for an Indonesian one.
            int minLength = 0;
            int maxLength = 0;
            for (const auto type : {PhoneNumberUtil::FIXED_LINE, PhoneNumberUtil::MOBILE}) {
                PhoneNumber example;
                // A region may have an example for one type only; the bounds then come from that
                // one, and a region with neither is left out.
                if (!util->GetExampleNumberForType(region, type, &example))
                    continue;
                std::string national;
                util->GetNationalSignificantNumber(example, &national);
                const int len = int(national.size());
                if (len == 0)
                    continue;
                minLength = minLength == 0 ? len : std::min(minLength, len);
                maxLength = std::max(maxLength, len);
            }
            if (minLength == 0)
                continue;
            std::string mainRegion;
            util->GetRegionCodeForCountryCode(callingCode, &mainRegion);
            const QString iso = QString::fromStdString(region);
            PhoneCountry c;
            c.iso = iso;
            c.name = QLocale::territoryToString(QLocale::codeToTerritory(iso));
            c.dialCode = QString::number(callingCode);
            c.minLength = minLength;
            c.maxLength = maxLength;
            (mainRegion == region ? mains : others).append(c);
        }
    } catch (...) {
        // An unusable phone library leaves an empty list: every split fails.
    }
    return mains + others;
}

// Only blanks, hyphens and brackets are removed. Other stray characters stay in the result, and
// splitCompletePhone refuses them later. A text with no prefix is assumed to start with its
// calling code, so a bare national number must be handled by the caller.
QString normalizeCompleteNumber(const QString &text)
{
    static const QRegularExpression noise(QStringLiteral("[\\s\\-()]"));
    QString t = QString(text).remove(noise).trimmed();
    if (t.isEmpty())
        return QString();
    if (t.startsWith(QLatin1String("00")))
        return QLatin1Char('+') + t.mid(2);
    if (t.startsWith(QLatin1Char('+')))
        return t;
    return QLatin1Char('+') + t;
}

QString digitsOnly(const QString &text)
{
    QString out;
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            out += c;
    return out;
}

enum class Check { valid, complete };

// Judges length alone, not whether the digits belong to an assigned range. An empty text splits
// successfully into empty parts, so the parts are tested as well as the split itself.
bool checkNumber(const QString &text, Check check)
{
    const QString n = normalizeCompleteNumber(text);
    if (n.isEmpty() || n == QLatin1String("+"))
        return false;
    const auto split = splitCompletePhone(n);
    if (!split || split->iso.isEmpty() || split->national.isEmpty())
        return false;
    const auto country = phoneCountryForIso(split->iso);
    if (!country)
        return false;
    const int len = int(split->national.size());
    if (check == Check::complete)
        return len == country->maxLength;
    return len >= country->minLength && len <= country->maxLength;
}

} // namespace

const QList<PhoneCountry> &phoneCountries()
{
    // Built on the first call and shared afterwards, since the build queries the library for every
    // region.
    static const QList<PhoneCountry> countries = buildCountries();
    return countries;
}

std::optional<PhoneCountry> phoneCountryForIso(const QString &iso)
{
    for (const PhoneCountry &c : phoneCountries())
        if (c.iso == iso)
            return c;
    return std::nullopt;
}

std::optional<PhoneSplit> splitCompletePhone(const QString &complete)
{
    if (complete.isEmpty())
        return PhoneSplit{};
    const QString digits = complete.startsWith(QLatin1Char('+')) ? complete.mid(1) : complete;
    // Equal sizes mean that no character was dropped, so the rest is all digits.
    if (digits.isEmpty() || digitsOnly(digits).size() != digits.size())
        return std::nullopt;
    for (const PhoneCountry &c : phoneCountries()) {
        // No search for a longer match is needed, because no international calling code is the
        // beginning of another.
        if (digits.startsWith(c.dialCode))
            return PhoneSplit{c.iso, c.dialCode, digits.mid(c.dialCode.size())};
    }
    return std::nullopt;
}

bool isValidInternationalPhone(const QString &text)
{
    return checkNumber(text, Check::valid);
}

bool isCompleteInternationalPhone(const QString &text)
{
    return checkNumber(text, Check::complete);
}

bool isPhoneEffectivelyEmpty(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t == QLatin1String("+"))
        return true;
    if (const auto split = splitCompletePhone(normalizeCompleteNumber(t)))
        return split->national.trimmed().isEmpty();
    // Reached when the split failed, as for "+224.": the dot blocks the split, but the remaining
    // digits are just a calling code.
    const QString digits = digitsOnly(t);
    if (digits.isEmpty())
        return true;
    for (const PhoneCountry &c : phoneCountries())
        if (c.dialCode == digits)
            return true;
    return false;
}

QString toInternationalPhoneGn(const std::optional<QString> &text)
{
    if (!text || text->trimmed().isEmpty())
        return QString();
    const QString t = text->trimmed();
    if (isValidInternationalPhone(t))
        return normalizeCompleteNumber(t);
    // An explicit international prefix is respected even when the length is wrong; such a number
    // never gets +224 in front.
    if (t.startsWith(QLatin1Char('+')) || t.startsWith(QLatin1String("00")))
        return normalizeCompleteNumber(t);
    QString d = digitsOnly(t);
    if (d.isEmpty())
        return QString();
    if (d.startsWith(QLatin1String("00")))
        d = d.mid(2);
    const int length = int(d.size());
    // More than nine digits may include a calling code typed without "+", so that reading is tried
    // before the Guinean one.
    if (length > 9) {
        const QString candidate = QLatin1Char('+') + d;
        if (isValidInternationalPhone(candidate))
            return candidate;
        // A foreign number of unusual length is kept as typed.
        const auto split = splitCompletePhone(candidate);
        if (split && !split->iso.isEmpty() && !split->national.isEmpty())
            return candidate;
    }
    // A short entry that begins with the calling code loses it here, so that +224 is not written
    // twice: "22462212" becomes "+22462212".
    if (d.startsWith(QLatin1String("224")) && length > 3)
        d = d.mid(3);
    // A leading trunk digit falls away: "0622123456" matches no calling code, keeps its last nine
    // digits and becomes "+224622123456".
    if (d.size() > 9)
        d = d.right(9);
    if (d.isEmpty())
        return QString();
    return QStringLiteral("+224") + d;
}

QString normalizePhoneForApi(const QString &text)
{
    if (isPhoneEffectivelyEmpty(text))
        return QString();
    // A valid number is only cleaned; anything else goes through the Guinean reading first. "622
    // 12 34 56" becomes "+224622123456", and the split below then returns "622123456".
    const QString t = isValidInternationalPhone(text) ? normalizeCompleteNumber(text) : toInternationalPhoneGn(text);
    const auto split = splitCompletePhone(t);
    // A text that cannot be split is passed on as it stands rather than dropped.
    if (!split)
        return t;
    if (split->iso == QLatin1String("GN"))
        return split->national;
    if (split->dialCode.isEmpty() && split->national.isEmpty())
        return normalizeCompleteNumber(t);
    return normalizeCompleteNumber(QLatin1Char('+') + split->dialCode + split->national);
}

// Expects the calling code to be present: unlike the conversions above, this does not read a bare
// national entry as Guinean. A text that cannot be split gives the empty text.
QString nationalDigitsFromInternational(const QString &text)
{
    const QString n = normalizeCompleteNumber(text);
    if (n.isEmpty())
        return QString();
    const auto split = splitCompletePhone(n);
    if (!split)
        return QString();
    return digitsOnly(split->national);
}

QString countryIsoFromPhone(const QString &text)
{
    if (text.trimmed().isEmpty())
        return QStringLiteral("GN");
    // The number is resolved as in normalizePhoneForApi, so the country reported agrees with the
    // form produced there.
    const QString t = isValidInternationalPhone(text) ? normalizeCompleteNumber(text) : toInternationalPhoneGn(text);
    const auto split = splitCompletePhone(t);
    if (split && !split->iso.isEmpty())
        return split->iso;
    return QStringLiteral("GN");
}

} // namespace app
