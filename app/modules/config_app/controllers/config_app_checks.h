#pragma once

#include <QString>

#include <optional>

namespace app {

// The checks of the configuration form, each answering the translation key
// of its message (none when the value passes): the field checks the screen
// runs on submit and the checks the controller runs before it saves.
class ConfigAppChecks {
public:
    // "{SEQ", any digits, "}" somewhere in the text (capitals only).
    static bool hasSequenceToken(const QString &pattern);
    // Mode "pattern" needs a trimmed pattern holding a counter.
    static std::optional<QString> matriculePatternError(const QString &mode, const QString &pattern);
    // Empty, or holding a counter.
    static std::optional<QString> recuNumeroPatternError(const QString &pattern);
    // A percentage from 0 to 100, "," read as ".".
    static std::optional<QString> remisePercentError(const QString &text);
    // A whole number of children from 2 to 99.
    static std::optional<QString> nbEnfantsError(const QString &text);
    // The number of children sent: the whole number typed from 2, at most
    // 99; 2 when empty, not a whole number or below 2.
    static qint64 nbEnfantsValue(const QString &text);

    // "HH:MM", hours 0..23 and minutes 0..59, five characters.
    static bool isValidTime(const QString &text);
    static std::optional<QString> timeError(const QString &text, const QString &requiredKey);
    // What the time field shows after an edit from `before` to `after`:
    // digits only, at most four, ":" before the third, hours clamped to 23
    // and minutes to 59; a fifth digit keeps `before`.
    static QString formatTimeInput(const QString &before, const QString &after);

    static bool isEmailAddress(const QString &text);
    static std::optional<QString> emailError(const QString &text);
    static std::optional<QString> requiredError(const QString &text, const QString &key);
    static std::optional<QString> latitudeError(const QString &text);
    static std::optional<QString> longitudeError(const QString &text);
    // A phone field's check from its national digits: the main phone is
    // required; any number given needs 8 characters or more.
    static std::optional<QString> phoneError(const QString &national, bool required);

    // "heure_debut" -> "Heure Debut" (doubled "_" keep doubled blanks).
    static QString formatFieldName(const QString &key);
};

} // namespace app
