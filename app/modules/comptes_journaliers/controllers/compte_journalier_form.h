#pragma once

#include "app/data/models/compte_journalier.h"
#include "app/modules/comptes_journaliers/controllers/api_externe_selection.h"
#include "app/utils/validation/form_controller.h"

#include <QVariantMap>

#include <optional>

namespace app {

// The daily account form: the name (not blank), the number, the balance in
// whole francs (digits with an optional minus; empty is 0), the type (one
// must be chosen) and the external payment accounts ticked, with their
// default.
class CompteJournalierForm : public FormController
{
    Q_OBJECT
public:
    static inline const QString kNom = QStringLiteral("nom_compte");
    static inline const QString kNumero = QStringLiteral("numero_compte");
    static inline const QString kSolde = QStringLiteral("montant_solde");
    static inline const QString kType = QStringLiteral("type_compte_journalier_id");

    explicit CompteJournalierForm(QObject *parent = nullptr);

    void startCreate();
    void startEdit(const CompteJournalier &compte);
    void clear();

    bool isEditing() const { return m_editing.has_value(); }
    const std::optional<CompteJournalier> &edited() const { return m_editing; }

    std::optional<qint64> selectedTypeId() const;
    void setSelectedTypeId(std::optional<qint64> id);
    const ApiExterneSelection &externes() const { return m_externes; }
    void toggleApiExterne(qint64 id);
    void setDefaultApiExterne(qint64 id);

    // What the service is given; `typeNom` is the chosen type's name (the
    // payment method label).
    QVariantMap payload(const QString &typeNom) const;

Q_SIGNALS:
    void modeChanged();
    void externesChanged();

private:
    std::optional<CompteJournalier> m_editing;
    ApiExterneSelection m_externes;
};

} // namespace app
