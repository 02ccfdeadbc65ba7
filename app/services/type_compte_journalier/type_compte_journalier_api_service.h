#pragma once

#include "app/data/models/type_compte_journalier.h"
#include "app/services/rest/rest_service_base.h"
#include "app/services/sync/table_sync_config.h"
#include "app/utils/page.h"
#include "app/utils/write_outcome.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace app {

class AppDatabase;
class TypeCompteJournalierDao;

// The daily-account types of the establishment ("/types-compte-journalier").
// Reads ask the back end and store what it lists; the types written here
// and not yet on the back end (or refused by it) head the first page. When
// the back end cannot answer, the local table gives the same page. Writes
// are local-first: the row is stored pending (a new type under a temporary
// id), then sent through the types' step, built on `syncConfig()`, so every
// request on the resource leaves from one place. A creation's server id
// reaches the accounts naming the type in the same transaction (schema
// references). Registered on first need (`ensureRegistered`).
class TypeCompteJournalierApiService : public RestServiceBase
{
    Q_OBJECT
public:
    static inline const QString kResource = QStringLiteral("/types-compte-journalier");
    static inline const QString kTable = QStringLiteral("types_compte_journalier");
    static inline const QString kStep = QStringLiteral("syncTypeComptesJournalier");
    static inline const QString kPermissionResource = QStringLiteral("type_compte_journalier");

    explicit TypeCompteJournalierApiService(RestContext context = RestContext::fromRegistry(),
                                            AppDatabase *database = nullptr, QObject *parent = nullptr);
    ~TypeCompteJournalierApiService() override;

    // Later calls do nothing.
    QCoro::Task<TypeCompteJournalierApiService *> onInit();
    // The registered service, made and registered (permanent) when missing.
    static TypeCompteJournalierApiService &ensureRegistered();

    const TypeCompteJournalierDao &dao() const { return *m_dao; }
    AppDatabase &database() const { return m_database; }

    struct ListQuery
    {
        int page = 1;
        int pageSize = 30;
        QString search; // in the name or the description, any case
        QString sortField;
        bool descending = false;
    };
    // The back end's page, each type stored under the conflict rule; on the
    // first page the local work missing from it comes first.
    QCoro::Task<RestResult<Page<TypeCompteJournalier>>> page(ListQuery query);
    // The same page from the local table, by name.
    QCoro::Task<Page<TypeCompteJournalier>> localPage(ListQuery query);
    // The back end's page when it answers, else the local one.
    QCoro::Task<Page<TypeCompteJournalier>> getAll(ListQuery query);

    // Saved: under the back end's id. Kept locally: under a temporary id
    // (or `reuseLocalId`). Refused: kept as an error, not sent again until
    // edited. Without an establishment nothing is written.
    QCoro::Task<WriteResult<TypeCompteJournalier>> create(QString nom, QString description,
                                                          std::optional<qint64> reuseLocalId = std::nullopt);
    // An absent description keeps the stored one; a deleted type is live
    // again.
    QCoro::Task<WriteResult<TypeCompteJournalier>> update(qint64 id, QString nom, std::optional<QString> description);
    // Soft delete, then the deletion is sent; a type that never reached the
    // back end is removed here only; one the back end no longer has (404)
    // is deleted and synced.
    QCoro::Task<WriteOutcome> remove(qint64 id);

    // The synchronisation entry point: deletions, changes (a type naming
    // accounts gives them its server id), then the whole list in pages of
    // 100, reconciled.
    TableSyncConfig syncConfig() const;

private:
    std::unique_ptr<TypeCompteJournalierDao> m_dao;
    AppDatabase &m_database;
    bool m_initialized = false;
};

} // namespace app
