#pragma once

#include "app/data/models/parametre_frais_scolarite.h"
#include "app/utils/money.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace app {

// The tuition setting being created or edited: its class, the amount of
// each instalment (one to six fields) and the annual amount, which is the
// instalments' sum as soon as they add up to at least one franc.
class TuitionForm : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMinTranches = 1;
    static constexpr int kMaxTranches = 6;
    static constexpr int kDefaultTranches = 3;

    explicit TuitionForm(QObject *parent = nullptr);

    bool editing() const { return m_editingId.has_value(); }
    std::optional<qint64> editingId() const { return m_editingId; }
    std::optional<qint64> classeId() const { return m_classeId; }
    void setClasseId(std::optional<qint64> id);

    int nombreTranches() const { return m_nombreTranches; }
    // Bounded to 1..6; the fields beyond stay with their amounts.
    void setNombreTranches(int count);
    std::optional<Money> tranche(int index) const;
    // Sets one instalment; the annual amount follows their sum.
    void setTranche(int index, std::optional<Money> amount);
    std::optional<Money> montant() const { return m_montant; }
    void setMontant(std::optional<Money> amount);

    // The amounts of the shown fields, in order; empty when they sum to
    // less than one franc.
    QList<qint64> collectedTranches() const;

    // An empty creation form with the year's count of fields.
    void clear(int yearTranches);
    // The setting's values; every instalment it has keeps its field, even
    // beyond the year's count.
    void fill(const ParametreFraisScolarite &setting, int yearTranches);

    // The translation key of the first problem, empty when none.
    QString problem() const;

Q_SIGNALS:
    void changed();

private:
    std::optional<qint64> m_editingId;
    std::optional<qint64> m_classeId;
    int m_nombreTranches = kDefaultTranches;
    QList<std::optional<Money>> m_tranches;
    std::optional<Money> m_montant;
};

} // namespace app
