/*
 * Builds the exception with its fixed message, readable through what().
 */
#include "app/database/daos/no_establishment_error.h"

namespace app {

NoEstablishmentError::NoEstablishmentError()
    : std::runtime_error(kMessage)
{
}

} // namespace app
