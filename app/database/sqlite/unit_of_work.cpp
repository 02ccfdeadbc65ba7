#include "app/database/sqlite/unit_of_work.h"

#include "app/database/sqlite/sqlite_connection.h"

namespace app {

UnitOfWork::UnitOfWork(SqliteConnection &connection, SqliteTransaction::Mode mode)
    : m_connection(connection), m_transaction(connection, mode)
{
    ++m_connection.m_openUnits;
}

UnitOfWork::~UnitOfWork()
{
    // The transaction member rolls back after this, when not committed.
    close();
}

void UnitOfWork::commit()
{
    m_transaction.commit();
    close();
}

void UnitOfWork::close()
{
    if (m_open)
        --m_connection.m_openUnits;
    m_open = false;
}

} // namespace app
