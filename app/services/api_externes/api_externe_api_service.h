#pragma once

#include "app/data/models/api_externe.h"
#include "app/services/api_externes/api_test_result.h"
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
class ApiExterneDao;

// The establishment's external API accounts ("/api-externes"; the payment
// provider's among them, of type "Paiement"). Reads ask the back end and
// store what it lists; the accounts written here and not yet on the back
// end (or refused by it) head the first page; without the back end, the
// local table gives the same page. Writes are local-first: the row is
// stored pending (a new account under a temporary id and an "api-ext-"
// uuid), then sent through the accounts' step, built on `syncConfig()`, so
// every request on the resource leaves from one place.
//
// Credentials: a token or secret key is stored only protected and only
// while it waits to be sent; the back end keeps them, and no record this
// service hands out carries one (only `hasToken`/`hasSecretKey`). A change
// sends them only when they were typed anew. Nothing here throws: every
// failure is a result. Registered on first need (`ensureRegistered`).
class ApiExterneApiService : public RestServiceBase
{
    Q_OBJECT
public:
    static inline const QString kResource = QStringLiteral("/api-externes");
    static inline const QString kTable = QStringLiteral("api_externes");
    static inline const QString kStep = QStringLiteral("syncApiExternes");
    static inline const QString kPaymentType = QStringLiteral("Paiement");

    explicit ApiExterneApiService(RestContext context = RestContext::fromRegistry(), AppDatabase *database = nullptr,
                                  QObject *parent = nullptr);
    ~ApiExterneApiService() override;

    // Later calls do nothing.
    QCoro::Task<ApiExterneApiService *> onInit();
    // The registered service, made and registered (permanent) when missing.
    static ApiExterneApiService &ensureRegistered();

    const ApiExterneDao &dao() const { return *m_dao; }
    AppDatabase &database() const { return m_database; }

    struct ListQuery
    {
        int page = 1;
        int pageSize = 30;
        QString search; // in the name or the URL, any case
        QString sortField;
        bool descending = false;
    };
    // The back end's page (newest first), each account stored under the
    // conflict rule; on the first page the local work missing from it
    // comes first. An answer whose data is no list is a failure.
    QCoro::Task<RestResult<Page<ApiExterne>>> page(ListQuery query);
    // The same page from the local table, by name.
    QCoro::Task<Page<ApiExterne>> localPage(ListQuery query);
    // The back end's page when it answers, else the local one.
    QCoro::Task<Page<ApiExterne>> getAll(ListQuery query);

    // One account: the local row while it waits to be sent (or offline, or
    // when the back end cannot answer), else the back end's, stored.
    QCoro::Task<RestResult<ApiExterne>> getById(qint64 id);
    // The payment accounts (type exactly "Paiement"): the back end's list
    // online, the local rows offline.
    QCoro::Task<RestResult<QList<ApiExterne>>> getByType();

    // What a form gives. `token` and `secretKey` are given only when typed
    // anew: absent (or blank), the stored ones are kept and not sent.
    struct Fields
    {
        QString nom;
        QString url;
        std::optional<QString> type;
        std::optional<QString> method;
        std::optional<QString> portApi;
        std::optional<QString> timeout;
        std::optional<QString> token;
        std::optional<QString> secretKey;
    };
    // Saved: under the back end's id. Kept locally: under a temporary id
    // (or `reuseLocalId`). Refused: kept as an error, not sent again until
    // edited. Without an establishment nothing is written.
    QCoro::Task<WriteResult<ApiExterne>> create(Fields fields, std::optional<qint64> reuseLocalId = std::nullopt);
    // A deleted account is live again; one never sent goes out as a
    // creation.
    QCoro::Task<WriteResult<ApiExterne>> update(qint64 id, Fields fields);
    // Soft delete, then the deletion is sent; an account that never reached
    // the back end is removed here only; one the back end no longer has
    // (404, 410) is deleted and synced; a refusal brings it back, marked.
    QCoro::Task<WriteOutcome> remove(qint64 id);

    // The back end tests the account's connection; online only, and only
    // for an account it knows (a positive id).
    QCoro::Task<ApiTestResult> testConnection(qint64 id);

    // The synchronisation entry point: deletions, changes, then the whole
    // list in pages of 100, newest first, reconciled.
    TableSyncConfig syncConfig() const;

    // The record as it may leave this service: no credentials, only
    // whether there are some.
    static ApiExterne withoutSecrets(ApiExterne record);

private:
    QCoro::Task<std::optional<ApiExterne>> storedRecord(qint64 id) const;
    QCoro::Task<WriteResult<ApiExterne>> pushed(qint64 id, bool tokenTyped, bool secretTyped);

    std::unique_ptr<ApiExterneDao> m_dao;
    AppDatabase &m_database;
    bool m_initialized = false;
};

} // namespace app
