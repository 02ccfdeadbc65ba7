/*
 * Holds the values and checks of the establishment dialog and switches them between creating and
 * editing. The checks are small functions that answer a translation key, or nothing when the value
 * passes. startNew and startEditing put the form in its mode: they set the record, load the
 * values, attach or remove the administrator's checks and then tell the listeners. The logo is
 * kept apart from the fields, as either a newly picked file or the one already shown, and a change
 * of one drops the other.
 */
#include "app/modules/schools/controllers/school_form.h"

#include "app/utils/phone_numbers.h"

#include <QRegularExpression>
#include <QUuid>

namespace app {

namespace {

const QString kSchoolFieldRequired = QStringLiteral("schools_form_field_required");

// Absent or empty, then fewer than two characters as typed (a blank counts).
FieldValidator schoolTypedText(const char *requiredKey, const char *shortKey)
{
    const QString required = QString::fromLatin1(requiredKey);
    const QString tooShort = QString::fromLatin1(shortKey);
    return [required, tooShort](const QString &value, const FormValues &) -> std::optional<ValidationMessage> {
        if (value.isEmpty())
            return ValidationMessage::fromKey(required);
        // The value is not trimmed: "A" is too short, while "Al" or two blanks pass.
        if (value.size() < 2)
            return ValidationMessage::fromKey(tooShort);
        return std::nullopt;
    };
}

FieldValidator schoolEmailCheck()
{
    return [](const QString &value, const FormValues &) -> std::optional<ValidationMessage> {
        if (value.isEmpty())
            return ValidationMessage::fromKey(QStringLiteral("schools_form_email_required"));
        if (!SchoolForm::isEmailAddress(value))
            return ValidationMessage::fromKey(QStringLiteral("validation_email"));
        return std::nullopt;
    };
}

// Trimmed first, so an address made of blanks counts as missing, unlike in schoolTypedText.
FieldValidator schoolAddressCheck()
{
    return [](const QString &value, const FormValues &) -> std::optional<ValidationMessage> {
        if (value.trimmed().isEmpty())
            return ValidationMessage::fromKey(QStringLiteral("schools_form_address_required"));
        return std::nullopt;
    };
}

// The motto may be empty. Its length is taken after trimming: 255 characters with blanks around
// them pass, 256 do not.
FieldValidator schoolMottoCheck()
{
    return [](const QString &value, const FormValues &) -> std::optional<ValidationMessage> {
        if (value.trimmed().size() > 255)
            return ValidationMessage::fromKey(QStringLiteral("validation_max_length"),
                                              {{QStringLiteral("count"), QStringLiteral("255")}});
        return std::nullopt;
    };
}

FieldValidator schoolRequiredText()
{
    return [](const QString &value, const FormValues &) -> std::optional<ValidationMessage> {
        if (value.isEmpty())
            return ValidationMessage::fromKey(kSchoolFieldRequired);
        return std::nullopt;
    };
}

} // namespace

// Declares the fields with their checks in the order they should run: a required phone tests for
// emptiness first, because phoneDigits lets an empty value through. The administrator's fields
// start without checks; startNew declares them again with theirs.
SchoolForm::SchoolForm(QObject *parent)
    : FormController(parent)
{
    addField(kNom, {schoolTypedText("schools_form_name_required", "schools_form_name_too_short")});
    addField(kEmail, {schoolEmailCheck()});
    addField(kTelephone, {schoolRequiredText(), phoneDigits()});
    addField(kIre);
    addField(kMoisScolarite, {schoolRequiredText()});
    addField(kDevise, {schoolMottoCheck()});
    addField(kAdresse, {schoolAddressCheck()});
    addField(kTelephone2, {phoneDigits()});
    addField(kDce);
    addField(kAvanceScolarite, {schoolRequiredText()});
    for (const QString &name : {kWebsite, kDescription, kCode, kLatitude, kLongitude})
        addField(name);
    for (const QString &name :
         {kAdminNom, kAdminPrenom, kAdminEmail, kAdminTelephone, kAdminProfession, kAdminAdresse})
        addField(name);
    load({{kMoisScolarite, QStringLiteral("9")}, {kAvanceScolarite, QStringLiteral("4")}});
}

// An empty number passes, which keeps the second phone optional. Otherwise plain spaces are
// removed and the rest must be digits within the country's lengths: "62 12" is measured as 4
// digits, and a leading "+" is refused. An unknown country code refuses any number that is not
// empty.
FieldValidator SchoolForm::phoneDigits(const QString &iso)
{
    return [iso](const QString &value, const FormValues &) -> std::optional<ValidationMessage> {
        if (value.isEmpty())
            return std::nullopt;
        const std::optional<PhoneCountry> country = phoneCountryForIso(iso);
        QString digits = value;
        digits.remove(QLatin1Char(' '));
        static const QRegularExpression onlyDigits(QStringLiteral("^[0-9]+$"));
        const bool fits = country && onlyDigits.match(digits).hasMatch() && digits.size() >= country->minLength
                          && digits.size() <= country->maxLength;
        if (!fits)
            return ValidationMessage::fromKey(QStringLiteral("schools_form_phone_invalid"));
        return std::nullopt;
    };
}

bool SchoolForm::isEmailAddress(const QString &value)
{
    static const QRegularExpression re(QStringLiteral(
        R"(^(?:[^<>()\[\]\\.,;:\s@"]+(?:\.[^<>()\[\]\\.,;:\s@"]+)*|".+")@(?:\[[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\]|(?:[a-zA-Z\-0-9]+\.)+[a-zA-Z]{2,})$)"));
    return re.match(value).hasMatch();
}

// The record is dropped before clear, whose signals would otherwise reach listeners while
// isEditing still answers true. The code is loaded after clear, which blanks it. It takes the
// first 8 characters of a UUID, so 1b4e28ba-… gives SCH-1b4e28ba; braces are left out or the first
// would be counted.
void SchoolForm::startNew()
{
    m_editing.reset();
    clear();
    load({{kCode, QStringLiteral("SCH-") + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8)}});
    // A creation names its first administrator.
    addField(kAdminNom, {schoolTypedText("schools_form_name_required", "schools_form_name_too_short")});
    addField(kAdminPrenom, {schoolTypedText("schools_form_firstname_required", "schools_form_firstname_too_short")});
    addField(kAdminEmail, {schoolEmailCheck()});
    addField(kAdminTelephone, {schoolRequiredText(), phoneDigits()});
    addField(kAdminProfession,
             {schoolTypedText("schools_form_profession_required", "schools_form_profession_too_short")});
    addField(kAdminAdresse, {schoolAddressCheck()});
    Q_EMIT modeChanged();
}

// Absent optional values become empty text, so nothing of a previously edited record stays in
// those fields. The two month counts are not taken from the record and return to 9 and 4.
void SchoolForm::startEditing(const School &school)
{
    m_editing = school;
    clearErrors();
    load({{kNom, school.nom},
          {kAdresse, school.adresse},
          {kTelephone, school.telephone},
          {kEmail, school.email},
          {kTelephone2, school.telephone2.value_or(QString())},
          {kWebsite, school.website.value_or(QString())},
          {kDescription, school.description.value_or(QString())},
          {kDevise, school.devise.value_or(QString())},
          {kCode, school.code.value_or(QString())},
          {kIre, school.ire.value_or(QString())},
          {kDce, school.dce.value_or(QString())},
          {kLatitude, school.latitude.value_or(QString())},
          {kLongitude, school.longitude.value_or(QString())},
          {kMoisScolarite, QStringLiteral("9")},
          {kAvanceScolarite, QStringLiteral("4")}});
    // An edit does not touch the administrator: nothing of it is checked.
    for (const QString &name :
         {kAdminNom, kAdminPrenom, kAdminEmail, kAdminTelephone, kAdminProfession, kAdminAdresse})
        addField(name);
    // The previous record's logo goes before the signals; prepareForEdit supplies the new one
    // afterwards.
    m_logoFile.reset();
    m_logoShown.clear();
    // Signals come after the values and the logo are in place, so a listener that reads several
    // fields sees one record.
    for (const QString &name : fieldNames())
        Q_EMIT valueChanged(name);
    Q_EMIT logoChanged();
    Q_EMIT modeChanged();
}

// Blanks the declared fields, then overwrites the two month counts with their defaults. The edited
// record is left alone: startNew is what resets it.
void SchoolForm::clear()
{
    clearErrors();
    FormValues empty;
    for (const QString &name : fieldNames())
        empty.insert(name, QString());
    empty.insert(kMoisScolarite, QStringLiteral("9"));
    empty.insert(kAvanceScolarite, QStringLiteral("4"));
    load(empty);
    m_logoFile.reset();
    m_logoShown.clear();
    setAdminGenre(Genre::homme);
    for (const QString &name : fieldNames())
        Q_EMIT valueChanged(name);
    Q_EMIT logoChanged();
}

void SchoolForm::setAdminGenre(Genre genre)
{
    if (m_genre == genre)
        return;
    m_genre = genre;
    Q_EMIT genreChanged();
}

// A picked file replaces the shown logo. saveSchool sends this file and not the shown one.
void SchoolForm::setLogoFile(const QString &path)
{
    m_logoFile = path;
    m_logoShown.clear();
    Q_EMIT logoChanged();
}

void SchoolForm::setLogoShown(const QString &shown)
{
    m_logoFile.reset();
    m_logoShown = shown;
    Q_EMIT logoChanged();
}

void SchoolForm::clearLogo()
{
    m_logoFile.reset();
    m_logoShown.clear();
    Q_EMIT logoChanged();
}

// Which administrator checks run depends on the last startNew or startEditing, so one of them must
// come first.
bool SchoolForm::validateForSave()
{
    return validate();
}

} // namespace app
