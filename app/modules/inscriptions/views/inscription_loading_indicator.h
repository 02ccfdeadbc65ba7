#pragma once

#include <functional>

namespace app {

// The loading indicator of the enrolment form's openers: a centred spinner
// over the window that a tap outside does not close.
class InscriptionLoadingIndicator
{
public:
    // Shows it; gives what closes it (nothing when no window is there).
    static std::function<void()> show();
    // Makes it the openers' default.
    static void install();
};

} // namespace app
