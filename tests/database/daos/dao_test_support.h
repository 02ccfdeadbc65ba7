#pragma once

// Shared helpers of the data-access tests: a signed-in establishment for
// the "current establishment" filters and a fresh database per test.

#include "tests/database/database_test_support.h"

#include "app/database/app_database.h"
#include "app/data/instance_scope.h"

#include "tests/support/temp_dir.h"

#include <memory>

namespace daotest {

// Installs a session whose user belongs to `instanceId` (none: signed out).
class SignedIn : public app::ScopeSession
{
public:
    explicit SignedIn(std::optional<qint64> instanceId)
        : m_instanceId(instanceId)
    {
        app::setScopeSession(this);
    }
    ~SignedIn() override { app::setScopeSession(nullptr); }

    std::optional<qint64> signedInUserInstanceId() const override { return m_instanceId; }
    QCoro::Task<std::optional<QList<qint64>>> scopedClasseIdsOrNull() override { co_return std::nullopt; }
    QCoro::Task<std::optional<QList<qint64>>> scopedGroupeIdsOrNull() override { co_return std::nullopt; }

private:
    std::optional<qint64> m_instanceId;
};

// A new database file in a temporary folder, opened and at the current schema.
struct Database
{
    Database()
        : dir(std::make_unique<testsupport::TempDir>())
        , owner(std::make_unique<app::AppDatabase>(dir->filePath(QStringLiteral("tavelo.db"))))
        , db(dbtest::await(owner->database()))
    {
    }
    std::unique_ptr<testsupport::TempDir> dir;
    std::unique_ptr<app::AppDatabase> owner;
    app::SqliteConnection *db;

    QVariantMap row(const QString &table, const QVariant &id) const
    {
        const auto rows = db->query(QStringLiteral("SELECT * FROM %1 WHERE id = ?").arg(table), {id});
        return rows.isEmpty() ? QVariantMap() : rows.first();
    }
};

} // namespace daotest
