/*
 * Sends the payment parameters waiting on this device to the back end, then copies the server's
 * pages into the local store. syncParametresPaiement runs both halves in that order, so local
 * changes get their chance to leave before server rows are written. Each half logs and absorbs its
 * own failures, and so does each row inside a half, so one bad row does not hold up the others.
 * Requests, the list of waiting rows and refusals go through the shared exchange, while the DAO
 * stores what the server answered.
 */
#include "app/services/sync/parametre_paiement_sync_step.h"
#include "app/services/sync/sync_log_texts.h"

#include "app/database/daos/parametre_paiement_dao.h"
#include "app/services/rest/rest_service_base.h"
#include "app/services/sync/sync_service.h"
#include "app/data/instance_scope.h"

#include <stdexcept>

namespace app {

namespace {

const QString kParametrePaiementResource = QStringLiteral("/parametres-paiement");
constexpr int kParametrePaiementPageSize = 50;

// An absent value becomes an explicit JSON null, so the key stays in the body of a create instead
// of being dropped.
QJsonValue jsonOrNull(const std::optional<qint64> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue jsonOrNull(const std::optional<QString> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// Turns the exception of a malformed record into nullopt. The push calls this once the back end
// has already saved the row, so an unreadable echo must not be taken for a failed push.
std::optional<ParametrePaiement> parseParametrePaiementFromApi(const QVariantMap &map)
{
    try {
        return ParametrePaiement::fromMap(map);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

} // namespace

ParametrePaiementSyncStep::ParametrePaiementSyncStep(SyncService &service, SyncRestClient &client,
                                                     const ParametrePaiementDao &dao)
    : m_service(service)
    , m_dao(dao)
    , m_exchange(service, client, dao.table(), QStringLiteral("parametres_paiement"),
                 QStringLiteral("la synchronisation des paramètres de paiement"))
{
}

QCoro::Task<void> ParametrePaiementSyncStep::syncParametresPaiement()
{
    try {
        // This step covers the run's progress from 50 to 85. The 85 is reached even when the push
        // or the pull failed, as both catch their own errors.
        m_service.setProgress(50);
        m_service.setStatus(QStringLiteral("syncing_parametres_paiement"));
        SyncExchange::log(SyncLogTexts::line(SyncLogEvent::Start, QStringLiteral("parametres_paiement")));
        m_service.setStatus(QStringLiteral("pushing_parametres_paiement"));
        co_await pushLocalParametresPaiement();
        m_service.setStatus(QStringLiteral("pulling_parametres_paiement"));
        co_await pullServerParametresPaiement();
        m_service.setProgress(85);
        SyncExchange::log(SyncLogTexts::line(SyncLogEvent::End, QStringLiteral("parametres_paiement")));
    } catch (const std::exception &e) {
        SyncExchange::log(SyncLogTexts::line(SyncLogEvent::Failed, QStringLiteral("parametres_paiement")).arg(SyncExchange::errorText(e)));
        // Passed on after logging, so the caller still learns of the failure.
        throw;
    }
}

QCoro::Task<void> ParametrePaiementSyncStep::pushLocalParametresPaiement()
{
    try {
        // True lists the deletions, false the changes. The changes are read only after the last
        // deletion was handled, so they reflect what the deletions left in the table.
        const QList<QVariantMap> deletions = co_await m_exchange.pendingRows(true);
        SyncExchange::log(SyncLogTexts::line(SyncLogEvent::DeletionsToSend, QStringLiteral("parametres_paiement")).arg(deletions.size()));
        for (const QVariantMap &row : std::as_const(deletions))
            co_await pushDeletion(row);

        const QList<QVariantMap> changes = co_await m_exchange.pendingRows(false);
        SyncExchange::log(SyncLogTexts::line(SyncLogEvent::ChangesToSend, QStringLiteral("parametres_paiement")).arg(changes.size()));
        for (const QVariantMap &row : std::as_const(changes))
            co_await pushChange(row);
    } catch (const std::exception &e) {
        // Failing to list the rows ends the push only; the pull that follows still runs.
        SyncExchange::log(SyncLogTexts::line(SyncLogEvent::PushFailed, QStringLiteral("parametres_paiement")).arg(SyncExchange::errorText(e)));
    }
}

// The row is taken by value, so the coroutine owns its copy across suspensions. An error stays
// with this row and the loop goes on to the next deletion.
QCoro::Task<void> ParametrePaiementSyncStep::pushDeletion(QVariantMap row)
{
    try {
        co_await m_exchange.pushDeletion(kParametrePaiementResource, row, row.value(QStringLiteral("nom")).toString());
    } catch (const std::exception &e) {
        SyncExchange::log(QStringLiteral("❌ SyncService: Erreur delete param paiement - ") + SyncExchange::errorText(e));
    }
}

QCoro::Task<void> ParametrePaiementSyncStep::pushChange(QVariantMap row)
{
    const qint64 id = SyncExchange::idOf(row.value(QStringLiteral("id")));
    // Read from the raw row first, so that the handler at the end can still name the parameter
    // when fromRow throws.
    QString nom = row.value(QStringLiteral("nom")).toString();
    try {
        const ParametrePaiement local = ParametrePaiementDao::fromRow(row);
        nom = local.nom;
        // Decides between a PUT on the existing record and a POST that creates one.
        const bool update = co_await m_exchange.isOnServer(id);

        if (update) {
            // The class stays as the back end has it: an update never moves
            // a parameter to another class.
            QJsonObject body{{QStringLiteral("nom"), local.nom}, {QStringLiteral("montant"), local.montant}};
            // An absent description is left out of an update altogether, whereas a create sends it
            // as null.
            if (local.description)
                body.insert(QStringLiteral("description"), *local.description);
            const SyncExchange::Answer answer =
                co_await m_exchange.send("PUT", kParametrePaiementResource + QLatin1Char('/') + QString::number(id), body);
            // A saved row is stored or marked, an unanswered one stays pending for a later run,
            // and any other failure is logged, with a refusal recorded against the row as well.
            if (answer.saved()) {
                std::optional<ParametrePaiement> server;
                if (answer.data.toVariant().typeId() == QMetaType::QVariantMap)
                    server = parseParametrePaiementFromApi(answer.data.toVariant().toMap());
                // The server's version replaces the local one when it can be read; otherwise the
                // local content is kept and only its sync mark changes.
                if (server)
                    co_await m_dao.insertOrUpdate(*server, true);
                else
                    co_await m_dao.markAsSynced(id);
                SyncExchange::log(QStringLiteral("✅ SyncService: Paramètre %1 (ID: %2) mis à jour").arg(nom).arg(id));
            } else if (answer.unanswered()) {
                SyncExchange::log(QStringLiteral("⏳ SyncService: Paramètre %1 reste pending (update)").arg(nom));
            } else {
                SyncExchange::log(QStringLiteral("⚠️ SyncService: Échec update param %1 - %2").arg(nom, answer.message()));
                if (answer.refused())
                    co_await m_exchange.refuse(id, nom, answer);
            }
            co_return;
        }

        // The row's own establishment comes first, then that of the run. The value is only a
        // condition for sending: it is not part of the body below.
        const auto instanceId = local.instanceId ? local.instanceId : m_exchange.runFence().instanceId();
        if (!instanceId) {
            SyncExchange::log(QStringLiteral("⚠️ SyncService: Échec create param %1 - %2")
                              .arg(nom, QStringLiteral("Instance école inconnue — impossible d'enregistrer")));
            // Nothing was sent and the row was not touched, so it is still waiting at the next
            // run.
            co_return;
        }
        const QJsonObject body{{QStringLiteral("nom"), local.nom},
                               {QStringLiteral("montant"), local.montant},
                               {QStringLiteral("annee_id"), jsonOrNull(local.anneeId)},
                               {QStringLiteral("classe_id"), jsonOrNull(local.classeId)},
                               {QStringLiteral("description"), jsonOrNull(local.description)}};
        const SyncExchange::Answer answer = co_await m_exchange.send("POST", kParametrePaiementResource, body);
        if (answer.saved()) {
            const QVariant data = answer.data.toVariant();
            if (data.typeId() == QMetaType::QVariantMap) {
                const auto server = parseParametrePaiementFromApi(data.toMap());
                // The record was created under a local id, so both ids are handed over for the row
                // to continue under the server's one.
                if (server && server->id)
                    co_await m_exchange.adoptRecord(id, *server->id, m_dao, *server);
            } else if (id != 0) {
                // Saved, but the answer carried no record: the row keeps its local id and is only
                // marked. Id 0 is passed over.
                co_await m_dao.markAsSynced(id);
            }
            SyncExchange::log(QStringLiteral("✅ SyncService: Paramètre %1 poussé (local=%2)").arg(nom).arg(id));
        } else if (answer.unanswered()) {
            SyncExchange::log(QStringLiteral("⏳ SyncService: Paramètre %1 reste pending").arg(nom));
        } else {
            SyncExchange::log(QStringLiteral("⚠️ SyncService: Échec create param %1 - %2").arg(nom, answer.message()));
            if (answer.refused())
                co_await m_exchange.refuse(id, nom, answer);
        }
    } catch (const std::exception &e) {
        SyncExchange::log(QStringLiteral("❌ SyncService: Erreur sync paramètre %1 - %2").arg(nom, SyncExchange::errorText(e)));
    }
}

QCoro::Task<void> ParametrePaiementSyncStep::pullServerParametresPaiement()
{
    SyncExchange::log(SyncLogTexts::line(SyncLogEvent::PullStart, QStringLiteral("parametres_paiement")));
    // Taken once before the first page, so that every write of this pull is checked against the
    // same run.
    const SyncFence fence = m_exchange.runFence();
    int count = 0;
    try {
        for (int page = 1;; ++page) {
            const SyncExchange::Answer answer =
                co_await m_exchange.send("GET", kParametrePaiementResource, {}, RestServiceBase::listQuery(page, kParametrePaiementPageSize));
            // A page that was not obtained ends the loop without an exception; the rows stored so
            // far stay and are counted in the closing log line.
            if (!answer.saved())
                break;
            const QVariant data = answer.data.toVariant();
            const QVariant pagination = answer.result.value(QStringLiteral("pagination"));
            // A page of the wrong shape abandons the rest of the pull, since neither its rows nor
            // the next page number can be relied on.
            if (data.typeId() != QMetaType::QVariantList)
                throw std::runtime_error("data n'est pas une liste");
            if (pagination.typeId() != QMetaType::QVariantMap)
                throw std::runtime_error("pagination absente");
            for (const QVariant &item : data.toList()) {
                // A malformed item costs only itself; the remaining items of the page are still
                // stored.
                try {
                    if (item.typeId() != QMetaType::QVariantMap)
                        throw std::runtime_error("élément qui n'est pas un objet");
                    const ParametrePaiement server = ParametrePaiement::fromMap(item.toMap());
                    if (!server.id)
                        continue;
                    const qint64 id = *server.id;
                    const auto existing = co_await m_dao.byId(id);
                    bool twinPending = false;
                    if (existing) {
                        // Only a parameter already stored here can carry local changes, so the
                        // pending list is not read for new ones.
                        const auto pending = co_await m_dao.pending(false, fence.instanceId());
                        for (const ParametrePaiement &p : pending)
                            twinPending = twinPending || p.id == server.id;
                    }
                    if (twinPending) {
                        SyncExchange::log(QStringLiteral("⚠️ SyncService: Modifications locales non synchronisées pour le "
                                                     "paramètre %1 (ID: %2)")
                                          .arg(server.nom)
                                          .arg(id));
                        // Writing the server's version here would overwrite an edit that has not
                        // been sent yet.
                        continue;
                    }
                    // Checked after the look-ups above, because the run may have lost its validity
                    // while they were suspended.
                    fence.ensureValid();
                    co_await m_dao.insertOrUpdate(server, true, true);
                    ++count;
                } catch (const std::exception &e) {
                    SyncExchange::log(QStringLiteral("❌ SyncService: Erreur lors du parsing du paramètre - ") + SyncExchange::errorText(e));
                }
            }
            const QVariantMap pages = pagination.toMap();
            // Goes by the server's own paging figures: with current_page 3 and last_page 3 the
            // loop is meant to stop here.
            if (!PagedRead::hasNext(page, pages.value(QStringLiteral("current_page")).toInt(), pages.value(QStringLiteral("last_page")).toInt()))
                break;
        }
        SyncExchange::log(SyncLogTexts::line(SyncLogEvent::Pulled, QStringLiteral("parametres_paiement")).arg(count));
    } catch (const std::exception &e) {
        SyncExchange::log(SyncLogTexts::line(SyncLogEvent::PullFailed, QStringLiteral("parametres_paiement")).arg(SyncExchange::errorText(e)));
    }
}

} // namespace app
