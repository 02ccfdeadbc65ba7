/*
 * Holds the fields of a new mention with their checks, and turns their text into a record.
 */
#include "tests/shell/kit/worked_example/mention_form.h"

namespace example {

namespace {

// Blank text becomes no value rather than an empty string: "  " gives nullopt, " 12 " gives "12".
std::optional<QString> optionalText(const QString &value)
{
    const QString trimmed = value.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

} // namespace

MentionForm::MentionForm(QObject *parent)
    : FormController(parent)
{
    using app::Validators;
    addField(QStringLiteral("libelle"), {Validators::required(), Validators::maxLength(60)});
    addField(QStringLiteral("moyenne_min"), {Validators::integerRange(0, 20)});
    addField(QStringLiteral("moyenne_max"), {Validators::integerRange(0, 20)});
    addField(QStringLiteral("commentaire"), {Validators::maxLength(200)});
}

// Leaves the id and the instance unset, since the service fills them in on creation; both
// timestamps take the current time from the record's defaults.
MentionEntry MentionForm::entry() const
{
    MentionEntry record;
    record.libelle = value(QStringLiteral("libelle")).trimmed();
    record.moyenneMin = optionalText(value(QStringLiteral("moyenne_min")));
    record.moyenneMax = optionalText(value(QStringLiteral("moyenne_max")));
    record.commentaire = optionalText(value(QStringLiteral("commentaire")));
    return record;
}

} // namespace example
