/*
 * Narrows waiting rows to those that currentUserId's user may send.
 */
#include "app/database/daos/waiting_author.h"

#include "app/data/instance_scope.h"

namespace app {

WaitingAuthor WaitingAuthor::signedIn()
{
    return sendableBy(currentUserId());
}

} // namespace app
