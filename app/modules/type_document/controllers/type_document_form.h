#pragma once

#include "app/data/models/type_document.h"
#include "app/utils/validation/form_controller.h"

#include <optional>

namespace app {

// The document type form: a name that may not be blank and a free
// description. It creates a type, or edits the one it was opened with.
class TypeDocumentForm : public FormController
{
    Q_OBJECT
public:
    static inline const QString kNom = QStringLiteral("nom");
    static inline const QString kDescription = QStringLiteral("description");

    explicit TypeDocumentForm(QObject *parent = nullptr);

    void startCreate();
    void startEdit(const TypeDocument &type);
    void clear();

    bool isEditing() const { return m_editing.has_value(); }
    const std::optional<TypeDocument> &edited() const { return m_editing; }
    QString nom() const { return value(kNom).trimmed(); }
    QString description() const { return value(kDescription).trimmed(); }

Q_SIGNALS:
    void modeChanged();

private:
    std::optional<TypeDocument> m_editing;
};

} // namespace app
