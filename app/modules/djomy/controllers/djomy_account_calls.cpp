#include "app/modules/djomy/controllers/djomy_account_calls.h"

namespace app {

DjomyAccounts DjomyAccountCalls::fromService()
{
    return {};
}

} // namespace app
