#pragma once

#include "app/data/models/groupe.h"
#include "app/utils/validation/form_controller.h"

#include <optional>

namespace app {

// The group form: one name, required (blanks alone are no name). It
// creates a group, or renames the one it was opened on.
class GroupeForm : public FormController
{
    Q_OBJECT
public:
    static inline const QString kNom = QStringLiteral("nom");

    explicit GroupeForm(QObject *parent = nullptr);

    // An empty form for a new group.
    void startCreate();
    // The group's name, to rename it.
    void startEdit(const Groupe &groupe);
    // Empty, for a new group again.
    void reset() { startCreate(); }

    bool isEditing() const { return m_editing.has_value(); }
    const std::optional<Groupe> &editedGroupe() const { return m_editing; }
    // The name typed, trimmed.
    QString nom() const { return value(kNom).trimmed(); }

Q_SIGNALS:
    void modeChanged();

private:
    std::optional<Groupe> m_editing;
};

} // namespace app
