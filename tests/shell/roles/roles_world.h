/*
 * Builds a complete signed-in session in one constructor, so that a test can declare a RolesWorld
 * and go straight to the screen it checks. The fake back end answers from the public members: its
 * handlers read the catalogue, the grants, the refusals and the role rows at the moment a request
 * arrives, so a test may change them after construction and the next answer follows. Toggles write
 * back into the grants, which the permissions request then returns. Local state is reached through
 * the database pointer, server state through the members, and the two are filled separately.
 */
#pragma once

// What the tests of the roles and permission-assignment screens start
// from: a user signed in with the chosen keys (and role label), a database
// file, the fake back end holding the establishment's roles ("/roles"), a
// permission catalogue and each role's granted keys ("/roles/{id}/
// permissions", ".../toggle", which refuses the keys it is told to), the
// roles, permissions and establishments services registered as start-up
// registers them, and the synchronisation service that sends their writes.
#include "tests/support/feature_fixture.h"
#include "tests/support/paged_resource.h"
#include "tests/support/session_routes.h"

#include "app/core/service_registry.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/services/roles/permission_api_service.h"
#include "app/services/roles/role_api_service.h"
#include "app/services/schools/school_api_service.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QPair>

namespace rolestest {

constexpr qint64 kInstance = testsupport::FeatureFixture::kInstance;

// The list is a local static of an inline function, so it is built on first use and shared by
// every source file that includes this header. It is the constructor's default; a test of a user
// with fewer rights passes its own shorter list instead.
inline const QStringList &allRoleKeys()
{
    static const QStringList keys{QStringLiteral("afficher_role"), QStringLiteral("créer_role"),
                                  QStringLiteral("modifier_role"), QStringLiteral("supprimer_role"),
                                  QStringLiteral("assigner")};
    return keys;
}

// The catalogue: three groups, the last mixing one platform-only key with
// an ordinary one, and a group made only of the two platform-only keys.
inline QList<QJsonObject> sampleCatalogue()
{
    // A group carries its keys as a JSON array under "description", next to its name in "nom"; the
    // permissions answer sends these objects on unchanged.
    auto group = [](qint64 id, const QString &nom, const QStringList &keys) {
        return QJsonObject{{"id", id}, {"nom", nom}, {"description", QJsonArray::fromStringList(keys)}};
    };
    // "créer_ecole" stands in both group 3 and group 4, so the catalogue has 5 + 3 + 2 + 2 = 12
    // entries but 11 different keys. Counts expected by a test have to allow for that.
    return {group(1, QStringLiteral("élèves"),
                  {QStringLiteral("afficher_eleve"), QStringLiteral("créer_eleve"), QStringLiteral("modifier_eleve"),
                   QStringLiteral("supprimer_eleve"), QStringLiteral("imprimer_recu")}),
            group(2, QStringLiteral("rôles"),
                  {QStringLiteral("afficher_role"), QStringLiteral("créer_role"), QStringLiteral("assigner")}),
            group(3, QStringLiteral("écoles"), {QStringLiteral("afficher_ecole"), QStringLiteral("créer_ecole")}),
            group(4, QStringLiteral("plateforme"), {QStringLiteral("créer_ecole"), QStringLiteral("supprimer_ecole")})};
}

// The route handlers capture this, so the object has to stay at the address where it was built: a
// copy would have handlers that still read the first object's members.
struct RolesWorld {
    explicit RolesWorld(const QStringList &keys = allRoleKeys(), const QString &roleLabel = QStringLiteral("admin"))
        : roles(f.backend, QStringLiteral("/roles"), {QStringLiteral("nom")}, {QStringLiteral("instance_id")})
    {
        // Filled before sign-in and synchronisation, so a permissions request made during the
        // set-up would already get the full catalogue.
        catalogue = sampleCatalogue();
        QList<QJsonObject> rows;
        const QStringList names{QStringLiteral("Administrateur"), QStringLiteral("Comptable"),
                                QStringLiteral("Enseignant"), QStringLiteral("Secrétaire"),
                                QStringLiteral("Surveillant")};
        // Ids follow the order of the names, starting at 1: "Administrateur" is 1, "Comptable" is
        // 2 and "Surveillant" is 5. Tests that name a role by id depend on this order.
        for (int i = 0; i < names.size(); ++i)
            rows << serverRole(i + 1, names.at(i));
        roles.seed(rows);
        // The back end gives a new role the session's establishment.
        f.backend.on(QStringLiteral("POST"), QStringLiteral("/roles"), [this](const testsupport::RecordedRequest &r) {
            // Starts from the body that was sent, then sets id, instance_id and both times.
            // QJsonObject::insert replaces an existing key, so a value the client sent for one of
            // these four is overridden, while its other fields come back as sent.
            QJsonObject row = r.json().toObject();
            row.insert("id", roles.nextId++);
            row.insert("instance_id", kInstance);
            row.insert("created_at", QStringLiteral("2024-10-01T10:00:00"));
            row.insert("updated_at", QStringLiteral("2024-10-01T10:00:00"));
            // Keeping the row makes the new role part of the later answers, not just of this one.
            roles.rows().append(row);
            return testsupport::ScriptedAnswer::json(201, testsupport::Envelope().success(true).data(row));
        });
        installPermissionRoutes();
        // A successful but empty page: page 1, 200 per page, 0 in total.
        f.backend.on(QStringLiteral("GET"), QStringLiteral("/instances"),
                     testsupport::ScriptedAnswer::json(200, testsupport::Envelope()
                                                                .success(true)
                                                                .data(QJsonArray{})
                                                                .pagination(1, 200, 0)));
        // The user is put in the route state before signIn(), so that the session begins with this
        // role label.
        f.routes->state().user = testsupport::SessionRoutes::sampleUser(7, roleLabel);
        f.signIn(keys);
        roleService = f.putService<app::RoleApiService>();
        permissionService = f.putService<app::PermissionApiService>();
        schoolService = f.putService<app::SchoolApiService>();
        // waitFor runs an event loop until the coroutine ends, so both services have finished
        // onInit() before synchronisation starts. The schools service is registered without its
        // onInit() being awaited here.
        QCoro::waitFor(roleService->onInit());
        QCoro::waitFor(permissionService->onInit());
        f.startSync();
        db = QCoro::waitFor(f.database->database());
        // Comes last, so the requests recorded while signing in and setting up are gone and a test
        // counts just those it causes itself.
        f.backend.clearRequests();
    }

