#pragma once

#include <QString>

namespace app {

// The onboarding's completion flag, kept in the preferences.
class OnboardingController {
public:
    static QString completedKey() { return QStringLiteral("onboarding_completed"); }
    // False when the flag is absent or unreadable.
    static bool isCompleted();
};

} // namespace app
