#pragma once

#include "app/shell/kit/controller_base.h"

#include <QCoroTask>
#include <QObject>

namespace app {

// Decides where the user goes from the splash screen: a signed-in user to
// the dashboard of their role, a first start to the onboarding; anyone else
// stays and gets the welcome buttons.
class SplashController : public ControllerBase {
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
public:
    struct Delays {
        int beforeDecisionMs = 2000;
        int sessionSettleMs = 500;
    };

    explicit SplashController(QObject *parent = nullptr);

    bool isLoading() const { return m_isLoading; }

    void onInit();
    void goToLogin();
    void goToRegister();

    // Test seam: shorter waits.
    static void setDelays(Delays delays);
    static Delays delays();

Q_SIGNALS:
    void isLoadingChanged(bool loading);

private:
    QCoro::Task<> initializeServices();
    void setLoading(bool loading);

    bool m_isLoading = true;
    bool m_initialised = false;
};

} // namespace app
