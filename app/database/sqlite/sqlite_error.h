#pragma once

#include <QString>

#include <stdexcept>

struct sqlite3;

namespace app {

// A failure reported by SQLite (or by the wrapper around it), with the
// result code and the statement that caused it.
class SqliteError : public std::runtime_error {
public:
    SqliteError(int code, const QString &message, const QString &sql = {});

    // Builds the error from the connection's last failure.
    static SqliteError fromHandle(sqlite3 *db, int code, const QString &sql = {});

    int code() const { return m_code; }
    int primaryCode() const { return m_code & 0xff; }
    QString message() const { return m_message; }
    QString sql() const { return m_sql; }

    // True for the failures that mean "this column or object is there already".
    bool isDuplicateColumnOrExisting() const;
    bool isConstraintViolation() const;

private:
    int m_code;
    QString m_message;
    QString m_sql;
};

} // namespace app
