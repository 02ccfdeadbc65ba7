#pragma once

#include "app/database/daos/list_page.h"
#include "app/services/rest/rest_service_base.h"
#include "app/services/sync/sync_fence.h"
#include "app/services/sync/table_sync_config.h"

#include <QCoroTask>
#include <QDate>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace app {

class AppDatabase;
class EleveDao;

// The students of the establishment ("/eleves"). The device keeps a cache
// of the back end's students (`eleves`, every row a copy of the back end's
// object); nothing about a student is written here first.
//
// Lists ask the back end when it can be used and fall back on the cache
// with the same filters and paging; a page read online is cached in the
// background after it was handed back. A 403, or a 401 that a new token
// does not cure, is shown as the refusal it is, never hidden behind the
// cache. The reconciliation reads every page of the establishment's
// students and marks deleted the cached ones the back end no longer lists;
// it marks nothing unless every page was read, and nothing in a session
// whose list covers only part of the establishment (a class-scoped teacher,
// a parent).
//
// The record, grades, form data, tuition, photo, transfer, export, import,
// matricule and file calls need the back end (the record falls back on the
// cache); they answer the result map the screens read: `success`, `message`
// and, as the case may be, `data`, `errors`, `status_code`, `retry_after`,
// `fromCache`. Any 2xx answer whose `success` is true is a success.
class EleveApiService : public RestServiceBase
{
    Q_OBJECT
public:
    static inline const QString kResource = QStringLiteral("/eleves");
    static inline const QString kTable = QStringLiteral("eleves");
    static inline const QString kStep = QStringLiteral("syncEleves");
    static constexpr int kReconcilePageSize = 100;

    explicit EleveApiService(RestContext context = RestContext::fromRegistry(), AppDatabase *database = nullptr,
                             QObject *parent = nullptr);
    ~EleveApiService() override;

    // Builds the client once; later calls do nothing.
    QCoro::Task<EleveApiService *> onInit();
    // The registered service, made and registered (permanent) when missing.
    static EleveApiService &ensureRegistered();

    const EleveDao &dao() const { return *m_dao; }
    AppDatabase &database() const { return m_database; }

    // ---- The list ----

    // What a list of students asks for; the same query goes to the back end
    // and to the cache. The field names follow the list kit's
    // (`ListQuery::as`).
    struct ListQuery
    {
        int page = 1;
        int pageSize = 50;
        QString search;
        // "nom", "prenom", "matricule", "created_at", "updated_at"; the cache
        // sorts by name for anything else. Empty: nothing sent.
        QString sortField = QStringLiteral("nom");
        bool descending = false;
        // None: the signed-in user's establishment (the back end is then
        // not told).
        std::optional<qint64> instanceId;
        std::optional<qint64> parentId;
        std::optional<qint64> classeId;
        std::optional<qint64> groupeId;
        // "inscrits", "non_inscrits", "transferes"; another value filters
        // nothing in the cache.
        QString filtre;
        QString cycle;
        bool hasPhotoOnly = false;
        // Narrows the back end's list only: the cache cannot tell.
        bool incompleteOnly = false;
    };
    // The back end's page ("data" kept whole, its paging), cached in the
    // background once handed back. A refusal or failure is the failure map.
    QCoro::Task<RestResult<ListPage>> page(ListQuery query);
    // The same page from the cache, within the user's classes; empty
    // without an establishment or for a user given no class. Throws when
    // the cache cannot be read.
    QCoro::Task<ListPage> localPage(ListQuery query);
    // The list as a result map: `data`, `pagination` (and its four keys at
    // the top level); `fromCache` when it came from the cache. Online, an
    // answer that is no list falls back on the cache when that has rows,
    // a failure to reach the back end on the cache even when empty; a 403
    // or an uncured 401 is the refusal.
    QCoro::Task<QVariantMap> getEleves(ListQuery query);

    // Stores the students of a list in the cache (one unit of work; an
    // item that is no student, or cannot be stored, is skipped). An item
    // naming no establishment is the signed-in user's.
    QCoro::Task<void> cacheElevesFromList(QVariantList items);

    // The cached students of a parent's phone: `data` = {`parent`,
    // `eleves`}, `fromCache` true. In a parent's session only the parent's
    // own children are listed.
    QCoro::Task<QVariantMap> searchParentElevesByPhoneLocal(QString telephone);
    // The digits a phone lookup searches: more than nine keep the last nine
    // (a leading 224 or 0 falls away); none below eight.
    static std::optional<QString> parentPhoneDigits(const QString &telephone);

    // What one reconciliation came to.
    struct Reconciliation
    {
        // Every page was read.
        bool complete = false;
        // Students the back end listed.
        int listed = 0;
        // Cached students marked deleted.
        int markedDeleted = 0;
    };
    // Reads every page of the establishment's students (100 a page), each
    // stored in the cache, then marks deleted the cached students the back
    // end no longer lists (those waiting for nothing). Nothing offline.
    // Marks nothing when a page could not be read, when the back end listed
    // no student, or when the session sees part of the establishment only.
    // Under a run's `fence`: its establishment, and nothing stored once it
    // fell. Never throws.
    QCoro::Task<Reconciliation> reconcileLocalElevesWithServer(std::optional<SyncFence> fence = std::nullopt);

    // ---- One student ----

