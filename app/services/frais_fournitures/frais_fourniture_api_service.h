#pragma once

#include "app/data/models/frais_fourniture.h"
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
class FraisFournitureDao;

// The supplies fees of a school year ("/frais-fournitures") and the
// establishment's switch that turns them on or off. Reads go to the back
// end and refresh the local table, else the local table answers; writes are
// local-first and go out through the supplies step built on `syncConfig()`.
// The switch lives on the back end only: read and changed online only.
class FraisFournitureApiService : public RestServiceBase
{
    Q_OBJECT
public:
    static inline const QString kResource = QStringLiteral("/frais-fournitures");
    static inline const QString kModuleSetting = QStringLiteral("/frais-fournitures/module-setting");
    static inline const QString kTable = QStringLiteral("frais_fournitures");
    static inline const QString kStep = QStringLiteral("syncFraisFournitures");

    explicit FraisFournitureApiService(RestContext context = RestContext::fromRegistry(), AppDatabase *database = nullptr,
                                       QObject *parent = nullptr);
    ~FraisFournitureApiService() override;

    QCoro::Task<FraisFournitureApiService *> onInit();
    // Registered on first need (no start-up row).
    static FraisFournitureApiService &ensureRegistered();

    const FraisFournitureDao &dao() const { return *m_dao; }
    AppDatabase &database() const { return m_database; }

    struct ListQuery
    {
        int page = 1;
        int pageSize = 50;
        QString search;
        std::optional<qint64> anneeId;
        std::optional<bool> statut;
    };
    // The back end's page (scoped by the token), stored under the conflict
    // rule; each fee carries its local sync status. The list's switch value
    // is kept in `lastModuleFlag`.
    QCoro::Task<RestResult<Page<FraisFourniture>>> page(ListQuery query);
    QCoro::Task<Page<FraisFourniture>> localPage(ListQuery query);
    // The switch the last list answer gave; none before one.
    std::optional<bool> lastModuleFlag() const { return m_lastModuleFlag; }

    struct Values
    {
        QString nom;
        double montant = 0;
        bool statut = true;
        std::optional<qint64> anneeId;
        std::optional<QString> anneeLabel;
        std::optional<qint64> instanceId;
    };
    QCoro::Task<WriteResult<FraisFourniture>> create(Values values);
    QCoro::Task<WriteResult<FraisFourniture>> update(qint64 id, Values values);
    QCoro::Task<WriteOutcome> remove(qint64 id);

    // The switch as the back end holds it; offline a failure with "Hors
    // ligne" and `fromCache`.
    QCoro::Task<RestResult<bool>> getModuleSetting();
    // The switch after a change, with what to tell.
    struct ModuleSwitch
    {
        bool enabled = false;
        QString message;
    };
    // Online only; nothing is stored here.
    QCoro::Task<RestResult<ModuleSwitch>> updateModuleSetting(bool enabled);

    TableSyncConfig syncConfig(std::function<std::optional<qint64>()> runInstance = {}) const;

private:
    QCoro::Task<WriteResult<FraisFourniture>> pushStored(qint64 id);

    std::unique_ptr<FraisFournitureDao> m_dao;
    AppDatabase &m_database;
    bool m_initialized = false;
    std::optional<bool> m_lastModuleFlag;
};

} // namespace app
