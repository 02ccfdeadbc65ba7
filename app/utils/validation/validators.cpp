/*
 * Builds form checks as closures: a factory captures its bounds by value and returns a function
 * that takes a field's text with the form's values and answers a message key, or nothing when the
 * value passes. The e-mail, phone and date closures lean on the public helpers, which can also be
 * called on their own and answer false or nothing for blank text. The closures leave blank text to
 * `required`, so a form that needs a value must combine the two.
 */
#include "app/utils/validation/validators.h"

#include "app/utils/json_reader.h"
#include "app/utils/money.h"

#include <QRegularExpression>

#include <phonenumbers/phonenumber.pb.h>
#include <phonenumbers/phonenumberutil.h>

#include <string>

namespace app {

namespace {

bool isBlankFieldValue(const QString &value)
{
    return value.trimmed().isEmpty();
}

ValidationMessage validationKey(const char *key, const QMap<QString, QString> &params = {})
{
    return ValidationMessage::fromKey(QString::fromLatin1(key), params);
}

} // namespace

bool Validators::isEmailAddress(const QString &value)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(([^<>()\[\]\\.,;:\s@"]+(\.[^<>()\[\]\\.,;:\s@"]+)*)|(".+"))@((\[[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\])|(([a-zA-Z\-0-9]+\.)+[a-zA-Z]{2,}))$)"));
    return pattern.match(value).hasMatch();
}

// Narrows in steps: allowed characters, then a parse, then the library's validity check, and last
// the country when only `defaultRegion` is accepted.
bool Validators::isValidPhone(const QString &value, const QString &defaultRegion, bool otherCountries)
{
    // Only what people write in a number: the library would also read
    // letters as keypad digits.
    static const QRegularExpression allowed(QStringLiteral(R"(^[\d\s().\-+]+$)"));
    const QString text = value.trimmed();
    // The pattern needs at least one character, so blank text stops here and never reaches the
    // parser.
    if (!allowed.match(text).hasMatch() || text.count(QLatin1Char('+')) > 1)
        return false;
    using i18n::phonenumbers::PhoneNumber;
    using i18n::phonenumbers::PhoneNumberUtil;
    const PhoneNumberUtil *util = PhoneNumberUtil::GetInstance();
    PhoneNumber number;
    const std::string region = defaultRegion.toStdString();
    // The region only serves numbers written without a country code; "+33…" is read as French
    // whatever `defaultRegion` says.
    if (util->Parse(text.toStdString(), region, &number) != PhoneNumberUtil::NO_PARSING_ERROR)
        return false;
    if (!util->IsValidNumber(number))
        return false;
    if (otherCountries)
        return true;
    std::string numberRegion;
    util->GetRegionCodeForNumber(number, &numberRegion);
    // The region is taken from the parsed number, not from how it was typed, so with "GN" a
    // "+224…" number passes and a "+33…" one fails.
    return numberRegion == region;
}

// Tries the formats in turn and returns the first real date. Day comes before month, so
// "05/03/2024" is 5 March; "31/02/2024" fits no calendar day and gives nothing.
std::optional<QDate> Validators::readDate(const QString &value)
{
    const QString text = value.trimmed();
    for (const QString &format : {QStringLiteral("dd/MM/yyyy"), QStringLiteral("d/M/yyyy"), QStringLiteral("yyyy-MM-dd")}) {
        const QDate d = QDate::fromString(text, format);
        if (d.isValid())
            return d;
    }
    return std::nullopt;
}

FieldValidator Validators::required()
{
    return [](const QString &value, const FormValues &) -> std::optional<ValidationMessage> {
        if (isBlankFieldValue(value))
            return validationKey("validation_required");
        return std::nullopt;
    };
}

FieldValidator Validators::minLength(int count)
{
    return [count](const QString &value, const FormValues &) -> std::optional<ValidationMessage> {
        const QString t = value.trimmed();
        // With a count of 3, "ab" fails, "abc" passes and spaces alone pass. size() counts UTF-16
        // units, so a character outside the basic plane weighs 2.
        if (!t.isEmpty() && t.size() < count)
            return validationKey("validation_min_length", {{QStringLiteral("count"), QString::number(count)}});
        return std::nullopt;
    };
}