    // The back end's copy (stored in the cache first), else the cached one
    // (`fromCache`): offline, or when the back end cannot answer or says it
    // has none.
    QCoro::Task<QVariantMap> getEleve(qint64 id);
    QCoro::Task<QVariantMap> getGrades(qint64 id);
    QCoro::Task<QVariantMap> getFormData();
    QCoro::Task<QVariantMap> getScolariteActuelle(qint64 id);
    // The picked image as the multipart file "photo"; the cache is left as
    // it is (the caller shows the answer).
    QCoro::Task<QVariantMap> updatePhoto(qint64 id, QString imagePath);
    QCoro::Task<QVariantMap> deletePhoto(qint64 id);

    // ---- Transfers (the transfers' service calls them online only) ----

    // `data`: an object, empty when the back end sent none.
    QCoro::Task<QVariantMap> getTransfertsList();
    // `data`: a list, empty when the back end sent none.
    QCoro::Task<QVariantMap> getEcolesForTransfer();
    QCoro::Task<QVariantMap> getTransferFormData(QString type);
    // The fees the transfer would change; never sends an option.
    QCoro::Task<QVariantMap> previewTransfertClasse(qint64 id, qint64 classeId, qint64 groupeId);
    // `option` goes trimmed, and only when it holds more than blanks.
    QCoro::Task<QVariantMap> executeTransfertClasse(qint64 id, qint64 classeId, qint64 groupeId,
                                                    std::optional<QString> option = std::nullopt);
    QCoro::Task<QVariantMap> executeTransfertEcole(qint64 id, qint64 instanceId);

    // ---- Exports, import, matricule and file (online only, nothing kept) ----

    // The list's filters (paging aside): the whole filtered list is
    // exported. `data`: the document's bytes (QByteArray). A body that is a
    // JSON document (by its type or its first character) is the back end's
    // error, whatever the status, and never handed on as the document.
    QCoro::Task<QVariantMap> downloadElevesPdfExport(ListQuery filters);
    QCoro::Task<QVariantMap> downloadElevesExcelExport(ListQuery filters);

    // `bytes` (QByteArray) and `filename` "modele_eleves.xlsx".
    QCoro::Task<QVariantMap> downloadElevesImportTemplate();
    // The workbook as the multipart file "fichier" (under `fileName`, else
    // the path's last part) with the establishment's "instance_id".
    // Preview: `preview`, `valid`, `invalid`, `existing_count`, `warnings`,
    // `errors`. Import: `created`, `updated`, `skipped`, `errors`; the cache
    // is reconciled before the answer is handed back.
    QCoro::Task<QVariantMap> previewElevesImportExcel(QString path, QString fileName = {},
                                                      std::optional<qint64> instanceId = std::nullopt);
    QCoro::Task<QVariantMap> importElevesExcel(QString path, QString fileName = {},
                                               std::optional<qint64> instanceId = std::nullopt);

    // Sent trimmed.
    QCoro::Task<QVariantMap> updateMatricule(qint64 id, QString matricule);

    // The student file the dossier dialog edits. Texts are sent as given
    // (even empty); the gender and the birth date only when set; the photo
    // only when a new one was picked.
    struct FileUpdate
    {
        QString nom;
        QString prenom;
        std::optional<QString> genre;
        QString pere;
        QString mere;
        std::optional<QDate> dateNaissance;
        QString lieuNaissance;
        QString telephone;
        QString telephone2;
        QString adresse;
        QString email;
        QString photoPath;
    };
    QCoro::Task<QVariantMap> updateEleve(qint64 id, FileUpdate update);

    // ---- Synchronisation ----

    // The students step's table: copies of the back end only, so nothing is
    // pushed and nothing pulled page by page; the step's work is the
    // reconciliation (`afterRun`), under the run's fence.
    TableSyncConfig syncConfig();

private:
    struct Reply;

    // One request on the service's client: an answer of any status below
    // 500 is `answer`; 5xx, time-outs and transport failures are `error`.
    QCoro::Task<Reply> call(HttpRequest request);
    // Whether a token is held (never throws).
    QCoro::Task<bool> hasJwtToken();
    // The result map of a failure to get an answer (or of a 4xx where the
    // call counts only 2xx as answers), for the action named in French.
    QVariantMap handleHttpError(const HttpError &error, const QString &action) const;
    QCoro::Task<QVariantMap> localList(ListQuery query);
    // The common road of the online calls that need the back end: the
    // answer of `request` as {success, message, data}.
    struct OnlineCall
    {
        HttpRequest request;
        bool needsToken = false;
        QString unavailable;
        QString successDefault;
        QString failureDefault;
        QString action;
        // `data` when the answer has none (an empty map or list).
        QVariant emptyData;
        bool withData = true;
        bool withMessage = false;
    };
    QCoro::Task<QVariantMap> online(OnlineCall call);
    QCoro::Task<QVariantMap> downloadElevesListExport(ListQuery filters, QString path, QString action,
                                                      QString defaultMessage);
    QCoro::Task<QVariantMap> sendImportWorkbook(QString route, QString path, QString fileName,
                                                std::optional<qint64> instanceId, int receiveSeconds,
                                                QString offlineMessage, QString failureDefault, QString action);
    // The cached copy as a result map, when there is one.
    QCoro::Task<std::optional<QVariantMap>> cachedCopy(qint64 id);
    void cachePageInBackground(QVariantList items);
    // Whether the back end's list of students covers this session's whole
    // establishment (not a parent's children, not a teacher's classes).
    QCoro::Task<bool> sessionSeesWholeEstablishment();

    AppDatabase &m_database;
    std::unique_ptr<EleveDao> m_dao;
    bool m_initialized = false;
};

} // namespace app
