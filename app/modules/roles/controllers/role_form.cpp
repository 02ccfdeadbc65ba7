/*
 * Keeps the edited role beside the single name field, so that a rename can be told from a creation
 * by whether a role is held.
 */
#include "app/modules/roles/controllers/role_form.h"

namespace app {

RoleForm::RoleForm(QObject *parent)
    : FormController(parent)
{
    addField(kNom, {[](const QString &value, const FormValues &) -> std::optional<ValidationMessage> {
                 if (value.trimmed().isEmpty())
                     return ValidationMessage::fromKey(QStringLiteral("roles_name_required"));
                 return std::nullopt;
             }});
}

void RoleForm::startCreate()
{
    clear();
}

void RoleForm::startEdit(const Role &role)
{
    clearErrors();
    m_editing = role;
    load({{kNom, role.nom}});
    Q_EMIT modeChanged();
}

void RoleForm::clear()
{
    // The held role goes before modeChanged() is emitted, so its listeners already read
    // isEditing() as false.
    m_editing.reset();
    load({{kNom, QString()}});
    clearErrors();
    setSubmitting(false);
    Q_EMIT modeChanged();
}

} // namespace app