    static QJsonObject serverRole(qint64 id, const QString &nom, qint64 instance = kInstance,
                                  const QString &instanceNom = QStringLiteral("Groupe Scolaire Horizon"))
    {
        return QJsonObject{{"id", id},
                           {"uuid", QStringLiteral("role-%1").arg(id)},
                           {"nom", nom},
                           {"instance_id", instance},
                           {"instance_nom", instanceNom},
                           {"created_at", QStringLiteral("2024-03-05T09:00:00")},
                           {"updated_at", QStringLiteral("2024-03-05T09:00:00")}};
    }

    // A role of the local table only (synced), of any establishment.
    void storedRole(qint64 id, const QString &nom, qint64 instance = kInstance, const QString &instanceNom = {})
    {
        // The row is inserted as already synced and not deleted, and the back end's rows are left
        // alone. An empty instanceNom is stored as NULL rather than as an empty text.
        db->execute(QStringLiteral("INSERT INTO roles (id, uuid, nom, instance_id, instance_nom, is_deleted, created_at, "
                                   "updated_at, synced_at, sync_status) VALUES (?, ?, ?, ?, ?, 0, "
                                   "'2024-09-01T08:00:00', '2024-09-01T08:00:00', '2024-09-01T08:00:00', 'synced')"),
                    {id, QStringLiteral("stored-%1").arg(id), nom, instance,
                     instanceNom.isEmpty() ? QVariant() : QVariant(instanceNom)});
    }

    // The grant's status, empty when there is no row.
    QString grant(qint64 roleId, const QString &key)
    {
        return db->queryValue(QStringLiteral("SELECT sync_status FROM role_permission WHERE role_id = ? AND permission = ?"),
                              {roleId, key})
            .toString();
    }

