#pragma once

#include "app/data/models/school.h"
#include "app/data/models/user.h"
#include "app/database/daos/utilisateur_instance.h"
#include "app/database/daos/waiting_author.h"
#include "app/services/rest/rest_service_base.h"
#include "app/utils/write_outcome.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace app {

class AppDatabase;
class SchoolDao;
class SqliteConnection;
class UtilisateurInstanceDao;

// The establishments ("/instances") and the users linked to each.
//
// Reads ask the back end when it can be used, every page, and fall back on
// the local table; establishments waiting to be sent are shown with them.
// Creations, edits and deletions are local-first: the row is stored
// pending (an offline creation under a temporary negative id), then sent
// through the establishments step (`pushStoredRow`), so every request on an
// establishment goes out from the step's one plan (`pushRequest`). A
// refusal (4xx but 401/408/429) is kept on the row as an error, shown, and
// not sent again until the establishment is edited; a deletion answered 404
// is done. The first administrator's name and e-mail travel with the
// creation and are dropped once the back end holds it; no password or root
// flag is ever stored here. Activation, status change and the switch of
// establishment exist on the back end only.
//
// Logos: a picked file is copied into the application's data folder at the
// write; a request reads a logo only from the row's `logo_local_path`, and
// only when it lies inside that folder, never from a `logo`/`logo_url` the
// back end or a cached row names. The file part carries its base name.
//
// The linked users of an establishment are replaced as a whole. A set saved
// offline (an empty one too) keeps a pending mark per establishment and is
// sent before that establishment's set is read online, and by the step.
class SchoolApiService : public RestServiceBase
{
    Q_OBJECT
public:
    static inline const QString kResource = QStringLiteral("/instances");
    static inline const QString kTable = QStringLiteral("schools");
    static inline const QString kSyncStep = QStringLiteral("syncSchools");
    // The step's and the screen refreshes' page size; the pickers' one.
    static constexpr int kSyncPageSize = 100;
    static constexpr int kPickerPageSize = 200;

    // ---- Reads ----

    // Always successful: the back end's pages (pending local rows added),
    // or the local table when it cannot answer.
    struct SchoolList
    {
        QList<School> schools;
        // The back end's total when it gave one above 0, else the count.
        int total = 0;
        bool fromServer = false;
        // success, data (School::toMap of each), pagination (current_page
        // 1, last_page 1, per_page, total).
        QVariantMap toResultMap() const;
    };

    // ---- Writes ----

    // What the form gives. On an update, an absent optional keeps the
    // stored value; an empty text is a cleared value and is sent as "".
    struct SchoolInput
    {
        QString nom;
        QString adresse;
        // The establishment's own e-mail ("emailEcole").
        QString email;
        QString telephone;
        std::optional<QString> telephone2;
        std::optional<QString> telephone3;
        std::optional<QString> devise;
        std::optional<QString> ire;
        std::optional<QString> dce;
        std::optional<QString> colorNavbar;
        std::optional<QString> colorTextNavbar;
        std::optional<QString> colorSidebar;
        std::optional<QString> colorTextSidebar;
        std::optional<qint64> moisScolarite;
        std::optional<double> avanceScolarite;
        std::optional<qint64> debutScolarite;
        // The founder's user id ("fondateur").
        std::optional<qint64> fondateur;
        // A picked logo file (any folder: it is copied into the data folder).
        std::optional<QString> logoFile;
    };
    // The first administrator account the back end creates with the
    // establishment. Only these three travel; no password is taken.
    struct AdminInput
    {
        QString email;
        QString prenom;
        QString nom;
    };
    // A write's outcome and the establishment as stored after it (under the
    // back end's id once a creation was accepted).
    struct SchoolWrite
    {
        WriteOutcome outcome;
        std::optional<School> school;
        // success, message, pendingSync, errors, status_code, data
        // (School::toMap).
        QVariantMap toResultMap() const;
    };
    // An online-only action (activation, status, switch).
    struct SchoolAction
    {
        bool success = false;
        QString message;
        // 0: the back end was not reached.
        int status = 0;
        // The establishment the back end answered with, stored as synced.
        std::optional<School> school;
        // The answer's "data" as it came (the switch hands it on).
        QJsonValue data;
        QVariantMap toResultMap() const;
    };

    // ---- Linked users ----

    struct Associations
    {
        bool success = true;
        // Empty when there is nothing to tell.
        QString message;
        QList<UtilisateurInstance> links;
        // The links shown are the local ones.
        bool offline = false;
        // The save's outcome (a refusal: success false, the set marked).
        std::optional<WriteOutcome> outcome;
        // success, message (or null), data (associationsToApiMaps), offline.
        QVariantMap toResultMap() const;
    };

    explicit SchoolApiService(RestContext context = RestContext::fromRegistry(), AppDatabase *database = nullptr,
                              QObject *parent = nullptr);
    ~SchoolApiService() override;

    // Later calls do nothing.
    QCoro::Task<SchoolApiService *> onInit();

