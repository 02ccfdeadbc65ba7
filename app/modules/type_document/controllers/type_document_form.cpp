/*
 * Holds the fields of a document type and the record being edited; an empty m_editing stands for
 * creation.
 */
#include "app/modules/type_document/controllers/type_document_form.h"

namespace app {

TypeDocumentForm::TypeDocumentForm(QObject *parent)
    : FormController(parent)
{
    // The name is trimmed only for this test, so "   " is refused while " A " passes unchanged.
    addField(kNom, {[](const QString &value, const FormValues &) -> std::optional<ValidationMessage> {
                 if (value.trimmed().isEmpty())
                     return ValidationMessage::fromKey(QStringLiteral("type_document_nom_required"));
                 return std::nullopt;
             }});
    addField(kDescription);
}

void TypeDocumentForm::startCreate()
{
    clear();
}

void TypeDocumentForm::startEdit(const TypeDocument &type)
{
    clearErrors();
    m_editing = type;
    setValue(kNom, type.nom);
    // A missing description becomes empty text, not the "-" shown in the list.
    setValue(kDescription, type.description.value_or(QString()));
    Q_EMIT modeChanged();
}

void TypeDocumentForm::clear()
{
    m_editing.reset();
    setValue(kNom, QString());
    setValue(kDescription, QString());
    clearErrors();
    Q_EMIT modeChanged();
}

} // namespace app
