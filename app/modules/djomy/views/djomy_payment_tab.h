#pragma once

#include <QWidget>

class QBoxLayout;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace app {

class DjomyIntegrationController;
class FlowLayout;

// The payment tab of the provider's screen: the step indicator, the trial
// payment form with its method chips, the code panel while a code is
// awaited and the current payment's status card. Two columns (3 : 2) from
// 900 px of its own width, one column below with the status card last.
class DjomyPaymentTab : public QWidget {
    Q_OBJECT
public:
    explicit DjomyPaymentTab(DjomyIntegrationController &controller, QWidget *parent = nullptr);

    bool twoColumns() const { return m_twoColumns; }
    // Shows the controller's state.
    void refresh();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange(int width);
    void rebuildChips();
    void refreshSteps();
    void refreshStatusCard();
    QWidget *buildForm();
    QWidget *buildOtpPanel();

    DjomyIntegrationController &m_controller;
    bool m_twoColumns = false;
    QBoxLayout *m_columns = nullptr;
    QWidget *m_left = nullptr;
    QWidget *m_right = nullptr;
    QList<QLabel *> m_stepCircles;
    QList<QLabel *> m_stepLabels;
    QList<QFrame *> m_connectors;
    FlowLayout *m_chips = nullptr;
    QWidget *m_chipsHolder = nullptr;
    QFrame *m_gatewayInfo = nullptr;
    QFrame *m_sandboxInfo = nullptr;
    QLabel *m_preview = nullptr;
    QPushButton *m_newPayment = nullptr;
    QPushButton *m_create = nullptr;
    QWidget *m_otpPanel = nullptr;
    QPushButton *m_confirm = nullptr;
    QFrame *m_statusCard = nullptr;
    QLabel *m_badge = nullptr;
    QPushButton *m_refresh = nullptr;
    QVBoxLayout *m_details = nullptr;
};

} // namespace app
