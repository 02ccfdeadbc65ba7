#pragma once

#include "app/data/models/historique_journaux_comptable.h"
#include "app/data/models/historique_journaux_stats.h"
#include "app/services/rest/rest_service_base.h"
#include "app/services/sync/cache_sync_config.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace app {

class AppDatabase;
class HistoriqueJournauxComptableDao;
class SyncRestClient;

// The accounting journal ("/historiques-journaux-comptables"), read only:
// pages of movements with their filters from the back end, each movement
// kept in the local table; when the back end cannot answer (or refuses),
// the same page, totals and trend buckets from that table. The exports are
// the back end's documents, handed back as bytes (nothing is written here).
// Registered on first need.
class HistoriqueJournauxComptableApiService : public RestServiceBase
{
    Q_OBJECT
public:
    static inline const QString kResource = QStringLiteral("/historiques-journaux-comptables");
    static inline const QString kTable = QStringLiteral("historiques_journaux_comptables");
    static inline const QString kStep = QStringLiteral("syncHistoriquesJournauxComptables");

    explicit HistoriqueJournauxComptableApiService(RestContext context = RestContext::fromRegistry(),
                                                   AppDatabase *database = nullptr, QObject *parent = nullptr);
    ~HistoriqueJournauxComptableApiService() override;

    QCoro::Task<HistoriqueJournauxComptableApiService *> onInit();
    static HistoriqueJournauxComptableApiService &ensureRegistered();

    AppDatabase &database() const { return m_database; }
    const HistoriqueJournauxComptableDao &dao() const { return *m_dao; }

    // The filters of the journal; empty texts are no filter. Dates as
    // "yyyy-MM-dd".
    struct Filters
    {
        std::optional<qint64> compteJournalierId;
        QString typeOperation;
        QString search;
        QString dateDebut;
        QString dateFin;
    };
    struct Result
    {
        QList<HistoriqueJournauxComptable> items;
        int currentPage = 1;
        int lastPage = 1;
        int perPage = 50;
        qint64 total = 0;
        // The back end's "from" and "to"; none on the local road.
        std::optional<qint64> from;
        std::optional<qint64> to;
        HistoriqueJournauxStats stats;
        // Read from the local table.
        bool fromCache = false;
    };
    // The back end's page (its totals and trends as it sends them), else the
    // local one. Only a failure of the local table escapes.
    QCoro::Task<Result> getHistoriques(int page, int perPage, Filters filters);
    // The local road alone.
    QCoro::Task<Result> localHistoriques(int page, int perPage, Filters filters);

    struct Download
    {
        bool success = false;
        QByteArray data;
        QString message;
    };
    // Online only ("Connexion requise pour exporter PDF" otherwise); a
    // refusal gives the back end's message, never a document.
    QCoro::Task<Download> downloadPdfExport(Filters filters);
    QCoro::Task<Download> downloadExcelExport(Filters filters);

    // The query of the filters, in the back end's names and order.
    static QUrlQuery filterQuery(const Filters &filters);

    // The synchronisation entry point: the first page of 100, kept under
    // the run's establishment (the client's fence).
    CacheSyncConfig syncConfig(const SyncRestClient &client) const;

    // The day the local trends end on (tests fix it).
    void setToday(std::function<QDate()> today) { m_today = std::move(today); }

private:
    QCoro::Task<Download> download(Filters filters, QString resource, QString fallback);

    std::unique_ptr<HistoriqueJournauxComptableDao> m_dao;
    AppDatabase &m_database;
    std::function<QDate()> m_today;
    bool m_initialized = false;
};

} // namespace app