FieldValidator Validators::maxLength(int count)
{
    return [count](const QString &value, const FormValues &) -> std::optional<ValidationMessage> {
        // Needs no blank test: blank text trims to length 0, which is not above a count of zero or
        // more.
        if (value.trimmed().size() > count)
            return validationKey("validation_max_length", {{QStringLiteral("count"), QString::number(count)}});
        return std::nullopt;
    };
}

FieldValidator Validators::email()
{
    return [](const QString &value, const FormValues &) -> std::optional<ValidationMessage> {
        // Trimmed here because isEmailAddress does not trim, and a space before or after the
        // address would make its anchored pattern fail.
        if (!isBlankFieldValue(value) && !isEmailAddress(value.trimmed()))
            return validationKey("validation_email");
        return std::nullopt;
    };
}

FieldValidator Validators::phone(const QString &defaultRegion, bool otherCountries)
{
    return [defaultRegion, otherCountries](const QString &value, const FormValues &) -> std::optional<ValidationMessage> {
        if (!isBlankFieldValue(value) && !isValidPhone(value, defaultRegion, otherCountries))
            return validationKey("validation_phone");
        return std::nullopt;
    };
}

// Tests in order: blank, unreadable, too low, too high, so one value gets one message. Both bounds
// are inclusive (with a minimum of 1000, 999 fails and 1000 passes), and an unset bound is
// skipped.
FieldValidator Validators::money(std::optional<qint64> minFrancs, std::optional<qint64> maxFrancs)
{
    return [minFrancs, maxFrancs](const QString &value, const FormValues &) -> std::optional<ValidationMessage> {
        if (isBlankFieldValue(value))
            return std::nullopt;
        const auto amount = Money::parse(value);
        if (!amount)
            return validationKey("validation_money");
        if (minFrancs && amount->francs() < *minFrancs)
            return validationKey("validation_money_min",
                                 {{QStringLiteral("min"), Money::fromFrancs(*minFrancs).toText()}});
        if (maxFrancs && amount->francs() > *maxFrancs)
            return validationKey("validation_money_max",
                                 {{QStringLiteral("max"), Money::fromFrancs(*maxFrancs).toText()}});
        return std::nullopt;
    };
}

FieldValidator Validators::date()
{
    return [](const QString &value, const FormValues &) -> std::optional<ValidationMessage> {
        if (!isBlankFieldValue(value) && !readDate(value))
            return validationKey("validation_date");
        return std::nullopt;
    };
}

FieldValidator Validators::dateNotBefore(const QString &startField)
{
    return [startField](const QString &value, const FormValues &form) -> std::optional<ValidationMessage> {
        const auto end = readDate(value);
        // The start is looked up at each check, so it follows edits to the other field. A name
        // missing from the form gives an empty string, which readDate cannot read, and the check
        // passes.
        const auto start = readDate(form.value(startField));
        // Strictly before: a range that starts and ends on the same day passes.
        if (start && end && *end < *start)
            return validationKey("validation_date_range");
        return std::nullopt;
    };
}

FieldValidator Validators::integerRange(qint64 min, qint64 max)
{
    return [min, max](const QString &value, const FormValues &) -> std::optional<ValidationMessage> {
        if (isBlankFieldValue(value))
            return std::nullopt;
        const auto number = json::parseIntegerText(value);
        // Text that is not a whole number gets its own message, apart from a number out of range,
        // whose message carries both bounds.
        if (!number)
            return validationKey("validation_integer");
        if (*number < min || *number > max)
            return validationKey("validation_integer_range",
                                 {{QStringLiteral("min"), QString::number(min)}, {QStringLiteral("max"), QString::number(max)}});
        return std::nullopt;
    };
}

// The closure keeps `existing` and calls it later, so whatever that function captures must live as
// long as the validator. A record being edited clashes with itself if the list still holds its own
// value.
FieldValidator Validators::uniqueIn(std::function<QStringList()> existing)
{
    return [existing = std::move(existing)](const QString &value, const FormValues &) -> std::optional<ValidationMessage> {
        const QString t = value.trimmed();
        // Calling an empty std::function throws, so a missing source counts as nothing to compare
        // with.
        if (t.isEmpty() || !existing)
            return std::nullopt;
        for (const QString &other : existing()) {
            // Both sides are trimmed before comparing, so " conakry" clashes with "Conakry ".
            if (other.trimmed().compare(t, Qt::CaseInsensitive) == 0)
                return validationKey("validation_unique");
        }
        return std::nullopt;
    };
}

} // namespace app
