#pragma once

#include "app/data/models/annee.h"
#include "app/utils/validation/form_controller.h"

#include <QList>
#include <QString>

#include <optional>

namespace app {

// The year being created or edited: its name (a checked field), the months
// chosen, the payment modality, the instalment count and each instalment's
// share. Shares are kept as typed; only the dialog bounds the count.
class AnneeForm : public FormController
{
    Q_OBJECT
public:
    static inline const QString kNom = QStringLiteral("nom");
    static inline const QString kMois = QStringLiteral("mois");
    static inline const QString kTranche = QStringLiteral("tranche");
    static constexpr int kMinTranches = 2;
    static constexpr int kMaxTranches = 12;

    explicit AnneeForm(QObject *parent = nullptr);

    // A new year: everything emptied.
    void startNew();
    // An existing year: its values, equal shares when it stores none.
    void startEditing(const Annee &annee);
    bool isEditing() const { return m_editing.has_value(); }
    const std::optional<Annee> &editingAnnee() const { return m_editing; }
    // Empties the values, keeps whether the form edits.
    void clear();

    QString nom() const { return value(kNom); }
    void setNom(const QString &nom) { setValue(kNom, nom); }

    const QList<int> &selectedMoisIds() const { return m_moisIds; }
    bool isMoisSelected(int id) const { return m_moisIds.contains(id); }
    // Appended in the order of choice; unselecting removes it.
    void setMoisSelected(int id, bool selected);

    const QString &modalitePaiement() const { return m_modalite; }
    void setModalitePaiement(const QString &modalite);

    int nombreTranches() const { return m_nombreTranches; }
    const QList<double> &pourcentagesTranches() const { return m_pourcentages; }
    // n shares of 100 / n.
    void initializeEqualPercentages();
    // An index outside the shares changes nothing.
    void updatePourcentage(int index, double value);
    // Sets the count and gives every instalment an equal share again.
    void updateNombreTranches(int count);
    // The counter's buttons: one more or one less, within 2 to 12.
    bool addTranche();
    bool removeTranche();
    double totalPourcentages() const;
    // No share, or a total within 0.01 of 100.
    bool isPourcentagesValid() const;

Q_SIGNALS:
    // Months, modality, count or shares changed.
    void choicesChanged();

private:
    std::optional<Annee> m_editing;
    QList<int> m_moisIds;
    QString m_modalite = kMois;
    int m_nombreTranches = 3;
    QList<double> m_pourcentages;
};

} // namespace app
