#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;

namespace app {

// One fee: the net amount, and the gross struck through when it differs.
class InscriptionConfirmationAmountRow : public QWidget {
    Q_OBJECT
public:
    InscriptionConfirmationAmountRow(const QString &label, std::optional<double> montant,
                                     std::optional<double> montantNet, const QColor &accentColor,
                                     QWidget *parent = nullptr);

    QLabel *net() const { return m_net; }
    // Null when no gross line is shown.
    QLabel *gross() const { return m_gross; }

private:
    QLabel *m_net;
    QLabel *m_gross = nullptr;
};

} // namespace app
