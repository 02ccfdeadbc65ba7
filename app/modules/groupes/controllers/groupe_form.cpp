/*
 * Holds the mode beside the name: a stored group means renaming, none means creating. Both
 * openings set mode and name, clear errors and the submitting flag, then signal last, so listeners
 * find the form complete.
 */
#include "app/modules/groupes/controllers/groupe_form.h"

namespace app {

namespace {

// The name's own message rather than the common "required" one.
FieldValidator groupeNameRequired()
{
    return [](const QString &value, const FormValues &) -> std::optional<ValidationMessage> {
        // "   " is refused, in step with nom(), which would return it empty.
        if (value.trimmed().isEmpty())
            return ValidationMessage::fromKey(QStringLiteral("groupe_api_name_required"));
        return std::nullopt;
    };
}

} // namespace

GroupeForm::GroupeForm(QObject *parent)
    : FormController(parent)
{
    addField(kNom, {groupeNameRequired()});
}

void GroupeForm::startCreate()
{
    m_editing.reset();
    setValue(kNom, QString());
    clearErrors();
    setSubmitting(false);
    Q_EMIT modeChanged();
}

void GroupeForm::startEdit(const Groupe &groupe)
{
    m_editing = groupe;
    setValue(kNom, groupe.nom);
    clearErrors();
    setSubmitting(false);
    Q_EMIT modeChanged();
}

} // namespace app
