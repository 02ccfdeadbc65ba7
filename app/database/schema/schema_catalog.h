#pragma once

#include "app/database/schema/table_schema.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace app {

// The layout of every table of the local database at the current schema
// version (AppDatabase::kSchemaVersion), described once. Creation, repair, upgrade and test fixtures all
// derive their statements from it.
class SchemaCatalog {
public:
    static const QList<TableSchema> &tables();
    static QStringList tableNames();
    // Fails loudly for a name that is not described.
    static const TableSchema &table(const QString &name);
    static const TableSchema &table(const char *name) { return table(QString::fromLatin1(name)); }
};

} // namespace app
