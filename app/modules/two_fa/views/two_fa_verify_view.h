#pragma once

#include <QList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace app {

class TwoFaController;

// "/two-fa-verify": method chips, six code boxes or the biometric button,
// the error line, verify, resend and back. Every decision is the controller's.
class TwoFaVerifyView : public QWidget {
    Q_OBJECT
public:
    explicit TwoFaVerifyView(TwoFaController *controller = nullptr, QWidget *parent = nullptr);

    QLineEdit *box(int index) const { return m_boxes.value(index); }
    QPushButton *resendButton() const { return m_resend; }
    QPushButton *verifyButton() const { return m_verify; }

    static QString methodLabel(const QString &method);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void rebuildChips();

    TwoFaController *m_controller;
    QWidget *m_chips;
    QStackedWidget *m_section;
    QLabel *m_notice;
    QLabel *m_bioNotice;
    QList<QLineEdit *> m_boxes;
    QLabel *m_error;
    QPushButton *m_verify;
    QPushButton *m_resend;
    QPushButton *m_bioButton;
};

} // namespace app
