#pragma once

#include "app/data/models/role.h"
#include "app/data/models/user.h"
#include "app/services/rest/rest_service_base.h"
#include "app/utils/page.h"
#include "app/utils/write_outcome.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace app {

class AppDatabase;
class RoleDao;
class SchoolDao;
class SqliteConnection;
class UserDao;
class UtilisateurClasseDao;
class UtilisateurGroupeDao;

// The accounts of an establishment ("/users"): staff of any role, teachers
// and parents, with the classes and groups assigned to them.
//
// Reads ask the back end when it can be used and fall back on the local
// tables (never reporting the network to the caller); a page read from the
// back end is stored afterwards under the conflict rule. Writes are
// local-first: the row (and its assignments) is stored pending, an offline
// creation under a temporary negative id, then sent through the users step
// (`pushStoredRow`), so every request on a user is sent from one place. A
// refusal (4xx but 401/408/429) is kept on the row as an error and not sent
// again until the user is edited. The three account actions exist on the
// back end only.
//
// Every action names a user by its `id`; the digits of a `code` never stand
// in for one.
class UserApiService : public RestServiceBase
{
    Q_OBJECT
public:
    static inline const QString kResource = QStringLiteral("/users");
    static inline const QString kTable = QStringLiteral("users");
    static inline const QString kSyncStep = QStringLiteral("syncUsers");
    // Page size of the reconciliation.
    static constexpr int kReconcilePageSize = 200;

    // ---- Reads ----

    // One page of users. The same query goes to the back end and, when it
    // cannot answer, to the local table.
    struct UserQuery
    {
        int page = 1;
        int perPage = 30;
        // Every establishment (a platform administrator's list); otherwise
        // `instanceId`, else the signed-in user's establishment.
        bool allInstances = false;
        std::optional<qint64> instanceId;
        // Role names: `roleNoms` when it holds a name, else `roleFilter`.
        QString roleFilter;
        QStringList roleNoms;
        QString search;
        // "Valide", "Desactive", "En attente", "Supprimer"; empty: live users.
        QString statusFilter;
        // Leave pending local users unsent before the read.
        bool skipPendingSync = false;
    };
    struct UserList
    {
        bool success = false;
        // "Erreur lors de la lecture des données locales" when even the
        // local table could not be read.
        QString message;
        Page<User> page;
        // From the back end (read with `UserJsonReader::Policy::List`), else
        // the local rows with their local role names and school names.
        bool fromServer = false;
        // Pending local users were sent before the back end was asked.
        bool syncedBeforeLoad = false;
    };
    struct UserRead
    {
        bool success = false;
        QString message;
        std::optional<User> user;
        // The back end's object as it answered (empty when read locally).
        QJsonObject serverObject;
        bool fromServer = false;
    };
    // A role as the role choice shows it.
    struct RoleOption
    {
        qint64 id = 0;
        std::optional<QString> uuid;
        QString nom;
        std::optional<qint64> instanceId;
        std::optional<QString> instanceNom;
    };
    struct RoleList
    {
        bool success = false;
        QString message;
        // Only the signed-in user's establishment's roles, never the
        // platform's own role; a platform user gets every establishment's.
        QList<RoleOption> roles;
        // The establishments of the answer ("instances"), for a platform
        // user's grouping by establishment.
        QVariantList instances;
        bool fromServer = false;
    };
    struct ConnectedUsersQuery
    {
        bool allInstances = false;
        std::optional<qint64> instanceId;
        int windowMinutes = 5;
    };
    struct ConnectedUsers
    {
        bool success = false;
        // "Connexion requise pour voir les utilisateurs connectés" offline.
        QString message;
        // The back end's connected-user objects (see ConnectedUserInfo).
        QVariantList users;
        int count = 0;
        int windowMinutes = 5;
    };

    // ---- Writes ----

    // What the form gives. On an update, an absent `profession` or
    // `nbreEcole` keeps the stored value; absent `classeIds` leaves the
    // class and group assignments as they are and out of the request
    // (groups hang on classes, so `groupeIds` is then ignored too).
    struct UserInput
    {
        QString nom;
        QString prenom;
        QString email;
        QString telephone;
        QString adresse;
        std::optional<QString> profession;
        qint64 roleId = 0;
        // A creation's establishment; absent: the signed-in user's.
        std::optional<qint64> instanceId;
        std::optional<qint64> nbreEcole;
        std::optional<QList<qint64>> classeIds;
        std::optional<QList<qint64>> groupeIds;
    };
    // A write's outcome (saved / kept locally / refused / needs sign-in, the
    // French message, a refusal's field errors) and the user as stored
    // after it: under the back end's id once a creation was accepted.
    struct UserWrite
    {
        WriteOutcome outcome;
        std::optional<User> user;
        // A creation the back end accepted may carry the password it gave
        // the account. Shown once; never stored or written to a log.
        QString temporaryPassword;

