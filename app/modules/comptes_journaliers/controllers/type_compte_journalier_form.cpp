/*
 * Holds and checks the two fields of an account type, a required name and a free description.
 * startEdit keeps the type in m_editing, while startCreate goes through clear, which drops it.
 */
#include "app/modules/comptes_journaliers/controllers/type_compte_journalier_form.h"

namespace app {

TypeCompteJournalierForm::TypeCompteJournalierForm(QObject *parent)
    : FormController(parent)
{
    addField(kNom, {[](const QString &value, const FormValues &) -> std::optional<ValidationMessage> {
                 // The name is trimmed before the test, so "   " is refused like an empty one.
                 if (value.trimmed().isEmpty())
                     return ValidationMessage::fromKey(QStringLiteral("type_compte_journalier_nom_required"));
                 return std::nullopt;
             }});
    addField(kDescription);
}

void TypeCompteJournalierForm::startCreate()
{
    clear();
}

void TypeCompteJournalierForm::startEdit(const TypeCompteJournalier &type)
{
    clearErrors();
    // Set before modeChanged goes out, so that its slots already see the type being edited.
    m_editing = type;
    setValue(kNom, type.nom);
    setValue(kDescription, type.description.value_or(QString()));
    Q_EMIT modeChanged();
}

void TypeCompteJournalierForm::clear()
{
    m_editing.reset();
    setValue(kNom, QString());
    setValue(kDescription, QString());
    clearErrors();
    Q_EMIT modeChanged();
}

} // namespace app
