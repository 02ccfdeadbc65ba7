/*
 * Opens a transaction in the constructor and ends it with COMMIT or ROLLBACK, using m_active to
 * record whether an end is still owed and the connection's autocommit state to detect one that
 * SQLite has already ended.
 */
#include "app/database/sqlite/sqlite_transaction.h"

#include "app/database/sqlite/sqlite_connection.h"
#include "app/database/sqlite/sqlite_error.h"

#include <QDebug>

#include <sqlite3.h>

namespace app {

SqliteTransaction::SqliteTransaction(SqliteConnection &connection, Mode mode) : m_connection(connection)
{
    switch (mode) {
    case Mode::Deferred:
        m_connection.exec(QStringLiteral("BEGIN"));
        break;
    case Mode::Immediate:
        m_connection.exec(QStringLiteral("BEGIN IMMEDIATE"));
        break;
    case Mode::Exclusive:
        m_connection.exec(QStringLiteral("BEGIN EXCLUSIVE"));
        break;
    }
    // Set only after BEGIN returned: if it throws, the object never exists and its destructor does
    // not run.
    m_active = true;
}

SqliteTransaction::~SqliteTransaction()
{
    if (!m_active)
        return;
    try {
        rollback();
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("⚠️ SqliteTransaction: rollback failed: %1").arg(QString::fromUtf8(e.what()));
    }
}

void SqliteTransaction::commit()
{
    if (!m_active)
        throw SqliteError(SQLITE_MISUSE, QStringLiteral("commit of a transaction that is not active"));
    if (m_connection.isAutocommit()) {
        m_active = false;
        throw SqliteError(SQLITE_ABORT, QStringLiteral("the transaction was rolled back by SQLite before commit"));
    }
    // If this throws, m_active stays true and the destructor still rolls back.
    m_connection.exec(QStringLiteral("COMMIT"));
    m_active = false;
}

void SqliteTransaction::rollback()
{
    if (!m_active)
        return;
    // Cleared first, so a ROLLBACK that throws is not repeated by the destructor.
    m_active = false;
    if (!m_connection.isAutocommit())
        m_connection.exec(QStringLiteral("ROLLBACK"));
}

} // namespace app
