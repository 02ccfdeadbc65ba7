#pragma once

#include <QWidget>

class QVBoxLayout;

namespace app {

class DjomyIntegrationController;

// The history tab of the provider's screen: the recent payments of the
// chosen account (one page), each reopened in the payment tab with a fresh
// status check.
class DjomyHistoryTab : public QWidget {
    Q_OBJECT
public:
    explicit DjomyHistoryTab(DjomyIntegrationController &controller, QWidget *parent = nullptr);

    void rebuild();

private:
    DjomyIntegrationController &m_controller;
    QVBoxLayout *m_entries = nullptr;
};

} // namespace app
