// The roles feature's declaration: its routes and keys, its place in the
// pending-changes view, and the discard of unsent work in the declared
// table order, which must leave no grant naming a role that is gone.
#include "tests/support/temp_dir.h"
#include "tests/support/test_registry.h"

#include "app/database/app_database.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/modules/roles/roles_feature.h"
#include "app/startup/app_pages.h"

#include <QCoroTask>
#include <QTest>

using namespace app;

namespace {

QString rolesRouteKey(const QString &name)
{
    for (const RouteDefinition &route : AppPages::routes())
        if (route.name == name)
            return route.access.key;
    return {};
}

} // namespace

class RolesFeatureTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void routesAndGroupsAreDeclared()
    {
        QCOMPARE(rolesRouteKey(QStringLiteral("/roles")), QStringLiteral("afficher_role"));
        QCOMPARE(rolesRouteKey(QStringLiteral("/assign-role-permission")), QStringLiteral("assigner"));
        const FeatureModule roles = rolesFeature();
        QCOMPARE(roles.syncSteps, QStringList{"syncRoles"});
        QMap<QString, int> places;
        for (const PendingGroupDecl &group : AppPages::pendingSyncCatalog().groups)
            places.insert(group.key, group.place);
        QCOMPARE(places.value("roles"), 50);
        QCOMPARE(places.value("role_permissions"), 60);
    }

    // A role made here goes with its grants, a grant or a withdrawal still
    // to send goes, a role renamed here goes with its confirmed grants (the
    // key cascades; the next read brings them back), and a confirmed role
    // keeps its confirmed grant. No key is left pointing nowhere.
    void discardFollowsTheGrantsKey()
    {
        const QStringList tables = AppPages::pendingSyncCatalog().discardTables;
        QVERIFY(tables.indexOf("roles") >= 0);
        QVERIFY(tables.indexOf("roles") < tables.indexOf("role_permission"));
        testsupport::TempDir dir;
        AppDatabase database(dir.filePath(QStringLiteral("tavelo.db")));
        SqliteConnection *db = QCoro::waitFor(database.database());
        const QString role = QStringLiteral(
            "INSERT INTO roles (id, uuid, nom, instance_id, is_deleted, created_at, updated_at, synced_at, sync_status) "
            "VALUES (?, ?, ?, 12, 0, '2024-09-01T08:00:00', '2024-09-01T08:00:00', ?, ?)");
        db->execute(role, {-5, "local--5", "Surveillant", QVariant(), "pending"});
        db->execute(role, {6, "r-6", "Comptable", "2024-09-01T08:00:00", "synced"});
        db->execute(role, {7, "r-7", "Censeur renommé", "2024-09-01T08:00:00", "pending"});
        const QString grant = QStringLiteral(
            "INSERT INTO role_permission (role_id, permission, created_at, updated_at, synced_at, sync_status) "
            "VALUES (?, ?, '2024-09-01T08:00:00', '2024-09-01T08:00:00', ?, ?)");
        db->execute(grant, {-5, "afficher_eleve", QVariant(), "pending"});
        db->execute(grant, {6, "afficher_role", "2024-09-01T08:00:00", "synced"});
        db->execute(grant, {6, "créer_role", QVariant(), "pending"});
        db->execute(grant, {6, "modifier_role", "2024-09-01T08:00:00", "pending_delete"});
        db->execute(grant, {7, "afficher_classe", "2024-09-01T08:00:00", "synced"});

        QCoro::waitFor(database.discardUnsyncedLocalData(tables));

        QCOMPARE(db->queryValue("SELECT GROUP_CONCAT(id) FROM roles").toString(), QStringLiteral("6"));
        QCOMPARE(db->queryValue("SELECT GROUP_CONCAT(role_id || ':' || permission) FROM role_permission").toString(),
                 QStringLiteral("6:afficher_role"));
        QVERIFY(db->query(QStringLiteral("PRAGMA foreign_key_check")).isEmpty());
    }
};

TAVELO_TEST(RolesFeatureTest)
#include "roles_feature_test.moc"
