#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace app {

// One country of the phone facility: calling code and the bounds of the
// national number's length.
struct PhoneCountry
{
    QString name;
    QString iso;      // ISO 3166-1 alpha-2
    QString dialCode; // digits, without "+"
    int minLength = 0;
    int maxLength = 0;
};

// A complete number split into country and national part.
struct PhoneSplit
{
    QString iso;
    QString dialCode;
    QString national;
};

// Every country, the main country of a shared calling code first (+1 is the
// United States, +7 Russia, +44 the United Kingdom).
const QList<PhoneCountry> &phoneCountries();
// The first country with this ISO code exactly.
std::optional<PhoneCountry> phoneCountryForIso(const QString &iso);
// "+" and digits only: the first country whose calling code begins the
// digits, and the rest. The empty text splits into empty parts; anything
// else fails.
std::optional<PhoneSplit> splitCompletePhone(const QString &complete);

// Guinea (+224, nine national digits) is the default country throughout.
bool isValidInternationalPhone(const QString &text);
// Valid, and the national part has the country's maximum length.
bool isCompleteInternationalPhone(const QString &text);
// No subscriber digits: blank, "+", or a calling code alone.
bool isPhoneEffectivelyEmpty(const QString &text);
// "+" and the international form; national entries are Guinean.
QString toInternationalPhoneGn(const std::optional<QString> &text);
// What the back end stores: Guinean numbers as their national digits,
// others as "+", calling code and national part.
QString normalizePhoneForApi(const QString &text);
QString nationalDigitsFromInternational(const QString &text);
// The ISO code of the number's country, "GN" when unknown.
QString countryIsoFromPhone(const QString &text);

} // namespace app
