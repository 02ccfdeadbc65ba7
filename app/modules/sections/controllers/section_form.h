#pragma once

#include "app/data/models/section.h"
#include "app/utils/validation/form_controller.h"

#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace app {

// The section form: a name taken from a preset ("Mensuel", "Périodiques",
// "Trimestre", "Semestre") or the edited section's own, its code, the
// number of sessions, the cycle and an optional class. The session codes it
// will save are generated from the code and the number as they change.
class SectionForm : public FormController
{
    Q_OBJECT
public:
    static inline const QString kNom = QStringLiteral("nom");
    static inline const QString kCode = QStringLiteral("code");
    static inline const QString kSessions = QStringLiteral("nombre_sessions");
    static inline const QString kCycle = QStringLiteral("cycle");
    static inline const QString kClasse = QStringLiteral("classe_id");

    explicit SectionForm(QObject *parent = nullptr);

    // An empty form for a new section.
    void startCreate();
    // The section's values; a section named or coded as a preset selects it
    // (its own number of sessions kept).
    void startEdit(const Section &section);
    bool isEditing() const { return m_editing.has_value(); }
    const std::optional<Section> &editedSection() const { return m_editing; }

    // The name choice: a preset's code, or the edited section's own code.
    QString selectedCode() const { return m_selectedCode; }
    // A preset fills the name and code (and, when asked, its number of
    // sessions); another code only the code; an empty one clears them.
    void selectCode(const QString &code, bool suggestSessions = true);
    // The choices of the name field: {"nom", "code"} maps, the presets in
    // their order, preceded by the edited section's own when it is none.
    QList<QVariantMap> nameOptions() const;
    // The preset a code or a name designates (trimmed, any case).
    static std::optional<QString> resolveSectionCode(const QString &code, const QString &nom);

    QStringList generatedSessionCodes() const { return m_generated; }
    void refreshGeneratedSessionCodes();

    // The number of sessions typed; none when it is not a whole number.
    std::optional<qint64> sessionCount() const;
    std::optional<qint64> classeId() const;
    void setClasseId(std::optional<qint64> id);
    // A new cycle empties the class choice.
    void setCycle(const QString &cycle);

Q_SIGNALS:
    void selectionChanged();
    void generatedChanged();

private:
    static QString classeIdText(const std::optional<QString> &id);

    std::optional<Section> m_editing;
    QString m_selectedCode;
    QStringList m_generated;
};

} // namespace app