        // The result map screens read: success, message, pendingSync,
        // errors, status_code, data (userToApiFormat), temporary_password.
        QVariantMap toResultMap() const;
    };
    // An account action (online only, nothing stored).
    struct AccountAction
    {
        bool success = false;
        QString message;
        // 0: the back end was not reached.
        int status = 0;
        bool needsSignIn = false;
        // The answer's "data".
        QVariantMap data;
        // A password reset's new password; never written to a log.
        QString temporaryPassword;
    };

    explicit UserApiService(RestContext context = RestContext::fromRegistry(), AppDatabase *database = nullptr,
                            QObject *parent = nullptr);
    ~UserApiService() override;

    // Later calls do nothing.
    QCoro::Task<UserApiService *> onInit();
    // The registered service; throws std::logic_error when none is.
    static UserApiService &to();

    // A page: the back end's when it can be used (pending local users sent
    // first unless `skipPendingSync`), else the local one. Never fails for
    // the network.
    QCoro::Task<UserList> getUsers(UserQuery query);
    // The local page only (role names and school names from local tables;
    // the platform's own accounts left out).
    QCoro::Task<UserList> getLocalUsers(UserQuery query);
    // The two sources of a kit list: the back end's page (stored in the
    // background under the conflict rule) and the local page.
    QCoro::Task<RestResult<Page<User>>> serverPage(UserQuery query);
    QCoro::Task<Page<User>> localPage(UserQuery query);

    // The back end's copy when it can be had (stored under the conflict
    // rule: a user with unsent changes keeps them), else the local row.
    QCoro::Task<UserRead> getUser(qint64 id);
    // The stored assignments; empty locally and online: the user is read
    // once from the back end and the ids read again.
    QCoro::Task<QList<qint64>> getClasseIdsForUser(qint64 id);
    QCoro::Task<QList<qint64>> getGroupeIdsForUser(qint64 id);
    // The roles a user may be given (see RoleList); the back end's list is
    // stored in the local roles table in the background.
    QCoro::Task<RoleList> getRoles();
    // Online only: who was active in the last minutes.
    QCoro::Task<ConnectedUsers> getConnectedUsers(ConnectedUsersQuery query);

    // Local-first. An e-mail or telephone already used by another live user
    // of the establishment is refused here (field error) and nothing is
    // written. Without an establishment the write is refused. A creation
    // the back end refuses stays as a refused row (`user` names it): the
    // corrected form goes to updateUser on that id, which sends it as a
    // creation again.
    QCoro::Task<UserWrite> createUser(UserInput input);
    // A user the back end never saw is created, not updated.
    QCoro::Task<UserWrite> updateUser(qint64 id, UserInput input);
    // A user that never reached the back end is removed with its
    // assignments; a refused deletion puts the row back as it was.
    QCoro::Task<UserWrite> deleteUser(qint64 id);
    QCoro::Task<AccountAction> resetPassword(qint64 id);
    // `status`: the new activation state.
    QCoro::Task<AccountAction> toggleStatus(qint64 id, bool status);
    QCoro::Task<AccountAction> validateAccount(qint64 id);

    // ---- Synchronisation ----

