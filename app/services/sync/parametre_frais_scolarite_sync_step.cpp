/*
 * Exchanges the tuition fee settings with the back end, local changes first and the server's pages
 * after. A changed row is sent as an update when the exchange finds it on the server, and as a
 * creation otherwise. A creation answered as a duplicate looks up the existing setting, takes over
 * its id and updates it with the local amounts. Creations and updates hand back an answer, from
 * which pushChange() decides what to log and whether to record a refusal. An exception on one row
 * is logged and passed over, while one that escapes a phase is thrown on to the caller.
 */
#include "app/services/sync/parametre_frais_scolarite_sync_step.h"
#include "app/services/sync/sync_log_texts.h"

#include "app/data/models/parametre_frais_scolarite.h"
#include "app/database/daos/classe_dao.h"
#include "app/database/daos/dao_values.h"
#include "app/database/daos/parametre_frais_scolarite_dao.h"
#include "app/services/rest/rest_service_base.h"
#include "app/services/sync/sync_service.h"
#include "app/data/instance_scope.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <stdexcept>

namespace app {

namespace {

const QString kFraisScolariteResource = QStringLiteral("/parametres-frais-scolarite");
constexpr int kFraisScolaritePageSize = 30;
// How many settings to ask for when looking for the one a class already has; only the first page
// of that lookup is read.
constexpr int kDuplicateLookupSize = 50;

using Answer = SyncExchange::Answer;

// Takes the grouping spaces out of an amount, no-break spaces included: "150 000" becomes
// "150000".
QString unspaced(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (!c.isSpace())
            out.append(c);
    return out;
}

// A discount is not left empty: no value, an empty text or one made of spaces gives "0", and "5
// 000" gives "5000".
QString discount(const std::optional<QString> &value)
{
    const QString text = unspaced(value.value_or(QString()));
    return text.isEmpty() ? QStringLiteral("0") : text;
}

// The annual amount sent and kept: the sum of the instalments when there
// are any.
QString montantOf(const ParametreFraisScolarite &setting)
{
    // Instalments take precedence over the stored amount: 50000, 30000 and 20000 give "100000"
    // even when montant says "90 000". Without instalments the stored text is used with its spaces
    // removed, so an empty text stays empty.
    if (setting.montantsTranches.isEmpty())
        return unspaced(setting.montant);
    qint64 sum = 0;
    for (qint64 amount : setting.montantsTranches)
        sum += amount;
    return QString::number(sum);
}

QJsonArray tranchesOf(const ParametreFraisScolarite &setting)
{
    QJsonArray array;
    for (qint64 amount : setting.montantsTranches)
        array.append(amount);
    return array;
}

// The local row as the fee service writes it before sending.
QVariantMap normalisedColumns(const ParametreFraisScolarite &setting)
{
    const QJsonArray tranches = tranchesOf(setting);
    // The amounts come from the same helpers as the request body, so what is kept locally matches
    // what is sent. The status goes back to pending so that a row whose request then fails is
    // still found by a later push. A setting without instalments stores null, not "[]".
    return {{QStringLiteral("montant"), montantOf(setting)},
            {QStringLiteral("remise_annuelle"), discount(setting.remiseAnnuelle)},
            {QStringLiteral("remise_famille"), discount(setting.remiseFamille)},
            {QStringLiteral("remise_normale"), discount(setting.remiseNormale)},
            {QStringLiteral("montants_tranches"),
             tranches.isEmpty() ? QVariant() : QVariant(QString::fromUtf8(QJsonDocument(tranches).toJson(QJsonDocument::Compact)))},
            {QStringLiteral("sync_status"), QStringLiteral("pending")}};
}

// The instalments are left out when there are none, so an update does not mention them;
// createSetting() puts the key in either way.
QJsonObject amountsBody(qint64 classeId, const ParametreFraisScolarite &setting)
{
    QJsonObject body{{QStringLiteral("classe_id"), classeId},
                     {QStringLiteral("montant"), montantOf(setting)},
                     {QStringLiteral("remise_annuelle"), discount(setting.remiseAnnuelle)},
                     {QStringLiteral("remise_famille"), discount(setting.remiseFamille)},
                     {QStringLiteral("remise_normale"), discount(setting.remiseNormale)}};
    if (!setting.montantsTranches.isEmpty())
        body.insert(QStringLiteral("montants_tranches"), tranchesOf(setting));
    return body;
}

// Success alone is not enough, because an answer marked as kept locally carries it too. A missing
// key compares unequal to true, so an answer with an empty result map has not succeeded.
bool succeeded(const Answer &answer)
{
    return answer.result.value(QStringLiteral("success")) == QVariant(true) &&
        answer.result.value(QStringLiteral("pendingSync")) != QVariant(true);
}

// Cannot hold together with succeeded(), which rules out the same flag.
bool keptLocally(const Answer &answer)
{
    return answer.result.value(QStringLiteral("pendingSync")) == QVariant(true);
}

// Turns an unsaved answer into a local success that still has to be sent. It works on its own copy
// and leaves the status and the other fields as they were, so the caller can still read them.
Answer markKeptLocally(Answer answer, const QString &message)
{
    answer.result.insert(QStringLiteral("success"), true);
    answer.result.insert(QStringLiteral("pendingSync"), true);
    answer.result.insert(QStringLiteral("message"), message);
    return answer;
}

// Stands in for an answer when no request was made; apart from the result map, the fields keep
// their defaults.
Answer failure(const QString &message)
{
    Answer answer;
    answer.result = {{QStringLiteral("success"), false}, {QStringLiteral("message"), message}};
    return answer;
}

// The status does not settle it, since 422 is also the usual code for invalid data, so the wording
// decides. The server's text and the message are joined and put in lower case, which makes "Existe
// déjà" in either of them enough.
bool isDuplicate(const Answer &answer)
{
    if (answer.status != 422)
        return false;
    const QString text = (answer.serverText + QLatin1Char('\n') + answer.message()).toLower();
    return text.contains(QStringLiteral("existe déjà")) || text.contains(QStringLiteral("existe deja")) ||
        text.contains(QStringLiteral("already exists"));
}

// The callers treat none as a record that can be neither stored nor adopted.
std::optional<qint64> integerId(const ParametreFraisScolarite &setting)
{
    return daovalues::parseId(setting.id);
}

// The back end's setting, or none when the answer holds no readable one.
std::optional<ParametreFraisScolarite> parseSetting(const QVariant &data)
{
    if (data.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    // An exception from a malformed record counts as no setting, so callers only have to test for
    // none.
    try {
        return ParametreFraisScolarite::fromMap(data.toMap());
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// Without a class name the label falls back to the class id: class 12 gives "Frais de scolarité
// classe 12".
QString fraisScolariteLabel(const QVariantMap &row)
{
    const QString nom = row.value(QStringLiteral("classe_nom")).toString().trimmed();
    return QStringLiteral("Frais de scolarité ") +
        (nom.isEmpty() ? QStringLiteral("classe ") + row.value(QStringLiteral("classe_id")).toString() : nom);
}

} // namespace

// The service and both daos are kept as references, and the exchange is built on the fee dao's
// table, so all of them must outlive the step.
ParametreFraisScolariteSyncStep::ParametreFraisScolariteSyncStep(SyncService &service, SyncRestClient &client,
                                                                 const ParametreFraisScolariteDao &dao,
                                                                 const ClasseDao &classeDao)
    : m_service(service)
    , m_dao(dao)
    , m_classeDao(classeDao)
    , m_exchange(service, client, dao.table(), QStringLiteral("parametres_frais_scolarite"),
                 QStringLiteral("la synchronisation des paramètres de frais de scolarité"))
{
}

// The push comes first, so local amounts are sent before the server's pages are read back. An
// exception leaving either phase is logged and thrown on, which means that a push failing as a
// whole leaves no pull in this run.
QCoro::Task<void> ParametreFraisScolariteSyncStep::syncParametresFraisScolarite()
{
    try {
        m_service.setProgress(99);
        m_service.setStatus(QStringLiteral("syncing_parametres_frais_scolarite"));
        SyncExchange::log(SyncLogTexts::line(SyncLogEvent::Start, QStringLiteral("parametres_frais_scolarite")));
        m_service.setStatus(QStringLiteral("pushing_parametres_frais_scolarite"));
        co_await pushLocalParametresFraisScolarite();
        m_service.setStatus(QStringLiteral("pulling_parametres_frais_scolarite"));
        co_await pullServerParametresFraisScolarite();
        SyncExchange::log(SyncLogTexts::line(SyncLogEvent::End, QStringLiteral("parametres_frais_scolarite")));
    } catch (const std::exception &e) {
        SyncExchange::log(
            SyncLogTexts::line(SyncLogEvent::Failed, QStringLiteral("parametres_frais_scolarite")).arg(SyncExchange::errorText(e)));
        throw;
    }
}

QCoro::Task<void> ParametreFraisScolariteSyncStep::pushLocalParametresFraisScolarite()
{
    try {
        // Every row not synced waits, except those the back end refused and
        // nobody edited since (an edit writes the row back as pending).
        const QList<QVariantMap> deletions = co_await m_exchange.pendingRows(true);
        SyncExchange::log(SyncLogTexts::line(SyncLogEvent::DeletionsToSend, QStringLiteral("parametres_frais_scolarite"))
                          .arg(deletions.size()));
        for (const QVariantMap &row : std::as_const(deletions))
            co_await pushDeletion(row);

        // Read only once the deletions are done, so the list shows the table as they left it.
        // pushChange() catches its own exceptions, so one bad row does not end the loop.
        const QList<QVariantMap> changes = co_await m_exchange.pendingRows(false);
        SyncExchange::log(SyncLogTexts::line(SyncLogEvent::ChangesToSend, QStringLiteral("parametres_frais_scolarite")).arg(changes.size()));
        for (const QVariantMap &row : std::as_const(changes))
            co_await pushChange(row);
    } catch (const std::exception &e) {
        SyncExchange::log(
            SyncLogTexts::line(SyncLogEvent::PushFailed, QStringLiteral("parametres_frais_scolarite")).arg(SyncExchange::errorText(e)));
        throw;
    }
}

// The exchange does the sending; this method adds the log line and keeps an exception on one row
// from ending the loop over the others.
QCoro::Task<void> ParametreFraisScolariteSyncStep::pushDeletion(QVariantMap row)
{
    const qint64 id = SyncExchange::idOf(row.value(QStringLiteral("id")));
    try {
        const bool deleted = co_await m_exchange.pushDeletion(kFraisScolariteResource, row, fraisScolariteLabel(row));
        if (deleted)
            SyncExchange::log(QStringLiteral("✅ SyncService: Paramètre frais scolarité supprimé (ID: %1)").arg(id));
    } catch (const std::exception &e) {
        SyncExchange::log(QStringLiteral("❌ SyncService: Erreur suppression paramètre frais scolarité - ") + SyncExchange::errorText(e));
    }
}

// Sends one row and settles its outcome: a row known to the server is updated, and another is
// created once its class is usable. Rows that are skipped are only logged, so they stay pending.
QCoro::Task<void> ParametreFraisScolariteSyncStep::pushChange(QVariantMap row)
{
    const qint64 id = SyncExchange::idOf(row.value(QStringLiteral("id")));
    const QString label = fraisScolariteLabel(row);
    try {
        const ParametreFraisScolarite local = ParametreFraisScolariteDao::fromRow(row);
        // Read from the row as it is now: the classes step of this run may
        // have rewritten it with the class's server id.
        const qint64 classeId = local.classeId.value_or(0);
        const bool update = co_await m_exchange.isOnServer(id);

        if (update) {
            const Answer answer = co_await updateSetting(id, classeId, local);
            // The order of these tests matters. An update kept for later must be ruled out before
            // the wording is searched, since its message could also contain "non trouvé", and
            // creating the setting again is only right once the back end has said it is gone.
            if (succeeded(answer)) {
                SyncExchange::log(QStringLiteral("✅ SyncService: Paramètre frais scolarité mis à jour (ID: %1)").arg(id));
            } else if (keptLocally(answer)) {
                SyncExchange::log(QStringLiteral("⏳ SyncService: Paramètre frais scolarité reste pending (update)"));
            } else if (answer.status == 404 || answer.message().toLower().contains(QStringLiteral("non trouvé"))) {
                // The server no longer has it: the same row is sent again as new.
                SyncExchange::log(QStringLiteral("♻️ SyncService: Frais %1 absent serveur — CREATE").arg(id));
                // The creation may meet a duplicate and move the row to another id, so a refusal
                // is recorded under the returned row id and not under the one this method started
                // with.
                const Pushed pushed = co_await createSetting(id, classeId, local);
                if (succeeded(pushed.answer)) {
                    SyncExchange::log(QStringLiteral("✅ SyncService: Paramètre frais scolarité recréé (ID: %1)").arg(id));
                } else {
                    SyncExchange::log(QStringLiteral("⚠️ SyncService: Échec recreate frais - ") + pushed.answer.message());
                    if (pushed.answer.refused())
                        co_await m_exchange.refuse(pushed.rowId, label, pushed.answer);
                }
            } else {
                SyncExchange::log(QStringLiteral("⚠️ SyncService: Échec update frais scolarité - ") + answer.message());
                if (answer.refused())
                    co_await m_exchange.refuse(id, label, answer);
            }
            co_return;
        }

        // Zero stands for a row without a class, as set by value_or(0) above. A creation needs the
        // class, so nothing is sent.
        if (classeId <= 0) {
            SyncExchange::log(QStringLiteral("⚠️ SyncService: Frais local=%1 sans classe_id valide — skip").arg(id));
            co_return;
        }
        // The back end cannot resolve a class that exists only here. The row stays pending and can
        // go out in a later run, once the class has been sent and the row carries its server id.
        const bool classeLocalOnly = co_await m_classeDao.isLocalOnly(classeId);
        if (classeLocalOnly) {
            SyncExchange::log(QStringLiteral("⚠️ SyncService: Frais local=%1 référence une classe locale non sync (%2) — skip")
                              .arg(id)
                              .arg(classeId));
            co_return;
        }
        const Pushed pushed = co_await createSetting(id, classeId, local);
        if (succeeded(pushed.answer)) {
            SyncExchange::log(QStringLiteral("✅ SyncService: Paramètre frais scolarité poussé (local=%1)").arg(id));
        } else if (keptLocally(pushed.answer)) {
            SyncExchange::log(QStringLiteral("⏳ SyncService: Paramètre frais scolarité reste pending (local=%1)").arg(id));
        } else {
            SyncExchange::log(QStringLiteral("⚠️ SyncService: Échec push frais scolarité local=%1 - %2")
                              .arg(id)
                              .arg(pushed.answer.message()));
            if (pushed.answer.refused())
                co_await m_exchange.refuse(pushed.rowId, label, pushed.answer);
        }
    } catch (const std::exception &e) {
        SyncExchange::log(QStringLiteral("❌ SyncService: Erreur sync paramètre frais scolarité - ") + SyncExchange::errorText(e));
    }
}

// The returned row id differs from the local one only when a duplicate was taken over. After a
// plain saved creation it is still the local id, even though storeAnswer() may have given the row
// the server's.
QCoro::Task<ParametreFraisScolariteSyncStep::Pushed>
ParametreFraisScolariteSyncStep::createSetting(qint64 localId, qint64 classeId, ParametreFraisScolarite local)
{
    Pushed pushed;
    pushed.rowId = localId;
    // The setting's own instance wins over the run's. With neither, the method stops before it
    // writes or sends.
    const auto instanceId = local.instanceId ? local.instanceId : m_exchange.runFence().instanceId();
    if (!instanceId) {
        pushed.answer = failure(QStringLiteral("Instance école inconnue — impossible d'enregistrer"));
        co_return pushed;
    }
    // Written before the request, so that if no answer comes the row holds the amounts that were
    // sent and is still pending. Zero is no row, so there is nothing to write then.
    if (localId != 0)
        co_await m_exchange.updateColumns(localId, normalisedColumns(local));

    QJsonObject body = amountsBody(classeId, local);
    body.insert(QStringLiteral("instance_id"), *instanceId);
    // Puts the list in even when it is empty, unlike the body shared with updates; when there are
    // instalments it replaces the same value.
    body.insert(QStringLiteral("montants_tranches"), tranchesOf(local));
    Answer answer = co_await m_exchange.send("POST", kFraisScolariteResource, body);

    if (answer.saved()) {
        co_await storeAnswer(localId, answer);
        pushed.answer = answer;
        co_return pushed;
    }
    // Tested ahead of the other failures because this one can be resolved: the lookup may turn the
    // creation into an update.
    if (isDuplicate(answer)) {
        Pushed taken = co_await takeOverDuplicate(localId, classeId, *instanceId, local, answer);
        co_return taken;
    }
    // These outcomes give no verdict on the data: no answer, a 500, or a status under 400 that
    // still did not count as saved. The row stays pending and the answer is reported as kept.
    if (answer.unanswered() || answer.status == 500 || answer.status < 400) {
        pushed.answer = markKeptLocally(answer, answer.message());
        co_return pushed;
    }
    // A refusal for good is the caller's to keep on the row; a passing
    // refusal (401, 408, 429, a server fault) waits for the next run.
    if (!answer.refused())
        answer = markKeptLocally(answer, answer.message() + QStringLiteral(" — enregistré localement, sync plus tard"));
    pushed.answer = answer;
    co_return pushed;
}

// Say local row 4 is for class 12 and the back end already has setting 31 for that class: the
// lookup finds 31, the local row is adopted under that id, and the local amounts are then sent to
// /parametres-frais-scolarite/31.
QCoro::Task<ParametreFraisScolariteSyncStep::Pushed> ParametreFraisScolariteSyncStep::takeOverDuplicate(
    qint64 localId, qint64 classeId, qint64 instanceId, ParametreFraisScolarite local, Answer refusal)
{
    Pushed pushed;
    pushed.rowId = localId;
    // Starts from the refusal, so that leaving without a match returns it unchanged and the caller
    // can record it.
    pushed.answer = refusal;
    QUrlQuery query = RestServiceBase::listQuery(1, kDuplicateLookupSize);
    query.addQueryItem(QStringLiteral("classe_id"), QString::number(classeId));
    query.addQueryItem(QStringLiteral("instance_id"), QString::number(instanceId));
    const Answer lookup = co_await m_exchange.send("GET", kFraisScolariteResource, {}, query);
    // A lookup that failed on the way is tried again next run; only a
    // definite answer decides.
    if (!lookup.saved() && !lookup.refused()) {
        pushed.answer = markKeptLocally(lookup, lookup.message());
        co_return pushed;
    }
    std::optional<ParametreFraisScolarite> existing;
    // A refused lookup, or data that is not a list, counts as no match.
    if (lookup.saved() && lookup.data.toVariant().typeId() == QMetaType::QVariantList) {
        const QVariantList items = lookup.data.toVariant().toList();
        for (const QVariant &item : items) {
            const auto parsed = parseSetting(item);
            if (!parsed)
                continue;
            const ParametreFraisScolarite &candidate = *parsed;
            // The class id may come as a field of its own or inside a nested class object; with
            // neither it is 0. It is compared although the query already names the class, so that
            // an answer ignoring the filter cannot hand over another class's setting.
            const qint64 candidateClasse = candidate.classeId ? *candidate.classeId
                                                              : (candidate.classe ? candidate.classe->id : 0);
            // The id has to be readable as well, because it is used below without another test.
            if (candidateClasse == classeId && integerId(candidate)) {
                existing = candidate;
                break;
            }
        }
    }
    // The back end says it has one but shows none: the refusal stands.
    if (!existing)
        co_return pushed;

    const qint64 serverId = *integerId(*existing);
    // Has to come before the update, which addresses the row by the server's id both in the local
    // table and in the request path. The record adopted here holds the server's amounts; the local
    // ones survive in the separate copy passed to updateSetting().
    co_await m_exchange.adoptRecord(localId, serverId, m_dao, *existing);
    pushed.rowId = serverId;
    // The local amounts win: they go to the server's setting as an update.
    pushed.answer = co_await updateSetting(serverId, classeId, local);
    co_return pushed;
}

// Writes the local amounts as pending before sending them, so the row is still waiting when the
// request fails. A passing refusal such as a 401 is returned as it came, without the kept mark,
// and the row stays pending in that case too.
QCoro::Task<Answer> ParametreFraisScolariteSyncStep::updateSetting(qint64 id, qint64 classeId,
                                                                   ParametreFraisScolarite local)
{
    co_await m_exchange.updateColumns(id, normalisedColumns(local));
    Answer answer = co_await m_exchange.send("PUT", kFraisScolariteResource + QLatin1Char('/') + QString::number(id),
                                             amountsBody(classeId, local));
    if (answer.saved()) {
        co_await storeAnswer(id, answer);
        co_return answer;
    }
    // A 404 must get past this test unmarked, because pushChange() takes it as the sign to create
    // the setting again.
    if (answer.unanswered() || answer.status == 500 || answer.status < 400)
        co_return markKeptLocally(answer, answer.message());
    co_return answer;
}

// Shared by creations and updates once the back end has saved. The record it returned is preferred
// to the local one, since it carries the server's id.
QCoro::Task<void> ParametreFraisScolariteSyncStep::storeAnswer(qint64 localId, Answer answer)
{
    const QVariant data = answer.data.toVariant();
    const auto server = parseSetting(data);
    const auto serverId = server ? integerId(*server) : std::nullopt;
    // Saved, but without a readable record: the local values stand, and the row, if there is one,
    // is only marked as synced.
    if (!serverId) {
        if (localId != 0)
            co_await m_dao.markAsSynced(localId);
        co_return;
    }
    // The two ids are the same after an ordinary update and may differ after a creation; both
    // cases go through this call.
    co_await m_exchange.adoptRecord(localId, *serverId, m_dao, *server);
}

// Stores the records page by page as they arrive. A page that cannot be fetched ends the reading
// but keeps what was stored before it, whereas data that is not a list throws and ends the step.
QCoro::Task<void> ParametreFraisScolariteSyncStep::pullServerParametresFraisScolarite()
{
    // One fence serves the whole pull, so all pages are checked against the same run. Its instance
    // also filters the query when there is one.
    const SyncFence fence = m_exchange.runFence();
    const auto instanceId = fence.instanceId();
    int count = 0;
    try {
        int page = 1;
        // Starting at 1 means that a first answer without a pagination object ends the loop after
        // that page. With a last_page of 3, and as long as a next page is reported, it becomes 3
        // and the loop goes on to pages 2 and 3.
        int lastPage = 1;
        while (page <= lastPage) {
            QUrlQuery query = RestServiceBase::listQuery(page, kFraisScolaritePageSize);
            if (instanceId)
                query.addQueryItem(QStringLiteral("instance_id"), QString::number(*instanceId));
            const Answer answer = co_await m_exchange.send("GET", kFraisScolariteResource, {}, query);
            if (!answer.saved()) {
                SyncExchange::log(
                    QStringLiteral("⚠️ SyncService: Erreur lors de la récupération des paramètres de frais de scolarité - ") +
                    answer.message());
                break;
            }
            const QVariant data = answer.data.toVariant();
            if (data.typeId() != QMetaType::QVariantList)
                throw std::runtime_error("data n'est pas une liste");
            const QJsonValue pagination = answer.body.value(QStringLiteral("pagination"));
            if (pagination.isObject()) {
                const QJsonObject pages = pagination.toObject();
                // Never back to a page already read, whatever the answer says.
                const int last = pages.value(QStringLiteral("last_page")).toInt(lastPage);
                // When no next page is left, the limit becomes the page just read, so the
                // increment at the end of the loop stops it.
                lastPage = PagedRead::hasNext(page, pages.value(QStringLiteral("current_page")).toInt(page), last) ? last : page;
            }
            const QVariantList items = data.toList();
            for (const QVariant &item : items) {
                // An entry that is not an object is passed over without being logged or counted.
                if (item.typeId() != QMetaType::QVariantMap)
                    continue;
                // One try per record: the exception thrown below for a missing id, like one from
                // reading the map, is logged and the next record follows.
                try {
                    const ParametreFraisScolarite server = ParametreFraisScolarite::fromMap(item.toMap());
                    // Without an id the row could only be added again at every pull.
                    if (!integerId(server))
                        throw std::runtime_error("id absent ou invalide");
                    // Checked for each record, directly before its write, because the earlier
                    // requests and writes are waits during which the run may have changed.
                    fence.ensureValid();
                    co_await m_dao.insertOrUpdate(server, true, true);
                    ++count;
                } catch (const std::exception &e) {
                    SyncExchange::log(
                        QStringLiteral("❌ SyncService: Erreur lors du parsing du paramètre de frais de scolarité - ") +
                        SyncExchange::errorText(e));
                }
            }
            ++page;
        }
        SyncExchange::log(QStringLiteral("✅ SyncService: %1 paramètres de frais de scolarité reçus du serveur").arg(count));
    } catch (const std::exception &e) {
        SyncExchange::log(QStringLiteral("❌ SyncService: Erreur lors de la récupération des paramètres de frais de "
                                     "scolarité du serveur - ") +
                      SyncExchange::errorText(e));
        throw;
    }
}

} // namespace app
