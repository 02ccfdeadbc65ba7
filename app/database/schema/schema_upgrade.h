#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace app {

class SqliteConnection;

// Brings a file of an earlier schema version to the current one. Runs inside
// the open transaction: a step that fails the upgrade throws, and the caller
// rolls everything back.
class SchemaUpgrade {
public:
    explicit SchemaUpgrade(SqliteConnection &db);

    void run(int oldVersion);

private:
    // A step that fails the upgrade: logs `failurePrefix` with the error and
    // rethrows; logs `successLine` when it went through.
    void critical(const QString &failurePrefix, const QString &successLine, const std::function<void()> &step);
    // CREATE TABLE IF NOT EXISTS of a table (without the given later columns)
    // and the indexes that come with it.
    void createEarlierLayout(const char *table, const QStringList &laterColumns = {});
    void addMatiereNomColumns(bool detailedFailures);
    // ALTER ... ADD COLUMN; a duplicate column is silent, another failure is
    // logged as `failurePrefix` and the error. True when the column was added.
    bool addColumnLogged(const QString &alterSql, const QString &failurePrefix);

    void rebuildMatiereClasseUniqueKey();
    void createRolesTable();
    void ensureUsersTableExists();

    SqliteConnection &m_db;
};

} // namespace app
