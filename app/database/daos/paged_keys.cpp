/*
 * Serves the whole ordered key list of a query from a small cache, reading it again once the
 * connection's stamp has changed.
 */
#include "app/database/daos/paged_keys.h"

#include "app/database/sqlite/sqlite_connection.h"

#include <algorithm>

namespace app {

// At least one entry is kept, even for a zero or negative capacity.
PagedKeys::PagedKeys(int capacity)
    : m_capacity(std::max(1, capacity))
{
}

QList<qint64> PagedKeys::keysOf(SqliteConnection &db, const QString &sql, const QVariantList &values)
{
    // Taken before the query, so a change made while it runs leaves an outdated stamp and forces a
    // new read.
    const Stamp now{db.serial(), db.totalChanges(), db.dataVersion()};
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->sql != sql || it->values != values)
            continue;
        if (it->stamp == now) {
            m_entries.splice(m_entries.begin(), m_entries, it);
            return m_entries.front().keys;
        }
        // Same query, outdated list: dropping it keeps one entry per query. The loop must end
        // here, since the iterator is no longer valid.
        m_entries.erase(it);
        break;
    }
    const QList<qint64> keys = db.queryIntegers(sql, values);
    m_entries.push_front({sql, values, now, keys});
    while (int(m_entries.size()) > m_capacity)
        m_entries.pop_back();
    return keys;
}

} // namespace app
