#pragma once

#include <QString>

namespace app {

class SqliteConnection;

// A transaction that is rolled back unless commit() is reached: leaving the
// scope by an exception or an early return undoes every statement in it.
class SqliteTransaction {
public:
    enum class Mode { Deferred, Immediate, Exclusive };

    explicit SqliteTransaction(SqliteConnection &connection, Mode mode = Mode::Deferred);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction &) = delete;
    SqliteTransaction &operator=(const SqliteTransaction &) = delete;

    // Fails, and leaves nothing committed, when SQLite already rolled the
    // transaction back on its own (a full disk, an I/O error).
    void commit();
    void rollback();
    bool isActive() const { return m_active; }

private:
    SqliteConnection &m_connection;
    bool m_active = false;
};

} // namespace app
