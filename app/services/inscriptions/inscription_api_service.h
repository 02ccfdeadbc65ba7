#pragma once

#include "app/services/inscriptions/inscription_frais_calculator.h"
#include "app/services/rest/rest_service_base.h"
#include "app/services/sync/table_sync_config.h"
#include "app/utils/service_clock.h"

#include <QCoroTask>
#include <QDate>
#include <QMetaObject>
#include <QSet>
#include <QSettings>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace app {

class AnneeDao;
class AppDatabase;
class ClasseDao;
class GroupeDao;
class InscriptionDao;
class ParametreFraisScolariteDao;
class ParametrePaiementDao;
class PendingInscriptionDao;
class SchoolDao;
class UserDao;

// The enrolments of the establishment ("/inscriptions").
//
// A new enrolment, single or a family's batch, is written here first: one
// queue row (pending_inscriptions, its payload in a fixed key order) and
// the provisional list rows (inscriptions), in one transaction, under
// temporary ids that never meet another row's. Online it is pushed at
// once; the answer is judged by the queue's one rule (classifyPush):
// accepted, refused for good ("failed", never resent), or kept for the
// replay ("error"). The replay pushes the soft deletions first, then the
// queue, oldest first, each operation with its own client uuid, and skips
// what a save of this process is pushing. An edit is online only; a
// deletion is local first and restored when the back end refuses it.
//
// Reads ask the back end and fall back on the local cache; the fee
// computation always runs locally first and a successful answer of the
// back end replaces it. Every call answers the result map the screens
// read and never throws for the back end's answer.
class InscriptionApiService : public RestServiceBase
{
    Q_OBJECT
public:
    static inline const QString kResource = QStringLiteral("/inscriptions");
    static inline const QString kStep = QStringLiteral("syncInscriptions");
    static constexpr int kListPageSize = 15;
    static constexpr int kReconcilePageSize = 100;

    struct Options
    {
        ServiceClock clock = ServiceClock::system();
        // Where the form data is cached; unset: the application's settings.
        std::function<std::unique_ptr<QSettings>()> openPreferences;
    };

    explicit InscriptionApiService(RestContext context = RestContext::fromRegistry(), AppDatabase *database = nullptr,
                                   QObject *parent = nullptr);
    InscriptionApiService(RestContext context, AppDatabase *database, Options options, QObject *parent = nullptr);
    ~InscriptionApiService() override;

    // Client, network-back listener and first count, once.
    QCoro::Task<InscriptionApiService *> onInit();
    // The registered service (made, started and registered when missing),
    // with the students screens' port registered beside it.
    static InscriptionApiService &ensureRegistered();
    // Registers the students screens' port on `service` unless one is.
    static void registerElevePort(InscriptionApiService &service);

    AppDatabase &database() const { return m_database; }
    const InscriptionDao &inscriptionDao() const { return *m_inscriptions; }
    const PendingInscriptionDao &pendingDao() const { return *m_pending; }

    // ---- Shared ----

    qint64 pendingSyncCount() const { return m_pendingSyncCount; }
    // Queue rows waiting or in error plus unsynced cache rows; 0 when a
    // count fails.
    QCoro::Task<void> refreshPendingCount();
    // The result map of a request that got no usable answer.
    QVariantMap handleRequestError(const HttpError &error, const QString &action) const;
    // An ISO-8601 date or date-time; none for empty or other text.
    static std::optional<QDateTime> parseDate(const QVariant &value);
    // A file part named by the path's last segment ("/" and "\" alike).
    static MultipartPart multipartFromFile(const QString &partName, const QString &path);
    static MultipartPart multipartFromBytes(const QString &partName, const QString &fileName, const QByteArray &bytes);
    static bool isPermanentInscriptionFailure(int status);

    // ---- Saves ----

