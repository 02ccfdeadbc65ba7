// The roles and role-permission services on a real database file, the fake
// back end and the real session and synchronisation services.
#include "tests/support/feature_fixture.h"
#include "tests/support/test_registry.h"

#include "app/core/service_registry.h"
#include "app/services/roles/permission_api_service.h"
#include "app/services/roles/role_api_service.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace app;
using testsupport::Envelope;
using testsupport::FeatureFixture;
using testsupport::RecordedRequest;
using testsupport::ScriptedAnswer;

namespace {

constexpr qint64 kRolesInstance = FeatureFixture::kInstance;

// Sets up one signed-in user, both services under test and the open database. The default keys
// include "assigner" as well as the four role keys, so a case that expects a refusal for lack of
// rights passes its own shorter list.
struct RolesEnv {
    explicit RolesEnv(QStringList keys = {QStringLiteral("afficher_role"), QStringLiteral("créer_role"),
                                          QStringLiteral("modifier_role"), QStringLiteral("supprimer_role"),
                                          QStringLiteral("assigner")})
    {
        f.signIn(keys);
        roles = f.putService<RoleApiService>();
        permissions = f.putService<PermissionApiService>();
        f.startSync();
        // waitFor spins an event loop until the coroutine ends, which lets the synchronous tests
        // use the connection straight after construction.
        db = QCoro::waitFor(f.database->database());
    }

    // Writes the row by SQL and so bypasses the service: nothing is sent and no right is checked.
    // With the default status the role counts as already known to the back end; id 5 gets uuid
    // "r-5".
    void storedRole(qint64 id, const QString &nom, const QString &status = QStringLiteral("synced"))
    {
        db->execute(QStringLiteral("INSERT INTO roles (id, uuid, nom, instance_id, is_deleted, created_at, updated_at, "
                                   "synced_at, sync_status) VALUES (?, ?, ?, ?, 0, '2024-09-01T08:00:00', "
                                   "'2024-09-01T08:00:00', '2024-09-01T08:00:00', ?)"),
                    {id, QStringLiteral("r-%1").arg(id), nom, kRolesInstance, status});
    }
    // The key is stored exactly as given, so it must be passed without surrounding spaces for
    // grant() to find it.
    void storedGrant(qint64 roleId, const QString &key, const QString &status = QStringLiteral("synced"))
    {
        db->execute(QStringLiteral("INSERT INTO role_permission (role_id, permission, created_at, updated_at, synced_at, "
                                   "sync_status) VALUES (?, ?, '2024-09-01T08:00:00', '2024-09-01T08:00:00', "
                                   "'2024-09-01T08:00:00', ?)"),
                    {roleId, key, status});
    }
    // The grant's status, empty when there is no row.
    QString grant(qint64 roleId, const QString &key)
    {
        return db->queryValue(QStringLiteral("SELECT sync_status FROM role_permission WHERE role_id = ? AND permission = ?"),
                              {roleId, key})
            .toString();
    }

    // Declared first, so it is built before the constructor body uses it and destroyed after the
    // three plain pointers below, which delete nothing themselves.
    FeatureFixture f;
    RoleApiService *roles = nullptr;
    PermissionApiService *permissions = nullptr;
    SqliteConnection *db = nullptr;
};

// A role as the back end lists it. Its uuid, "srv-42" for id 42, differs from the "r-" and
// "local-" forms of local rows, so a match by uuid cannot happen by chance.
QJsonObject serverRole(qint64 id, const QString &nom)
{
    return QJsonObject{{"id", id}, {"uuid", QStringLiteral("srv-%1").arg(id)}, {"nom", nom},
                       {"instance_id", kRolesInstance}};
}

} // namespace

class RoleServicesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this after each test function and each data row. The registry is one shared
    // instance that outlives a RolesEnv, so it is emptied before the next one registers its
    // services.
    void cleanup() { ServiceRegistry::instance().clear(); }

    // A key granted or withdrawn: what the row and the answer come to for
    // each answer of the back end.
    void toggleOutcomes_data()
    {
        QTest::addColumn<bool>("assign");
        QTest::addColumn<int>("answer"); // -1 offline, 0 no answer
        // A default QJsonValue is null and means that the answer carries no "assigned" field at
        // all.
        QTest::addColumn<QJsonValue>("answerAssigned");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("assigned");
        // Expected sync_status of the grant afterwards; an empty string means the row must be
        // gone.
        QTest::addColumn<QString>("row");
        using K = WriteOutcome::Kind;
        QTest::newRow("grant offline") << true << -1 << QJsonValue() << int(K::KeptLocally) << true << "pending";
        // An offline withdrawal keeps its row as "pending_delete", so the deletion can still be
        // sent later, while the caller is already told that the key is not assigned.
        QTest::newRow("withdrawal offline") << false << -1 << QJsonValue() << int(K::KeptLocally) << false << "pending_delete";
        QTest::newRow("grant accepted") << true << 200 << QJsonValue(true) << int(K::Saved) << true << "synced";
        // The back end's "assigned" wins over what was asked: a grant answered with false still
        // counts as saved, yet leaves no row.
        QTest::newRow("grant answered not assigned") << true << 200 << QJsonValue(false) << int(K::Saved) << false << "";
        QTest::newRow("withdrawal accepted") << false << 200 << QJsonValue(false) << int(K::Saved) << false << "";
        // A refusal puts back the state from before the toggle: no row after a refused grant, a
        // "synced" row after a refused withdrawal.
        QTest::newRow("grant refused 403") << true << 403 << QJsonValue() << int(K::Refused) << false << "";
        QTest::newRow("withdrawal refused 403") << false << 403 << QJsonValue() << int(K::Refused) << true << "synced";
        // A lost answer is handled like being offline: the change stays pending and is not undone,
        // since the back end has not refused it.
        QTest::newRow("grant without answer") << true << 0 << QJsonValue() << int(K::KeptLocally) << true << "pending";
        QTest::newRow("withdrawal without answer") << false << 0 << QJsonValue() << int(K::KeptLocally) << false
                                                   << "pending_delete";
    }
    void toggleOutcomes()
    {
        QFETCH(bool, assign);
        QFETCH(int, answer);
        QFETCH(QJsonValue, answerAssigned);
        QFETCH(int, kind);
        QFETCH(bool, assigned);
        QFETCH(QString, row);
        RolesEnv e;
        e.storedRole(5, QStringLiteral("Comptable"));
        // A withdrawal needs a synced grant to take away; a grant starts with no row.
        if (!assign)
            e.storedGrant(5, QStringLiteral("afficher_eleve"));
        if (answer > 0) {
            Envelope envelope;
            envelope.success(answer == 200).message(answer == 200 ? QStringLiteral("OK") : QStringLiteral("Interdit"));
            QJsonObject body = envelope.toJson();
            // The field goes at the top level of the body, beside "success", and not inside
            // "data".
            if (!answerAssigned.isUndefined() && !answerAssigned.isNull())
                body.insert("assigned", answerAssigned);
            e.f.backend.on("POST", "/roles/5/permissions/toggle", ScriptedAnswer::json(answer, body));
        } else {
            e.f.backend.on("POST", "/roles/5/permissions/toggle", ScriptedAnswer::dropped());
        }
        // Both -1 and 0 script a dropped connection, but only -1 also goes offline, where no
        // request may leave at all.
        if (answer < 0)
            e.f.goOffline();
        // The spaces around the key are deliberate: the stored row and the sent body are both
        // checked against the trimmed "afficher_eleve".
        const auto toggle =
            QCoro::waitFor(e.permissions->toggleRolePermission(5, QStringLiteral(" afficher_eleve "), assign));
        QCOMPARE(int(toggle.outcome.kind), kind);
        QCOMPARE(toggle.assigned, assigned);
        QCOMPARE(e.grant(5, QStringLiteral("afficher_eleve")), row);
        const QList<RecordedRequest> sent = e.f.backend.requestsTo("POST", "/roles/5/permissions/toggle");
        // A dropped connection may be tried again by the network layer.
        QCOMPARE(sent.isEmpty(), answer < 0);
        // The body names the wanted state instead of asking for a flip, so a repeated request must
        // be identical to the first.
        for (const RecordedRequest &request : sent)
            QCOMPARE(request.json().toObject(), (QJsonObject{{"permission", "afficher_eleve"}, {"assign", assign}}));
    }

    // Without "assigner" nothing is written or sent; a platform-only key
    // needs the platform's staff.
    void toggleNeedsTheRight()
    {
        {
            RolesEnv e({QStringLiteral("afficher_role"), QStringLiteral("modifier_role")});
            e.storedRole(5, QStringLiteral("Comptable"));
            const auto toggle =
                QCoro::waitFor(e.permissions->toggleRolePermission(5, QStringLiteral("afficher_eleve"), true));
            QVERIFY(toggle.outcome.refused());
            QCOMPARE(e.grant(5, QStringLiteral("afficher_eleve")), QString());
            // Counts every request the fake back end recorded, so signing in and starting the
            // synchronisation must not send anything either.
            QCOMPARE(e.f.backend.requests().size(), 0);
        }
        // cleanup() has not run yet in the middle of a function, so the registry is emptied by
        // hand before a second environment is built.
        ServiceRegistry::instance().clear();
        RolesEnv e;
        e.storedRole(5, QStringLiteral("Comptable"));
        // A temporary id without its role here names nothing.
        QVERIFY(QCoro::waitFor(e.permissions->toggleRolePermission(-77, QStringLiteral("afficher_eleve"), true))
                    .outcome.refused());
        QCOMPARE(e.db->queryValue("SELECT COUNT(*) FROM roles WHERE id = -77").toInt(), 0);
        // Here the user holds "assigner" and role 5 exists, so the refusal can only come from the
        // key itself.
        const auto toggle = QCoro::waitFor(e.permissions->toggleRolePermission(5, QStringLiteral("créer_ecole"), true));
        QVERIFY(toggle.outcome.refused());
        QCOMPARE(e.grant(5, QStringLiteral("créer_ecole")), QString());
        QCOMPARE(e.f.backend.requests().size(), 0);
    }

    // A role made offline with a key granted offline: the run creates the
    // role (id 42), its grant follows the id and goes out under it, and no
    // row is left under the temporary id.
    void offlineRoleAndGrantPushed()
    {
        RolesEnv e;
        e.f.goOffline();
        const auto created = QCoro::waitFor(e.roles->createRole(QStringLiteral(" Surveillant ")));
        QVERIFY(created.outcome.keptLocally());
        // A missing id becomes 0, which then fails the check for a negative temporary id.
        const qint64 localId = created.record->id.value_or(0);
        QVERIFY(localId < 0);
        // The minus sign stays part of the uuid: id -1 gives "local--1".
        QCOMPARE(created.record->uuid.value_or(QString()), QStringLiteral("local-%1").arg(localId));
        // Unlike -77 in the case above, this temporary id has its role row here, so the grant is
        // accepted and kept.
        const auto toggle =
            QCoro::waitFor(e.permissions->toggleRolePermission(localId, QStringLiteral("afficher_eleve"), true));
        QVERIFY(toggle.outcome.keptLocally());
        QCOMPARE(e.grant(localId, QStringLiteral("afficher_eleve")), QStringLiteral("pending"));

        e.f.goOnline();
        e.f.backend.on("POST", "/roles", ScriptedAnswer::json(201, Envelope().success(true).data(serverRole(42, "Surveillant"))));
        // The list must contain role 42: the same step also reconciles, and a synced role absent
        // from a complete list is marked deleted.
        e.f.backend.on("GET", "/roles", ScriptedAnswer::json(200, Envelope().success(true)
                                                                     .data(QJsonArray{serverRole(42, "Surveillant")})
                                                                     .pagination(1, 200, 1)));
        e.f.backend.on("POST", "/roles/42/permissions/toggle",
                       ScriptedAnswer::json(200, QJsonObject{{"success", true}, {"assigned", true}}));
        QVERIFY(QCoro::waitFor(e.f.sync->runStepExclusive(QStringLiteral("syncRoles"))));
        // Only the trimmed name is sent; the temporary id and the local uuid stay on this side.
        QCOMPARE(e.f.backend.requestsTo("POST", "/roles").first().json().toObject(),
                 (QJsonObject{{"nom", "Surveillant"}}));
        QCOMPARE(e.db->queryValue("SELECT COUNT(*) FROM roles WHERE id < 0").toInt(), 0);
        QCOMPARE(e.db->queryValue("SELECT COUNT(*) FROM role_permission WHERE role_id < 0").toInt(), 0);
        QCOMPARE(e.f.row("roles", 42).value("sync_status").toString(), QStringLiteral("synced"));
        QCOMPARE(e.grant(42, QStringLiteral("afficher_eleve")), QStringLiteral("synced"));
        const QList<RecordedRequest> sent = e.f.backend.requestsTo("POST", "/roles/42/permissions/toggle");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().json().toObject(), (QJsonObject{{"permission", "afficher_eleve"}, {"assign", true}}));
    }

    // A creation the back end refuses is kept on its row as an error, not
    // left waiting; a write without an establishment is refused here.
    void refusedCreations_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("403") << 403;
        QTest::newRow("422") << 422;
    }
    void refusedCreations()
    {
        QFETCH(int, status);
        RolesEnv e;
        e.f.backend.on("POST", "/roles", ScriptedAnswer::json(status, Envelope().success(false).message("Refusé")
                                                                       .errors(QJsonObject{{"nom", QJsonArray{"Déjà pris"}}})));
        const auto created = QCoro::waitFor(e.roles->createRole(QStringLiteral("Admin")));
        QVERIFY(created.outcome.refused());
        QCOMPARE(created.outcome.status, status);
        // A refused creation still returns its record, whose id leads to the row marked as an
        // error.
        const qint64 id = created.record->id.value_or(0);
        QCOMPARE(e.f.row("roles", id).value("sync_status").toString(), QStringLiteral("error"));
        // Forgets the refused POST, so the count below sees only what the step sends: zero means
        // that the row in error is not tried again.
        e.f.backend.clearRequests();
        QVERIFY(QCoro::waitFor(e.f.sync->runStepExclusive(QStringLiteral("syncRoles"))));
        QCOMPARE(e.f.backend.count("POST", "/roles"), 0);
    }

    // The reconciliation marks a role deleted only after every page was
    // read.
    void reconcileNeedsEveryPage()
    {
        RolesEnv e;
        e.storedRole(1, QStringLiteral("Admin"));
        e.storedRole(2, QStringLiteral("Ancien"));
        bool secondPageFails = true;
        // The flag is captured by reference, so changing it between the two runs changes the
        // answer for page 2 without scripting the route again.
        e.f.backend.on("GET", "/roles", [&secondPageFails](const RecordedRequest &r) {
            const int page = r.query.queryItemValue("page").toInt();
            if (page == 2 && secondPageFails)
                return ScriptedAnswer::json(500, Envelope().success(false));
            // 201 roles: Admin and 199 others on page 1, the last on page 2.
            QJsonArray items;
            if (page == 1) {
                items.append(serverRole(1, "Admin"));
                // Ids 100 to 298 are 199 roles; with Admin they fill the page of 200, and the
                // total of 201 makes a second page necessary. Role 2 is on neither page.
                for (qint64 id = 100; id < 299; ++id)
                    items.append(serverRole(id, QStringLiteral("Rôle %1").arg(id)));
            } else {
                items.append(serverRole(299, "Dernier"));
            }
            return ScriptedAnswer::json(200, Envelope().success(true).data(items).pagination(page, 200, 201));
        });
        // The step reports success even though page 2 failed; the incomplete list only holds back
        // the deletions, so role 2 stays.
        QVERIFY(QCoro::waitFor(e.f.sync->runStepExclusive(QStringLiteral("syncRoles"))));
        QCOMPARE(e.f.backend.requestsTo("GET", "/roles").first().query.queryItemValue("per_page"), QStringLiteral("200"));
        QCOMPARE(e.f.row("roles", 2).value("is_deleted").toInt(), 0);
        secondPageFails = false;
        // Now both pages are read, so role 2 is known to be absent. Its row is kept and only
        // flagged, while Admin, listed on page 1, is left alone.
        QVERIFY(QCoro::waitFor(e.f.sync->runStepExclusive(QStringLiteral("syncRoles"))));
        QCOMPARE(e.f.row("roles", 2).value("is_deleted").toInt(), 1);
        QCOMPARE(e.f.row("roles", 1).value("is_deleted").toInt(), 0);
    }
};

TAVELO_TEST(RoleServicesTest)
#include "role_services_test.moc"
