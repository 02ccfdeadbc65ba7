/*
 * Defines the abstract port's destructor out of line, here alone.
 */
#include "app/modules/eleves/views/eleves_screen_port.h"

namespace app {

ElevesScreenPort::~ElevesScreenPort() = default;

} // namespace app
