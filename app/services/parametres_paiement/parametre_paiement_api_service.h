#pragma once

#include "app/data/models/parametre_paiement.h"
#include "app/services/rest/rest_service_base.h"
#include "app/services/sync/table_sync_config.h"
#include "app/utils/page.h"
#include "app/utils/write_outcome.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace app {

class AppDatabase;
class ParametrePaiementDao;

// The named payment parameters ("/parametres-paiement"): amounts of a
// school year for one class or every class; "frais_inscription" and
// "frais_reinscription" are the registration and re-registration fees.
// Reads go to the back end and, when it cannot be reached or fails with a
// server error, to the local table with the same query (a refusal is a
// refusal). Writes are local-first and go out through the payment
// parameters step built on `syncConfig()`. The two fee reads are online
// only.
class ParametrePaiementApiService : public RestServiceBase
{
    Q_OBJECT
public:
    static inline const QString kResource = QStringLiteral("/parametres-paiement");
    static inline const QString kTable = QStringLiteral("parametres_paiement");
    static inline const QString kStep = QStringLiteral("syncParametresPaiement");
    static inline const QString kFraisInscription = QStringLiteral("frais_inscription");
    static inline const QString kFraisReinscription = QStringLiteral("frais_reinscription");

    explicit ParametrePaiementApiService(RestContext context = RestContext::fromRegistry(),
                                         AppDatabase *database = nullptr, QObject *parent = nullptr);
    ~ParametrePaiementApiService() override;

    QCoro::Task<ParametrePaiementApiService *> onInit();
    static ParametrePaiementApiService &ensureRegistered();

    const ParametrePaiementDao &dao() const { return *m_dao; }
    AppDatabase &database() const { return m_database; }

    struct ListQuery
    {
        int page = 1;
        int pageSize = 20;
        QString search; // in the name or the description
        QString nom;    // the exact name
        std::optional<qint64> anneeId;
        std::optional<qint64> instanceId;
    };
    // The back end's page, stored under the conflict rule; the year's synced
    // rows are replaced only by a complete, unfiltered list of that year. A
    // 429 says how long to wait.
    QCoro::Task<RestResult<Page<ParametrePaiement>>> page(ListQuery query);
    QCoro::Task<Page<ParametrePaiement>> localPage(ListQuery query);
    // The back end's page; its server errors and absence give the local
    // page, its refusals stay failures.
    QCoro::Task<RestResult<Page<ParametrePaiement>>> getParametresPaiement(ListQuery query);

    struct Values
    {
        QString nom;
        double montant = 0;
        std::optional<QString> description;
        std::optional<qint64> anneeId;
        // None: for every class.
        std::optional<qint64> classeId;
        std::optional<QString> classeNom;
        std::optional<qint64> instanceId;
    };
    QCoro::Task<WriteResult<ParametrePaiement>> createParametrePaiement(Values values);
    // `setClasseId`: the class given (none: every class) replaces the row's.
    QCoro::Task<WriteResult<ParametrePaiement>> updateParametrePaiement(qint64 id, Values values,
                                                                        bool setClasseId = false);
    QCoro::Task<WriteOutcome> deleteParametrePaiement(qint64 id);

    // The fee of the year as the back end has it (online only): `data` the
    // parameter or none, `montant` beside it; a failure's `message`.
    QCoro::Task<QVariantMap> getFraisInscription(std::optional<qint64> anneeId, std::optional<qint64> instanceId);
    QCoro::Task<QVariantMap> getFraisReinscription(std::optional<qint64> anneeId, std::optional<qint64> instanceId);

    // Push (deletions, then changes with their class), then the paged pull.
    TableSyncConfig syncConfig(std::function<std::optional<qint64>()> runInstance = {}) const;

private:
    QCoro::Task<QVariantMap> feeRead(QString path, QString action, QString fallback, std::optional<qint64> anneeId,
                                     std::optional<qint64> instanceId);
    QCoro::Task<WriteResult<ParametrePaiement>> pushStored(qint64 id);

    std::unique_ptr<ParametrePaiementDao> m_dao;
    AppDatabase &m_database;
    bool m_initialized = false;
};

} // namespace app
