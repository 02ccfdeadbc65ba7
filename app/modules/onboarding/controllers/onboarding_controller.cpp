#include "onboarding_controller.h"

#include <QSettings>

namespace app {

bool OnboardingController::isCompleted()
{
    QSettings settings;
    return settings.value(completedKey(), false).toBool();
}

} // namespace app
