#pragma once

namespace app {

class SqliteConnection;

// The SQL function that names the signed-in user (currentUserId), NULL
// without one: the triggers that stamp the author of a waiting row call it.
// Every connection of the application that writes those tables installs it.
struct SessionUserFunction
{
    static constexpr const char *kName = "session_user_id";
    static void install(SqliteConnection &db);
};

} // namespace app