    // Every page of "/instances" at `perPage` (an establishment listed on
    // two pages appears once); each stored under the conflict rule unless
    // `skipPendingSync`, which also leaves the waiting local rows out.
    QCoro::Task<SchoolList> getSchools(int perPage = kSyncPageSize, QString search = {},
                                       bool skipPendingSync = false);
    // The local rows of every establishment, filtered by `search` (name,
    // e-mail, telephone, address, code).
    QCoro::Task<SchoolList> localSchools(QString search = {});

    // Refused without a logo file ("Logo requis ..."): nothing is stored.
    QCoro::Task<SchoolWrite> createSchool(SchoolInput input, AdminInput admin);
    // An establishment the back end never saw is created with the edited
    // values (it needs its logo).
    QCoro::Task<SchoolWrite> updateSchool(qint64 id, SchoolInput input);
    // One never sent is removed here at once.
    QCoro::Task<SchoolWrite> deleteSchool(qint64 id);
    QCoro::Task<SchoolAction> activerSchool(qint64 id);
    // `motifRefus` is sent only when not empty.
    QCoro::Task<SchoolAction> changeSchoolStatut(qint64 id, QString statut, QString motifRefus = {});
    // POST "/instances/{id}/connect": the back end makes it the signed-in
    // account's establishment; nothing is stored (the caller reloads the
    // user, the rights and the theme).
    QCoro::Task<SchoolAction> connectSchool(qint64 id);

    // The set of `instanceId`: a pending one is sent first, then the back
    // end's is read and stored; else the local rows.
    QCoro::Task<Associations> getInstanceUtilisateurs(qint64 instanceId);
    // Replaces the set with `userIds` (names from `users`), stored pending,
    // then sent (PUT "utilisateur_ids").
    QCoro::Task<Associations> syncInstanceUtilisateurs(qint64 instanceId, QList<qint64> userIds, QList<User> users);

    // ---- Synchronisation ----

    // The establishments step now (through the synchronisation service).
    QCoro::Task<void> syncPendingLocalSchools();

    // The step ("syncSchools", services/sync/school_sync_steps) is a table
    // step over the schools table whose configuration is made of these.
    enum class RowPass { Deletion, Update, Creation };
    // The request that sends one waiting row. None: a creation without a
    // usable logo (it waits, logged).
    QCoro::Task<std::optional<HttpRequest>> pushRequest(QVariantMap row, RowPass pass) const;
    // One listed server object stored under the conflict rule.
    QCoro::Task<void> storeListedSchool(QJsonObject json, bool fromServer) const;
    // The back end's answer to a push, completed by the row for what it
    // leaves out.
    static QJsonObject serverRowOf(const QVariantMap &row, QJsonObject answer);
    // That answer written in place of the local row on the swap's connection.
    using RowWrite = std::function<void(SqliteConnection &db)>;
    RowWrite serverRowWrite(QJsonObject json) const;
    // Every waiting set (never one of an establishment still under a
    // temporary id) sent now; `stillValid` false stops storing answers.
    // The sets `author` may send (by default the signed-in user).
    QCoro::Task<void> pushPendingSets(std::function<bool()> stillValid = {},
                                      std::optional<WaitingAuthor> author = std::nullopt);

    // ---- Shared rules ----

    static QList<UtilisateurInstance> parseAssociationPayload(const QJsonValue &data, qint64 instanceId);
    static QVariantMap associationToApiMap(const UtilisateurInstance &link);
    static QVariantList associationsToApiMaps(const QList<UtilisateurInstance> &links);
    // Ascending status rank, then name (School::sortsBefore).
    static void sortSchools(QList<School> &schools);
    // The folder inside the data folder where picked logos are kept.
    static QString logoFolder();

    const SchoolDao &schoolDao() const { return *m_schools; }
    const UtilisateurInstanceDao &linkDao() const { return *m_links; }
    AppDatabase &database() const { return m_database; }

private:
    struct Reply;

    QCoro::Task<Reply> call(HttpRequest request);
    QCoro::Task<SchoolAction> onlineAction(HttpRequest request, QString offlineText, QString savedText,
                                           QString failedText, bool storesRecord);
    QCoro::Task<void> mergeLocalPending(QList<School> &schools) const;
    // A copy of a picked logo inside the data folder; none when it cannot
    // be read.
    static std::optional<QString> importLogo(const QString &picked);
    QCoro::Task<SchoolWrite> finishWrite(qint64 localId, bool online, QString savedText, QString failedText,
                                         QString keptText);
    // PUT of one set; judged by the one rule and stored (synced, or the
    // mark refused) unless `stillValid` says otherwise.
    QCoro::Task<WriteOutcome> sendSet(qint64 instanceId, QList<qint64> userIds, std::function<bool()> stillValid,
                                      QList<UtilisateurInstance> *stored);

    AppDatabase &m_database;
    std::unique_ptr<SchoolDao> m_schools;
    std::unique_ptr<UtilisateurInstanceDao> m_links;
    bool m_initialized = false;
};

} // namespace app
