// Entry of the application module, called by the engine on the UI thread.
#include "app/startup/startup_sequence.h"
#include "engine/app_entry.h"

extern "C" __attribute__((visibility("default"))) void tavelo_app_main(int argc, const char *const *argv)
{
    // The application does not read its arguments.
    (void)argc;
    (void)argv;
    app::startApplication();
}