    // Sends every waiting user of the establishment (deletions first) through
    // the users step. Returns at once offline or while a push runs.
    QCoro::Task<void> syncPendingLocalUsers();
    // The users step now (its push, then the reconciliation: every page of
    // 200 stored under the conflict rule, the users the back end no longer
    // lists marked deleted; an interrupted listing marks nothing). Nothing
    // offline or without a synchronisation service.
    QCoro::Task<void> reconcileLocalUsersWithServer();
    // ---- The users step's building blocks ----
    // The step ("syncUsers", services/sync/user_sync_steps) is a table step
    // over the users table whose configuration is made of these.
    enum class RowPass { Deletion, Update, Creation };
    // The request that sends one waiting row: a creation carries the
    // current assignments; an update carries a class (and group) list only
    // when an edit gave one. None: the row has no usable role and waits.
    QCoro::Task<std::optional<HttpRequest>> pushRequest(QVariantMap row, RowPass pass) const;
    // One listed server object: stored under the conflict rule with its
    // role and assignments; an unreadable one is skipped (logged).
    QCoro::Task<void> storeListedUser(QJsonObject json, bool fromServer) const;
    // A listed page the same way, in one unit of work; per object, the text
    // of its failure (empty: stored, kept or skipped).
    QCoro::Task<QStringList> storeListedUsers(QList<QJsonObject> page, bool fromServer) const;
    // The back end's answer to a push written in place of the local row,
    // on the swap's connection, with its assignments.
    using RowWrite = std::function<void(SqliteConnection &db)>;
    QCoro::Task<RowWrite> serverRowWrite(QJsonObject json) const;
    // The back end's answer to a push of `row`, with what it leaves out
    // (establishment, role) taken from the row.
    static QJsonObject serverRowOf(const QVariantMap &row, QJsonObject answer);
    // A user that never reached the back end goes, with its assignments.
    QCoro::Task<void> removeLocalUser(qint64 id) const;
    // The whole answer of an accepted push, before it is stored: a creation
    // this service waits on keeps the password the back end gave.
    void acceptedAnswer(qint64 localId, const QJsonObject &body);

    // ---- Shared rules ----

    // The id an action on `user` targets: its `id`, when it has one that is
    // not 0 (a negative one names a user made offline). Never the digits of
    // its code.
    static std::optional<qint64> targetIdOf(const User &user);
    // The local user form: the back end's key names ("id", "role",
    // "instance", "created_at", ...).
    static QVariantMap userToApiFormat(const User &user);
    // Role ids the service writes: 1 admin, 2 teacher, 3 parent, 4 student.
    static std::optional<UserRole> roleOfId(qint64 roleId);

    const UserDao &userDao() const { return *m_users; }
    AppDatabase &database() const { return m_database; }

private:
    struct Reply;
    struct StoredUser;

    QCoro::Task<Reply> call(HttpRequest request);
    QCoro::Task<UserList> localList(UserQuery query);
    // The establishment of a read: none for a platform-wide list.
    std::optional<qint64> readInstance(const UserQuery &query) const;
    static QStringList roleNamesOf(const UserQuery &query);
    QCoro::Task<QList<qint64>> localRoleIds(QStringList names) const;
    QCoro::Task<QList<User>> withLocalRoleNames(QList<User> users) const;
    QCoro::Task<QList<User>> withLocalSchoolNames(QList<User> users) const;
    QCoro::Task<std::optional<QString>> localRoleLabel(qint64 roleId) const;
    QCoro::Task<RoleList> localRoles(bool platformUser) const;
    void cachePageInBackground(QJsonArray items);
    QCoro::Task<void> cacheRolesInBackground(QList<QJsonObject> items, std::optional<qint64> instanceId);
    // A server object stored as the back end's row: under the conflict rule
    // when `fromServer`, with its role and assignments when it was written.
    QCoro::Task<bool> storeServerUser(QJsonObject json, bool fromServer) const;
    // The same on a held connection, without suspending.
    bool storeServerUserOn(SqliteConnection &db, const QJsonObject &json, const User &user, bool fromServer,
                           std::optional<qint64> fallbackInstance) const;
    QCoro::Task<std::optional<QString>> uniquenessRefusal(const QString &email, const QString &telephone,
                                                          std::optional<qint64> excludeId, qint64 instanceId) const;
    QCoro::Task<UserWrite> finishWrite(qint64 localId, WriteOutcome outcome, QString savedText, QString failedText,
                                       QString keptText, bool online);
    std::optional<QString> signedInRoleLabel() const;
    bool signedInIsPlatformUser() const;
    QCoro::Task<AccountAction> accountAction(QString path, QJsonObject body, QString savedText, QString failedText);
    static AccountAction invalidUserAction();

    AppDatabase &m_database;
    std::unique_ptr<UserDao> m_users;
    std::unique_ptr<RoleDao> m_roles;
    std::unique_ptr<SchoolDao> m_schools;
    std::unique_ptr<UtilisateurClasseDao> m_classes;
    std::unique_ptr<UtilisateurGroupeDao> m_groupes;
    bool m_initialized = false;
    bool m_pushing = false;
    // Creations this service is waiting on (local id), and the password the
    // back end gave each, held only until the creation returns.
    QSet<qint64> m_awaitedCreations;
    QHash<qint64, QString> m_temporaryPasswords;
};

} // namespace app
