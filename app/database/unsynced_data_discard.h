#pragma once

#include <QStringList>

namespace app {

class SqliteConnection;

// Deletes, in one transaction, every local row that still waits to be sent
// to the back end. Synced rows stay; the next pull brings back the server's
// version of what was discarded.
class UnsyncedDataDiscard {
public:
    // Visits `tables` in order (a table missing from the file is skipped),
    // then empties the generic change queue. Returns the number of rows
    // deleted. On any failure nothing is deleted and the error is thrown.
    static qint64 run(SqliteConnection &db, const QStringList &tables);
};

} // namespace app
