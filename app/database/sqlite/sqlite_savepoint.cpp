/*
 * Ties an SQLite savepoint to a C++ scope: the constructor opens it, and leaving the scope undoes
 * the work unless it was released. The m_active flag ensures it is ended once.
 */
#include "app/database/sqlite/sqlite_savepoint.h"

#include "app/database/sqlite/sqlite_connection.h"
#include "app/database/sqlite/sqlite_error.h"

#include <QDebug>

#include <sqlite3.h>

namespace app {

SqliteSavepoint::SqliteSavepoint(SqliteConnection &connection, const QString &name)
    : m_connection(connection), m_quotedName(SqliteConnection::quoteIdentifier(name))
{
    m_connection.exec(QStringLiteral("SAVEPOINT ") + m_quotedName);
    m_active = true;
}

SqliteSavepoint::~SqliteSavepoint()
{
    if (!m_active)
        return;
    // A destructor must not throw, least of all while another exception unwinds, so a failure is
    // only logged.
    try {
        rollback();
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("⚠️ SqliteSavepoint: rollback failed: %1").arg(QString::fromUtf8(e.what()));
    }
}

void SqliteSavepoint::release()
{
    if (!m_active)
        throw SqliteError(SQLITE_MISUSE, QStringLiteral("release of a savepoint that is not active"));
    // Autocommit being on means the transaction is already gone, so the caller must learn that its
    // work was not kept.
    if (m_connection.isAutocommit()) {
        m_active = false;
        throw SqliteError(SQLITE_ABORT, QStringLiteral("the savepoint was rolled back by SQLite before release"));
    }
    m_connection.exec(QStringLiteral("RELEASE ") + m_quotedName);
    m_active = false;
}

void SqliteSavepoint::rollback()
{
    if (!m_active)
        return;
    // Cleared first, so a failing rollback is not tried again by the destructor.
    m_active = false;
    // SQLite may already have ended the whole transaction on a serious error.
    if (m_connection.isAutocommit())
        return;
    // ROLLBACK TO undoes the changes but leaves the savepoint open; RELEASE removes it.
    m_connection.exec(QStringLiteral("ROLLBACK TO ") + m_quotedName);
    m_connection.exec(QStringLiteral("RELEASE ") + m_quotedName);
}

} // namespace app
