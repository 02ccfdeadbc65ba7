/*
 * Turns SQLite's codes and messages into an exception that keeps the failing SQL, and sorts
 * failures by code or by message text.
 */
#include "app/database/sqlite/sqlite_error.h"

#include <sqlite3.h>

namespace app {

SqliteError::SqliteError(int code, const QString &message, const QString &sql)
    : std::runtime_error(message.toStdString()), m_code(code), m_message(message), m_sql(sql)
{
}

SqliteError SqliteError::fromHandle(sqlite3 *db, int code, const QString &sql)
{
    // Without a handle only the given code and its standard text remain. For code 19 and an
    // extended 2067, 2067 & 0xff is 19, so the more precise 2067 is kept.
    const int extended = db ? sqlite3_extended_errcode(db) : code;
    QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(code));
    if (message.isEmpty())
        message = QString::fromUtf8(sqlite3_errstr(code));
    // The last error of the handle may be stale when the failing call set none.
    return SqliteError((extended & 0xff) == (code & 0xff) ? extended : code, message, sql);
}

bool SqliteError::isDuplicateColumnOrExisting() const
{
    const QString lower = m_message.toLower();
    return lower.contains(QLatin1String("duplicate column")) || lower.contains(QLatin1String("already exists"));
}

bool SqliteError::isConstraintViolation() const { return primaryCode() == SQLITE_CONSTRAINT; }

} // namespace app
