#pragma once

#include "app/data/models/matiere.h"
#include "app/utils/validation/form_controller.h"

#include <optional>

namespace app {

// The subject form: its one field, the name, which may not be blank. It
// creates a subject, or edits the one it was opened with.
class MatiereForm : public FormController
{
    Q_OBJECT
public:
    static inline const QString kNom = QStringLiteral("nom");

    explicit MatiereForm(QObject *parent = nullptr);

    // An empty form for a new subject.
    void startCreate();
    // The subject's name, to be saved over it.
    void startEdit(const Matiere &matiere);
    // Empty again, editing nothing.
    void clear();

    bool isEditing() const { return m_editing.has_value(); }
    const std::optional<Matiere> &editedMatiere() const { return m_editing; }
    // The name as it will be saved (trimmed).
    QString nom() const;

Q_SIGNALS:
    void modeChanged();

private:
    std::optional<Matiere> m_editing;
};

} // namespace app
