// What start-up installs before the first screen, for the suites that link
// the application: the process's secure store on the default messenger and
// the snackbar that follows a saved file, and the features' declarations
// that the menu and the pending-changes view read.
#include "app/services/session/secure_storage.h"
#include "app/startup/app_pages.h"
#include "app/shell/kit/widget_ui_port.h"
#include "app/widgets/snackbar_helper.h"

namespace {
const bool installed = (app::SecureStorage::installAsProcessStore(), app::SnackbarHelper::installFileSaverNotice(),
                        app::UiPort::install(&app::WidgetUiPort::shared()),
                        app::AppPages::installDeclarations(), true);
}