    struct SaveInput
    {
        QString nomParent;
        QString prenomParent;
        QString telephoneParent;
        std::optional<QString> adresseParent;
        std::optional<QString> emailParent;
        std::optional<QString> professionParent;
        QString nomEleve;
        QString prenomEleve;
        QString genreEleve = QStringLiteral("Masculin");
        QString pere;
        QString mere;
        QString matricule;
        QString numeroRecu;
        QVariant eleveId;
        std::optional<QDate> dateNaissance;
        QVariant lieuNaissance;
        QString telephoneEleve;
        QString telephone2Eleve;
        QString adresseEleve;
        QString emailEleve;
        // A photo text already held (kept as it is), else a picked file.
        QString photoBase64;
        QString photoPath;
        QString cycle;
        QString classe;
        QString groupe;
        QString option;
        QString remise = QStringLiteral("0");
        QString remiseType = QStringLiteral("montant");
        QString avance = QStringLiteral("0");
        QString payerAvance = QStringLiteral("NON");
        bool payerFraisFourniture = false;
        QList<qint64> fraisFournitureIds;
        QString modalitePaiement;
        std::optional<int> nombreAvanceMois;
        std::optional<int> nombreAvanceTranches;
        QStringList selectedDates;
        QVariantList echeancesMontants;
        std::optional<qint64> compteJournalierInscriptionId;
        std::optional<qint64> compteJournalierScolariteId;
        std::optional<qint64> apiExterneInscriptionId;
        std::optional<qint64> apiExterneScolariteId;
        QString djomyTransactionId;
        bool appliquerRemiseAnnuelle = false;
        QString type;
        bool forceReinscription = false;
        QString recuInscriptionPath;
        QString recuScolaritePath;
    };
    QCoro::Task<QVariantMap> saveInscription(SaveInput input);

    struct BatchInput
    {
        QVariant nomParent;
        QVariant prenomParent;
        QVariant telephoneParent;
        QVariant emailParent;
        QVariant adresseParent;
        QVariant professionParent;
        QVariantList eleves;
        QVariant modalitePaiement;
        std::optional<qint64> compteJournalierInscriptionId;
        std::optional<qint64> compteJournalierScolariteId;
        std::optional<qint64> apiExterneInscriptionId;
        std::optional<qint64> apiExterneScolariteId;
        QString djomyTransactionId;
    };
    QCoro::Task<QVariantMap> saveMultipleInscriptions(BatchInput input);

    // One push of a queued operation; the answer map (`success`, `data`,
    // `message`, `http_status` when there was an answer).
    QCoro::Task<QVariantMap> pushSinglePayload(qint64 localId, QVariantMap payload);
    QCoro::Task<QVariantMap> pushMultiplePayload(qint64 localId, QVariantMap payload);
    static QVariantMap listItemFromSinglePayload(const QString &clientUuid, qint64 instanceId, qint64 localId,
                                                 const QVariantMap &payload, const QString &now);
    // The back end's enrolment(s) into the cache as synced; failures logged.
    QCoro::Task<void> cacheListItem(QVariant data);

    // ---- Edit, deletion, replay, reconciliation ----

    QCoro::Task<QVariantMap> updateInscription(qint64 id, SaveInput input);
    QCoro::Task<QVariantMap> deleteInscription(qint64 id);
    QCoro::Task<QVariantMap> syncPendingInscriptions();
    QCoro::Task<void> syncPendingLocalInscriptionDeletes();
    // Returns false when the walk did not reach its end (nothing marked).
    QCoro::Task<bool> reconcileLocalInscriptionsWithServer();
    // The synchronisation step's work: the replay, then, online, the
    // reconciliation.
    QCoro::Task<QVariantMap> synchronise();
    // The step's entry point: nothing pulled or pushed row by row (the
    // queue goes out from here alone); its work after the run is
    // `synchronise`.
    TableSyncConfig syncConfig();
    // Whether a queued payload names a class or group still under its
    // temporary id: it waits until that one has its server id.
    static bool namesTemporaryParent(const QVariantMap &payload);

    // ---- Fees ----

    QCoro::Task<QVariantMap> getFrais(InscriptionFraisCalculator::Inputs inputs);
    QCoro::Task<QVariantMap> computeFraisLocally(InscriptionFraisCalculator::Inputs inputs);

