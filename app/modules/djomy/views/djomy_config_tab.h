#pragma once

#include <QWidget>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace app {

class DjomyIntegrationController;

// The configuration tab of the provider's screen: the account choice (or
// the ready-made account), the credentials typed anew (a stored one is
// never shown), the URL warning, the documentation address, the webhook
// settings with the back end's tunnel command shown as its text, and the
// credential test.
class DjomyConfigTab : public QWidget {
    Q_OBJECT
public:
    explicit DjomyConfigTab(DjomyIntegrationController &controller, QWidget *parent = nullptr);

    void refresh();

private:
    QWidget *buildAccountCard();
    QWidget *buildWebhookCard();
    QWidget *buildTestCard();
    void rebuildAccounts();
    void refreshWebhook();

    DjomyIntegrationController &m_controller;
    QComboBox *m_accounts = nullptr;
    QWidget *m_noAccount = nullptr;
    QPushButton *m_preset = nullptr;
    QLabel *m_chip = nullptr;
    QLabel *m_accountName = nullptr;
    QWidget *m_credentials = nullptr;
    QLabel *m_readOnly = nullptr;
    QLineEdit *m_clientId = nullptr;
    QLineEdit *m_clientSecret = nullptr;
    QPushButton *m_eye = nullptr;
    QPushButton *m_save = nullptr;
    QLabel *m_baseUrl = nullptr;
    QFrame *m_urlWarning = nullptr;
    QVBoxLayout *m_webhookBody = nullptr;
    QString m_webhookShown;
    QPushButton *m_test = nullptr;
    QFrame *m_testBox = nullptr;
    QLabel *m_testBaseUrl = nullptr;
    QLabel *m_testClientId = nullptr;
};

} // namespace app
