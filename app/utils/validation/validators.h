#pragma once

#include "app/utils/validation/validation_message.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace app {

// The current values of a form, by field name.
using FormValues = QHash<QString, QString>;
// One check of a field: none when the value passes. The other values of the
// form are given for checks that compare fields (a date range).
using FieldValidator = std::function<std::optional<ValidationMessage>(const QString &value, const FormValues &form)>;

// The form checks, each answering a translation key. Except `required`, a
// check lets an empty value pass, so that optional fields combine them with
// nothing else and required ones add `required` first.
class Validators {
public:
    // Blank (spaces only) is empty.
    static FieldValidator required();
    // Length of the trimmed value, in characters.
    static FieldValidator minLength(int count);
    static FieldValidator maxLength(int count);
    // "name@domain.tld"; the same rule as the sign-in form.
    static FieldValidator email();
    // A number libphonenumber knows as valid: "+224 622 00 00 00", "00224…",
    // or national digits read in `defaultRegion` (Guinea by default).
    // Other countries pass when `otherCountries` is true.
    static FieldValidator phone(const QString &defaultRegion = QStringLiteral("GN"), bool otherCountries = true);
    // An amount Money::parse reads, within the bounds when given.
    static FieldValidator money(std::optional<qint64> minFrancs = std::nullopt,
                                std::optional<qint64> maxFrancs = std::nullopt);
    // "dd/MM/yyyy" or "yyyy-MM-dd", a real calendar day.
    static FieldValidator date();
    // On the end field of a range: not before the date of `startField`
    // (nothing to say while either is empty or unreadable).
    static FieldValidator dateNotBefore(const QString &startField);
    // A whole number between the bounds, both included.
    static FieldValidator integerRange(qint64 min, qint64 max);
    // Not already among `existing` (trimmed, case ignored); the list is read
    // at each check, so it follows the records shown.
    static FieldValidator uniqueIn(std::function<QStringList()> existing);

    static bool isEmailAddress(const QString &value);
    static bool isValidPhone(const QString &value, const QString &defaultRegion, bool otherCountries);
    static std::optional<QDate> readDate(const QString &value);
};

} // namespace app
