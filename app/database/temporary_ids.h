#pragma once

#include <QCoroFwd>
#include <QtGlobal>

namespace app {

class AppDatabase;
class SqliteConnection;

// The one rule for the id of a row created offline: a negative id taken
// from a sequence kept in the database file (table temporary_ids), so that
// ids never repeat, whether taken within one second or across restarts,
// and never collide with the back end's positive ids. The sequence only
// goes down: an id once taken is never handed out again, even after the
// row that carried it got its server id.
class TemporaryIds
{
public:
    // Takes the next id on the caller's connection, inside the caller's
    // transaction when one is open (a rolled-back write gives its id back,
    // which no row can name). The first use starts below every negative id
    // already stored, so rows made by older builds keep theirs.
    static qint64 take(SqliteConnection &db);
    static QCoro::Task<qint64> take(AppDatabase &owner);

    static bool isTemporary(qint64 id) { return id < 0; }
};

} // namespace app
