#pragma once

#include "app/database/daos/waiting_author.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace app {

class SqliteConnection;

// Readings of the waiting rows across tables, by author.
struct WaitingRows
{
    // The rows of `tables` still to be sent (a queue's retried errors too)
    // that `author` may send, of the establishment when a table has one.
    // Tables missing from the file or keeping no author are skipped.
    static qint64 count(SqliteConnection &db, const QStringList &tables, std::optional<qint64> instanceId,
                        const WaitingAuthor &author);
    // The author of each of `ids` in `table` that has one.
    static QHash<QString, qint64> authorsOf(SqliteConnection &db, const QString &table, const QVariantList &ids);
};

} // namespace app
