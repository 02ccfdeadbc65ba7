#pragma once

#include "app/data/models/compte_journalier.h"
#include "app/services/comptes_journaliers/compte_journalier_statistics.h"
#include "app/services/rest/rest_service_base.h"
#include "app/services/sync/table_sync_config.h"
#include "app/utils/page.h"
#include "app/utils/write_outcome.h"

#include <QCoroTask>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace app {

class AppDatabase;
class CompteJournalierDao;
class TypeCompteJournalierDao;

// The establishment's daily accounts ("/comptes-journaliers"): the cash
// desks, bank accounts and wallets that receive its payments, and the
// payment means the payment forms offer (`getAll`, then
// `mapComptesJournaliersFromApiList`). Reads ask the back end and store what
// it lists; on the first page the accounts written here and not yet on the
// back end (or refused by it) come first. When the back end cannot answer,
// the local table gives the same page. Writes are local-first and go out
// through the accounts' step (`syncConfig()`); an account naming a type that
// still has its temporary id waits for it. Registered on first need.
class CompteJournalierApiService : public RestServiceBase
{
    Q_OBJECT
public:
    static inline const QString kResource = QStringLiteral("/comptes-journaliers");
    static inline const QString kTable = QStringLiteral("comptes_journaliers");
    static inline const QString kStep = QStringLiteral("syncComptesJournaliers");
    static inline const QString kPermissionResource = QStringLiteral("compte_journalier");

    explicit CompteJournalierApiService(RestContext context = RestContext::fromRegistry(),
                                        AppDatabase *database = nullptr, QObject *parent = nullptr);
    ~CompteJournalierApiService() override;

    QCoro::Task<CompteJournalierApiService *> onInit();
    // The registered service, made and registered (permanent) when missing.
    static CompteJournalierApiService &ensureRegistered();

    const CompteJournalierDao &dao() const { return *m_dao; }
    AppDatabase &database() const { return m_database; }

    struct ListQuery
    {
        int page = 1;
        int pageSize = 30;
        QString search; // name or number (and, offline, the type's name)
        QString sortField;
        bool descending = false;
    };
    // The back end's page, each account stored under the conflict rule; the
    // local work missing from it heads page 1 only.
    QCoro::Task<RestResult<Page<CompteJournalier>>> page(ListQuery query);
    // The same page from the local table, by name.
    QCoro::Task<Page<CompteJournalier>> localPage(ListQuery query);

    // The payment forms' read: always `success` true, `data` the accounts'
    // maps (the back end's objects, or local rows), `current_page`,
    // `last_page`, `per_page`, `total`.
    QCoro::Task<QVariantMap> getAll(int page, int perPage, QString search = {});

    // The figures of every account of the establishment stored here.
    QCoro::Task<CompteJournalierStatistics> statistics();

    // `payload` in the map form (`nom_compte`, `numero_compte`,
    // `montant_solde`, `type_compte_journalier_id`, `methode_paiement`,
    // `api_externes` or `api_externe_ids` with `default_api_externe_id`,
    // `annee_id`). Saved, kept locally (temporary id), refused (kept as an
    // error) or needs sign-in.
    QCoro::Task<WriteResult<CompteJournalier>> create(QVariantMap payload,
                                                      std::optional<qint64> reuseLocalId = std::nullopt);
    // What the payload lacks is kept from the stored account.
    QCoro::Task<WriteResult<CompteJournalier>> update(qint64 id, QVariantMap payload);
    // Soft delete, then the deletion is sent; never sent: removed here only;
    // a 404 leaves it deleted and synced.
    QCoro::Task<WriteOutcome> remove(qint64 id);

    // The account to store from a payload, over the stored one when there
    // is one.
    static CompteJournalier fromPayload(const QVariantMap &payload, const QString &id, std::optional<qint64> instanceId,
                                        const std::optional<CompteJournalier> &existing);
    // The body of a POST or PUT.
    static QJsonObject postBody(const CompteJournalier &compte);

    // The synchronisation entry point: deletions, changes, then the whole
    // list in pages of 100, reconciled.
    TableSyncConfig syncConfig() const;

private:
    QCoro::Task<std::optional<QString>> typeNom(std::optional<qint64> typeId) const;

    std::unique_ptr<CompteJournalierDao> m_dao;
    std::unique_ptr<TypeCompteJournalierDao> m_typeDao;
    AppDatabase &m_database;
    bool m_initialized = false;
};

} // namespace app
