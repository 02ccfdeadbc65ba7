/*
 * Lets SQL text read the current user's id through a function registered on one connection at a
 * time.
 */
#include "app/database/session_user_function.h"

#include "app/data/instance_scope.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/database/sqlite/sqlite_error.h"

#include <sqlite3.h>

namespace app {

namespace {

// Asks for the user on each call, so a new sign-in shows without installing again.
void sessionUserId(sqlite3_context *context, int, sqlite3_value **)
{
    if (const auto user = currentUserId())
        sqlite3_result_int64(context, *user);
    else
        sqlite3_result_null(context);
}

} // namespace

// Registered for zero arguments and without SQLITE_DETERMINISTIC, since the answer may change
// between calls.
void SessionUserFunction::install(SqliteConnection &db)
{
    // Innocuous: no side effect, so the schema's triggers may call it.
    const int rc = sqlite3_create_function_v2(db.handle(), kName, 0, SQLITE_UTF8 | SQLITE_INNOCUOUS, nullptr,
                                              &sessionUserId, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw SqliteError(rc, QStringLiteral("cannot install %1()").arg(QString::fromLatin1(kName)));
}

} // namespace app
