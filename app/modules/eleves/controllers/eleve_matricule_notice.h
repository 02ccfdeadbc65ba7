#pragma once

#include <QVariant>

namespace app {

class UiPort;

// After the registration-number dialog, from the students' list or the
// enrolments' list: a saved number is told with the back end's words, else
// the usual ones; a cancel says nothing.
void notifyMatriculeDialogResult(UiPort &ui, const QVariant &result);

} // namespace app
