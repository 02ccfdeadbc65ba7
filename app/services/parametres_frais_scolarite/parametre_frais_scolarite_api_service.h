#pragma once

#include "app/data/models/parametre_frais_scolarite.h"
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
class ClasseDao;
class ParametreFraisScolariteDao;

// The tuition fee of each class and school year ("/parametres-frais-scolarite"):
// the annual amount, its instalments and three discounts. Reads go to the
// back end (the settings waiting here are sent first, through the step) and,
// when it cannot answer, to the local table with the same query. Writes are
// local-first: the row is stored pending (a setting made offline under a
// temporary id), then sent through the tuition step built on `syncConfig()`,
// so every write on the resource leaves from one place. Texts of the
// outcomes are French, as the screens show them.
class ParametreFraisScolariteApiService : public RestServiceBase
{
    Q_OBJECT
public:
    static inline const QString kResource = QStringLiteral("/parametres-frais-scolarite");
    static inline const QString kTable = QStringLiteral("parametre_frais_scolarite");
    static inline const QString kStep = QStringLiteral("syncParametresFraisScolarite");

    explicit ParametreFraisScolariteApiService(RestContext context = RestContext::fromRegistry(),
                                               AppDatabase *database = nullptr, QObject *parent = nullptr);
    ~ParametreFraisScolariteApiService() override;

    // Later calls do nothing.
    QCoro::Task<ParametreFraisScolariteApiService *> onInit();
    // The registered service, made and registered (permanent) when missing.
    static ParametreFraisScolariteApiService &ensureRegistered();

    const ParametreFraisScolariteDao &dao() const { return *m_dao; }
    AppDatabase &database() const { return m_database; }

    struct ListQuery
    {
        int page = 1;
        int pageSize = 30;
        QString search; // in the amount or the class name
        std::optional<qint64> anneeId;
        std::optional<qint64> classeId;
        // None: the session's establishment.
        std::optional<qint64> instanceId;
        // "montant", "classe"; anything else sorts by creation date.
        QString sortField;
        bool descending = true;
        // False: the settings waiting here are sent before the page is asked.
        bool skipPendingSync = false;
    };
    // The back end's page. Stored under the conflict rule; the year's synced
    // rows are replaced only by a complete, unfiltered list of that year.
    QCoro::Task<RestResult<Page<ParametreFraisScolarite>>> page(ListQuery query);
    // The same page from the local table; without an establishment, empty.
    QCoro::Task<Page<ParametreFraisScolarite>> localPage(ListQuery query);
    // The back end's page when it answers, else the local one.
    QCoro::Task<Page<ParametreFraisScolarite>> getParametresFraisScolarite(ListQuery query);

    // What a write gives. The instalments, when given and summing to at
    // least 1, make the annual amount; discounts are whole francs as text.
    struct Values
    {
        std::optional<qint64> classeId;
        QString montant;
        std::optional<qint64> anneeId;
        // None: the stored list stays (an update); an empty list clears it.
        std::optional<QList<qint64>> montantsTranches;
        std::optional<QString> remiseAnnuelle;
        std::optional<QString> remiseFamille;
        std::optional<QString> remiseNormale;
        // None: the session's establishment.
        std::optional<qint64> instanceId;
    };
    // Saved, kept locally, or refused (kept on the row as an error, not sent
    // again until edited). A setting the back end holds already for the
    // class and year is taken over and given these amounts.
    QCoro::Task<WriteResult<ParametreFraisScolarite>> createParametreFraisScolarite(Values values);
    // A deleted setting is live again.
    QCoro::Task<WriteResult<ParametreFraisScolarite>> updateParametreFraisScolarite(qint64 id, Values values);
    // A setting never sent is removed here only. Refused: live again.
    QCoro::Task<WriteOutcome> deleteParametreFraisScolarite(qint64 id);

    // Sends what waits, through the step, after any run going on.
    QCoro::Task<void> syncPendingLocalParametresFrais();

    // The synchronisation entry point: push (a new setting only once its
    // class is known to the back end), then the paged pull. An update
    // answered 404 becomes a creation; a creation answered 422 "existe
    // déjà" adopts the back end's setting of the class and year and sends
    // the local amounts to it. `runInstance`: the run's establishment, for
    // a row stored without one.
    TableSyncConfig syncConfig(std::function<std::optional<qint64>()> runInstance = {}) const;

    // The amounts as written: spaces out of the annual amount, which is
    // the instalments' sum when there are any.
    static QString annualAmount(const QString &montant, const QList<qint64> &tranches);
    // A discount as written: spaces out, "0" when empty.
    static QString discountText(const std::optional<QString> &value);

private:
    QCoro::Task<WriteResult<ParametreFraisScolarite>> pushStored(qint64 id);

    std::unique_ptr<ParametreFraisScolariteDao> m_dao;
    std::unique_ptr<ClasseDao> m_classeDao;
    AppDatabase &m_database;
    bool m_initialized = false;
};

} // namespace app
