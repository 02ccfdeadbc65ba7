#pragma once

#include "app/database/schema/table_schema.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace app {

class SqliteConnection;

// The logical references of the schema catalog, turned around: for a
// table, every column and JSON value of other tables that names one of its
// rows. The id rewrite after a server create, the pending lists and the
// discard of unsent rows all read them here; no list is written by hand.
class IdReferences
{
public:
    struct Referrer
    {
        QString table;
        QString column;
        QString jsonPath; // empty: the column holds the id
        bool inJson() const { return !jsonPath.isEmpty(); }
    };

    static const QList<Referrer> &referrersOf(const QString &table);

    // Every place that names `oldId` of `table` takes `newId`: columns,
    // cached JSON and queued payloads. Runs on the caller's connection and
    // inside its transaction, before the row under `oldId` goes and the one
    // under `newId` is written: a foreign key of the file on a rewritten
    // column is then checked at commit. Returns the number of rows changed.
    static int rewrite(SqliteConnection &db, const QString &table, const QVariant &oldId, const QVariant &newId);
    // The same for several rows of `table` at once (old id, new id): one
    // statement per referring place, whatever their number.
    using Move = QPair<QVariant, QVariant>;
    static int rewrite(SqliteConnection &db, const QString &table, const QList<Move> &moves);

    // The references of a row of `table` that still name a row created
    // offline (a temporary id): the row waits until that row has its server
    // id, for the back end cannot know the temporary one.
    static QList<TableSchema::Reference> temporaryParents(const QString &table, const QVariantMap &row);
    static bool waitsForParent(const QString &table, const QVariantMap &row)
    {
        return !temporaryParents(table, row).isEmpty();
    }

    // The rows of `referrer.table` naming `id`: their rowid, and their id
    // when the table has one.
    struct Naming
    {
        qint64 rowid = 0;
        QVariant id;
    };
    static QList<Naming> rowsNaming(SqliteConnection &db, const Referrer &referrer, const QVariant &id);

    // The value at a "$.a.b" path of a JSON text; null when absent or the
    // text is not a JSON object.
    static QVariant jsonValueAt(const QVariant &jsonText, const QString &path);
};

} // namespace app