    // Gives the bodies of the toggle requests sent for this one role, taken from what the back end
    // recorded and not from the grants, so a refused toggle is listed as well.
    QList<QJsonObject> toggles(qint64 roleId) const
    {
        QList<QJsonObject> out;
        for (const testsupport::RecordedRequest &r :
             f.backend.requestsTo(QStringLiteral("POST"), QStringLiteral("/roles/%1/permissions/toggle").arg(roleId)))
            out << r.json().toObject();
        return out;
    }

    // The back end refuses `key` with `status` and, when given, `message`.
    void refuse(const QString &key, int status, const QString &message = {})
    {
        // The refusal is held by key alone: it applies to any role, and to withdrawing as well as
        // assigning. A second call for the same key replaces the first status and message.
        refusals.insert(key, {status, message});
    }

    // Members are built in the order they are declared, and roles takes f.backend in its
    // constructor, so f has to stay above it.
    testsupport::FeatureFixture f;
    testsupport::PagedResource roles;
    QList<QJsonObject> catalogue;
    // The server's side of the grants, by role id. It starts empty, so a test that needs granted
    // keys fills it before the screen asks for them.
    QHash<qint64, QStringList> granted;
    QHash<QString, QPair<int, QString>> refusals;
    // These pointers are filled by the constructor from what the fixture returns; nothing here
    // deletes them.
    app::RoleApiService *roleService = nullptr;
    app::PermissionApiService *permissionService = nullptr;
    app::SchoolApiService *schoolService = nullptr;
    app::SqliteConnection *db = nullptr;

private:
    static qint64 roleIdOf(const testsupport::RecordedRequest &r)
    {
        // Splitting on "/" gives an empty part 0 before the leading slash: "/roles/12/permissions"
        // yields "", "roles", "12", "permissions", so part 2 is the id 12. A part that is not a
        // number gives 0.
        return r.route.section(QLatin1Char('/'), 2, 2).toLongLong();
    }

    void installPermissionRoutes()
    {
        f.backend.on(QStringLiteral("GET"), QStringLiteral("/roles/{}/permissions"),
                     [this](const testsupport::RecordedRequest &r) {
                         const qint64 id = roleIdOf(r);
                         // An id without a row still gets a 200 answer, with "role" as JSON null;
                         // value(id) likewise gives an empty list for a role that has no grants,
                         // without adding an entry.
                         const QJsonObject *role = roles.find(id);
                         QJsonArray groups;
                         for (const QJsonObject &g : std::as_const(catalogue))
                             groups.append(g);
                         const QJsonObject data{{"role", role ? QJsonValue(*role) : QJsonValue()},
                                                {"permissions", groups},
                                                {"assigned_permissions", QJsonArray::fromStringList(granted.value(id))}};
                         return testsupport::ScriptedAnswer::json(200, testsupport::Envelope().success(true).data(data));
                     });
        f.backend.on(QStringLiteral("POST"), QStringLiteral("/roles/{}/permissions/toggle"),
                     [this](const testsupport::RecordedRequest &r) {
                         const qint64 id = roleIdOf(r);
                         const QJsonObject body = r.json().toObject();
                         const QString key = body.value("permission").toString();
                         const bool assign = body.value("assign").toBool();
                         // Checked before the grants are touched, so a refused key leaves the
                         // role's list as it was.
                         if (refusals.contains(key)) {
                             const auto [status, message] = refusals.value(key);
                             QJsonObject answer{{"success", false}};
                             // Without a message the field is left out altogether, which lets a
                             // test see what is shown when the server gives no reason.
                             if (!message.isEmpty())
                                 answer.insert("message", message);
                             return testsupport::ScriptedAnswer::json(status, answer);
                         }
                         QStringList &keys = granted[id];
                         // Removing first keeps a key in the list at most once, so repeating a
                         // request does no harm. With [a, b], assigning a gives [b, a], and
                         // withdrawing a key that is absent changes nothing and still answers 200.
                         keys.removeAll(key);
                         if (assign)
                             keys << key;
                         return testsupport::ScriptedAnswer::json(
                             200, QJsonObject{{"success", true}, {"assigned", assign},
                                              {"message", assign ? QStringLiteral("Permission assignée")
                                                                 : QStringLiteral("Permission retirée")}});
                     });
    }
};

} // namespace rolestest
