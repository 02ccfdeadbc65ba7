#pragma once

#include <QWidget>

class QFrame;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace app {

class DjomyConfigTab;
class DjomyHistoryTab;
class DjomyIntegrationController;
class DjomyPaymentTab;

// The payment provider's administration screen: a loading ring until the
// first accounts are known, then the header, the page's red and green
// messages, the three tab chips and the chosen tab. It only shows the
// controller's state and hands each press to one of its actions.
class DjomyIntegrationView : public QWidget {
    Q_OBJECT
public:
    explicit DjomyIntegrationView(DjomyIntegrationController &controller, QWidget *parent = nullptr);

    DjomyPaymentTab *paymentTab() const { return m_payment; }
    DjomyConfigTab *configTab() const { return m_config; }
    DjomyHistoryTab *historyTab() const { return m_history; }

private:
    void refresh();

    DjomyIntegrationController &m_controller;
    QStackedWidget *m_pages = nullptr;
    QFrame *m_error = nullptr;
    QLabel *m_errorText = nullptr;
    QFrame *m_success = nullptr;
    QLabel *m_successText = nullptr;
    QList<QPushButton *> m_tabChips;
    QStackedWidget *m_tabs = nullptr;
    DjomyPaymentTab *m_payment = nullptr;
    DjomyConfigTab *m_config = nullptr;
    DjomyHistoryTab *m_history = nullptr;
};

} // namespace app
