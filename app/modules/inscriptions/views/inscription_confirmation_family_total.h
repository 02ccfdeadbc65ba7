#pragma once

#include <QColor>
#include <QFrame>
#include <QList>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace app {

// The grand total of a family in batch enrolment.
class InscriptionConfirmationFamilyTotal : public QFrame {
    Q_OBJECT
public:
    struct Inputs {
        QColor accentColor;
        double grandTotal = 0;
        int studentCount = 0;
        double totalInscription = 0;
        double totalScolarite = 0;
        std::optional<qint64> remiseFamille;
        std::optional<double> totalRemises;
    };

    explicit InscriptionConfirmationFamilyTotal(const Inputs &inputs, QWidget *parent = nullptr);

    // A discount line's value: "- " and the amount text of its magnitude.
    static QString discountValue(double negatedAmount);

    QLabel *grandTotal() const { return m_grandTotal; }
    // Label and value of each line under the header, in order.
    QList<QPair<QLabel *, QLabel *>> lines() const { return m_lines; }
    QLabel *countLine() const { return m_count; }

private:
    void line(const QString &label, double amount, bool isDiscount = false);

    QLabel *m_grandTotal = nullptr;
    QList<QPair<QLabel *, QLabel *>> m_lines;
    QLabel *m_count = nullptr;
    QVBoxLayout *m_column = nullptr;
};

} // namespace app
