#pragma once

#include "app/data/models/role.h"
#include "app/utils/validation/form_controller.h"

#include <optional>

namespace app {

// The role form: one name, required (blanks alone are none). It creates a
// role, or renames the one it was opened on.
class RoleForm : public FormController
{
    Q_OBJECT
public:
    static inline const QString kNom = QStringLiteral("nom");

    explicit RoleForm(QObject *parent = nullptr);

    void startCreate();
    void startEdit(const Role &role);
    // Empty, not editing, no error.
    void clear();
    bool isEditing() const { return m_editing.has_value(); }
    const std::optional<Role> &editedRole() const { return m_editing; }
    // The name as it is saved.
    QString nom() const { return value(kNom).trimmed(); }

Q_SIGNALS:
    void modeChanged();

private:
    std::optional<Role> m_editing;
};

} // namespace app
