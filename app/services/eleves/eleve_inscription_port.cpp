/*
 * Defines the port's one out-of-line virtual, its destructor, anchoring the vtable here.
 */
#include "app/services/eleves/eleve_inscription_port.h"

namespace app {

EleveInscriptionPort::~EleveInscriptionPort() = default;

} // namespace app
