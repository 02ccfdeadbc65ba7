#pragma once

#include "app/database/sqlite/sqlite_transaction.h"

namespace app {

class SqliteConnection;

// One local write as a whole: a transaction on the connection, its
// statements, and an explicit commit; leaving the scope without commit()
// rolls everything back. A unit never spans a co_await: while one is open,
// AppDatabase::database() stops a debug build, so that no other coroutine
// ever writes into (or sees) a half-done unit.
class UnitOfWork {
public:
    explicit UnitOfWork(SqliteConnection &connection,
                        SqliteTransaction::Mode mode = SqliteTransaction::Mode::Immediate);
    ~UnitOfWork();
    UnitOfWork(const UnitOfWork &) = delete;
    UnitOfWork &operator=(const UnitOfWork &) = delete;

    SqliteConnection &db() const { return m_connection; }
    void commit();

private:
    void close();

    SqliteConnection &m_connection;
    SqliteTransaction m_transaction;
    bool m_open = true;
};

} // namespace app
