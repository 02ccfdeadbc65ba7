#pragma once

#include <QString>

namespace app {

class SqliteConnection;

// A savepoint: a transaction of its own when none is open, a nested one
// inside an open transaction. Rolled back unless release() is reached.
class SqliteSavepoint {
public:
    SqliteSavepoint(SqliteConnection &connection, const QString &name);
    ~SqliteSavepoint();
    SqliteSavepoint(const SqliteSavepoint &) = delete;
    SqliteSavepoint &operator=(const SqliteSavepoint &) = delete;

    void release();
    void rollback();

private:
    SqliteConnection &m_connection;
    QString m_quotedName;
    bool m_active = false;
};

} // namespace app
