/*
 * Backs creating and renaming a subject with one name field. The stored subject is itself the mark
 * of edit mode: opening the form with a subject sets it and clearing drops it, so mode, text and
 * errors change together.
 */
#include "app/modules/matieres/controllers/matiere_form.h"

namespace app {

namespace {

// Blank is empty, with the subject screen's own words.
FieldValidator matiereNameRequired()
{
    return [](const QString &value, const FormValues &) -> std::optional<ValidationMessage> {
        if (value.trimmed().isEmpty())
            return ValidationMessage::fromKey(QStringLiteral("matiere_api_name_required"));
        return std::nullopt;
    };
}

} // namespace

MatiereForm::MatiereForm(QObject *parent)
    : FormController(parent)
{
    addField(kNom, {matiereNameRequired()});
}

void MatiereForm::startCreate()
{
    clear();
}

void MatiereForm::startEdit(const Matiere &matiere)
{
    m_editing = matiere;
    load({{kNom, matiere.nom}});
    clearErrors();
    setSubmitting(false);
    // Sent last, so a listener already finds the new subject, text and state.
    Q_EMIT modeChanged();
}

void MatiereForm::clear()
{
    m_editing.reset();
    load({{kNom, QString()}});
    clearErrors();
    setSubmitting(false);
    Q_EMIT modeChanged();
}

QString MatiereForm::nom() const
{
    return value(kNom).trimmed();
}

} // namespace app
