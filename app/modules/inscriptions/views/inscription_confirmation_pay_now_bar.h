#pragma once

#include <QColor>
#include <QFrame>
#include <QString>

class QLabel;

namespace app {

// The amount to pay now; the owner decides when it shows.
class InscriptionConfirmationPayNowBar : public QFrame {
    Q_OBJECT
public:
    InscriptionConfirmationPayNowBar(double amount, const QColor &accentColor, const QString &subtitle,
                                     QWidget *parent = nullptr);

    QLabel *amount() const { return m_amount; }
    // Null for an empty subtitle.
    QLabel *subtitle() const { return m_subtitle; }

private:
    QLabel *m_amount;
    QLabel *m_subtitle = nullptr;
};

} // namespace app
