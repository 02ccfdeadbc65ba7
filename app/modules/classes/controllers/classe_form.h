#pragma once

#include "app/data/models/classe.h"
#include "app/utils/validation/form_controller.h"

#include <optional>

namespace app {

// The class form: a name (required) and a cycle (empty: none). It knows
// whether it edits a class and which one.
class ClasseForm : public FormController
{
    Q_OBJECT
public:
    static inline const QString kNom = QStringLiteral("nom");
    static inline const QString kCycle = QStringLiteral("cycle");

    explicit ClasseForm(QObject *parent = nullptr);

    // An empty form for a new class.
    void startCreate();
    // The class's values, to edit it.
    void startEdit(const Classe &classe);
    bool isEditMode() const { return m_editing.has_value(); }
    const std::optional<Classe> &editedClasse() const { return m_editing; }

    QString nom() const { return value(kNom).trimmed(); }
    // None when no cycle is chosen.
    std::optional<QString> cycle() const;

Q_SIGNALS:
    void modeChanged();

private:
    std::optional<Classe> m_editing;
};

} // namespace app