    // ---- Reads ----

    struct ListQuery
    {
        int page = 1;
        std::optional<qint64> classeId;
        QString cycle;
        std::optional<qint64> groupeId;
        std::optional<qint64> parentId;
        QString search;
        QString sortBy;
        QString sortDirection;
        bool skipPush = false;
    };
    QCoro::Task<QVariantMap> getInscriptions(ListQuery query);
    QCoro::Task<QVariantMap> getInscriptionsFromLocal(ListQuery query);
    QCoro::Task<QVariantMap> getInscription(QString uuid);
    QCoro::Task<QVariantMap> getFormData();
    QCoro::Task<QVariantMap> buildFormDataFromLocalCaches();
    std::optional<QVariantMap> readFormDataCache() const;
    QString formDataCacheKey() const;
    QCoro::Task<QVariantMap> getClassesByCycle(QString cycle);
    QCoro::Task<QVariantMap> searchParentByPhone(QString telephone);
    QCoro::Task<QVariantMap> searchParentElevesByPhone(QString telephone);
    QCoro::Task<QVariantMap> fetchNextNumeroRecu(QStringList exclude);
    QCoro::Task<QVariantMap> fetchNextMatricule(QStringList exclude);
    QString offlineProvisionalNumeroRecu(const QStringList &exclude) const;
    QString offlineProvisionalMatricule(const QStringList &exclude) const;
    static QVariantList defaultMois();
    static QVariantList filtrerClassesAutorisees(const QVariantList &classes, const std::optional<QList<qint64>> &allowed);

    // ---- Statistics and cards ----

    QCoro::Task<QVariantMap> getEffectifParClasse();
    QCoro::Task<QVariantMap> getDashboardHomeStats();
    QCoro::Task<QVariantMap> downloadCartesScolairesPlanchePdf(QList<qint64> eleveIds);
    QCoro::Task<QVariantMap> downloadCarteScolaire(qint64 inscriptionId);
    QCoro::Task<QVariantMap> downloadCarteRetrait(qint64 inscriptionId);
    static QString messageFromCarteErrorBytes(const QByteArray &bytes);

Q_SIGNALS:
    void pendingSyncCountChanged(qint64 count);

private:
    void setupOnlineListener();
    QCoro::Task<QVariantMap> postSaveInscriptionOnline(QList<MultipartPart> parts);
    QCoro::Task<QVariantMap> postSaveMultipleOnline(QVariantMap payload);
    // Settles a queue row by the push's answer; returns the outcome.
    QCoro::Task<int> settlePush(qint64 localId, const QVariantMap &payload, const QString &kind,
                                const QVariantMap &answer, bool wasInFlight);
    QList<qint64> provisionalIdsOf(qint64 localId, const QVariantMap &payload, const QString &kind) const;
    QCoro::Task<QVariantMap> localEffectif();
    QCoro::Task<QVariantMap> downloadCartePng(QString path, QString label);
    QCoro::Task<QVariantMap> withdrawLocalOnly(qint64 id, const std::optional<QVariantMap> &row);
    std::unique_ptr<QSettings> preferences() const;
    QString nowText() const;

    AppDatabase &m_database;
    Options m_options;
    bool m_initialized = false;
    std::unique_ptr<PendingInscriptionDao> m_pending;
    std::unique_ptr<InscriptionDao> m_inscriptions;
    std::unique_ptr<ClasseDao> m_classes;
    std::unique_ptr<GroupeDao> m_groupes;
    std::unique_ptr<UserDao> m_users;
    std::unique_ptr<ParametreFraisScolariteDao> m_fraisScolarite;
    std::unique_ptr<ParametrePaiementDao> m_paiements;
    std::unique_ptr<AnneeDao> m_annees;
    std::unique_ptr<SchoolDao> m_schools;
    QMetaObject::Connection m_onlineSubscription;
    bool m_syncInProgress = false;
    QSet<qint64> m_inFlightLocalIds;
    bool m_deleteSyncInProgress = false;
    qint64 m_pendingSyncCount = 0;
};

} // namespace app
