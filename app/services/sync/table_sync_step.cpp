/*
 * Sends a table's waiting local rows to the back end and stores the back end's rows in the table,
 * as a TableSyncConfig directs. A run first settles creations whose answer was lost, then goes
 * through push and pull phases or, with refresh lists configured, through pushShared and
 * refreshLists. A pending row becomes a planned request in deletion, change or pushCreations, and
 * its answer decides whether the server's row is adopted, the row is refused or it keeps waiting.
 * The fence, the last answer and the unreadable-page note are members shared by these coroutines,
 * so one object must serve one run or one pushOne at a time.
 */
#include "app/services/sync/table_sync_step.h"
#include "app/services/sync/sync_log_texts.h"

#include "app/database/app_database.h"
#include "app/database/id_references.h"
#include "app/database/daos/dao_values.h"
#include "app/database/daos/synced_table.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/database/sqlite/unit_of_work.h"
#include "app/services/rest/api_envelope.h"
#include "app/services/rest/page_check.h"
#include "app/services/sync/sync_rest_client.h"
#include "app/services/sync/sync_service.h"
#include "app/utils/json_reader.h"
#include "app/utils/sync_conflict_helper.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>

#include <exception>
#include <stdexcept>
#include <vector>

namespace app {

namespace {

// A follow-up built before its row had the back end's id names the id the
// row had then: it goes to the id the row has now.
HttpRequest followingRequestUnderId(HttpRequest request, const QString &formerId, const QString &id)
{
    // A blank former id gives nothing to look for, and an unchanged id (an update's usual case)
    // needs no rewriting.
    if (formerId.isEmpty() || formerId == id)
        return request;
    QStringList segments = request.path.split(QLatin1Char('/'));
    // Whole segments are compared, not substrings: with former id "-3" and id "57",
    // "/classes/-3/matieres" becomes "/classes/57/matieres", while a segment "-31" stays. Only the
    // path is rewritten; query and body go out as they were planned.
    for (QString &segment : segments)
        if (segment == formerId)
            segment = id;
    request.path = segments.join(QLatin1Char('/'));
    return request;
}

// Columns that payload() keeps out of request bodies. adoptCopy compares through payload() as
// well, so a difference in one of these does not count as a local edit.
const QStringList kBookkeeping{QStringLiteral("id"), QStringLiteral("is_deleted"), QStringLiteral("created_at"),
                               QStringLiteral("updated_at"), QStringLiteral("synced_at"),
                               QStringLiteral("sync_status")};

// Reads a flag in the forms JSON may give it: true, 1, "1" or "true". A missing or null value,
// another number such as 2, or another spelling such as "TRUE" counts as false, so the row is
// treated as live.
bool jsonTrue(const QJsonValue &value)
{
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() == 1;
    if (value.isString())
        return value.toString() == QLatin1String("1") || value.toString() == QLatin1String("true");
    return false;
}

// The number of rows the whole list holds, when the back end states it.
std::optional<int> statedTotal(const ApiEnvelope &envelope)
{
    // The raw body is searched for "total" because the parsed pagination alone does not say
    // whether the number was really sent. readWholeList depends on the difference:
    // {"meta":{"total":0}} gives 0 and can confirm an empty table, while a paging block without
    // "total" gives none and proves nothing.
    const auto pagination = envelope.pagination();
    if (!pagination)
        return std::nullopt;
    for (const char *block : {"pagination", "meta"})
        if (envelope.body().value(QLatin1String(block)).toObject().contains(QStringLiteral("total")))
            return pagination->total;
    return std::nullopt;
}

} // namespace

TableSyncStep::TableSyncStep(TableSyncConfig config, SyncService &service, SyncRestClient &client)
    : m_config(std::move(config))
    , m_service(service)
    , m_client(client)
{
}

// Runs the whole step under one fence. Push and pull log most of their own failures and return, so
// the result rests on two things: a page that could not be read makes it failed, and a fence that
// no longer holds makes it cancelled, which takes precedence.
QCoro::Task<SyncStepResult> TableSyncStep::run(SyncFence fence)
{
    // Other methods read the fence from the member, so it has to be in place before the first of
    // them is called. The unreadable note is cleared with it, or a bad page of an earlier run
    // would fail this one.
    m_fence = std::move(fence);
    m_unreadable.reset();
    if (m_config.progressAtStart >= 0)
        m_service.setProgress(m_config.progressAtStart);
    // Before anything is pulled: a pulled copy of a lost creation would
    // otherwise stand beside its local row until the push.
    co_await settleInFlight();
    // The push-then-refresh shape ends here, so the "syncing_" statuses, afterRun and
    // progressAtEnd further down do not apply to it.
    if (!m_config.refresh.isEmpty()) {
        co_await runShared();
        if (m_unreadable && m_fence.stillValid())
            co_return SyncStepResult::failed(*m_unreadable);
        co_return SyncStepResult::after(m_fence);
    }
    const QString &key = m_config.key;
    m_service.setStatus(QStringLiteral("syncing_") + key);
    SyncExchange::log(SyncLogTexts::line(SyncLogEvent::Start, m_config.key, m_config.label));
    for (int phase = 0; phase < 2; ++phase) {
        // Both phases share one loop and pullFirst picks the order. With pullFirst false, phase 0
        // gives true == false, so it pushes, and phase 1 gives false == false, so it pulls; with
        // pullFirst true the two change places.
        const bool pulling = (phase == 0) == m_config.pullFirst;
        if (!pulling && !m_config.push)
            continue;
        if (m_config.phaseStatuses)
            m_service.setStatus((pulling ? QStringLiteral("pulling_") : QStringLiteral("pushing_")) + key);
        if (pulling) {
            if (m_config.pull)
                co_await pull();
            if (m_config.reconcile)
                co_await reconcile();
        } else {
            co_await push();
        }
    }
    // Reached even when a page was unreadable or the push logged a failure, so the hook cannot
    // take it that all rows were sent and read.
    if (m_config.afterRun)
        co_await m_config.afterRun(m_fence);
    if (m_unreadable)
        SyncExchange::log(SyncLogTexts::line(SyncLogEvent::Failed, m_config.key, m_config.label).arg(*m_unreadable));
    else
        SyncExchange::log(m_config.successLine.isEmpty() ? SyncLogTexts::line(SyncLogEvent::End, m_config.key, m_config.label)
                                                         : m_config.successLine);
    if (m_config.progressAtEnd >= 0)
        m_service.setProgress(m_config.progressAtEnd);
    // The fence is asked again because the session may have ended since the bad page came in. In
    // that case after() reports cancelled, which ends the run instead of logging a failed step.
    if (m_unreadable && m_fence.stillValid())
        co_return SyncStepResult::failed(*m_unreadable);
    co_return SyncStepResult::after(m_fence);
}

QCoro::Task<SyncStepResult> TableSyncStep::runStep(SyncFence fence)
{
    if (!m_config.stopsRun) {
        SyncStepResult result = co_await run(std::move(fence));
        co_return result;
    }
    try {
        SyncStepResult result = co_await run(std::move(fence));
        co_return result;
    } catch (const std::exception &e) {
        // The line goes into the log before the rethrow because the caller gets just the
        // exception, without this step's key and label.
        SyncExchange::log(SyncLogTexts::line(SyncLogEvent::Failed, m_config.key, m_config.label).arg(SyncExchange::errorText(e)));
        throw;
    }
}

// Takes the first of these columns that holds more than blanks, trimmed. A row with none of them
// is named by its id, for example "#-4".
QString TableSyncStep::labelOf(const QVariantMap &row) const
{
    for (const char *column : {"nom", "libelle", "nom_banque", "description"}) {
        const QString text = row.value(QLatin1String(column)).toString().trimmed();
        if (!text.isEmpty())
            return text;
    }
    return QStringLiteral("#") + row.value(QStringLiteral("id")).toString();
}

// Builds the default body from the row's columns as they stand. Null columns are left out instead
// of being sent as JSON null. Besides planFor, creationBody and adoptCopy use it, so a change here
// also changes how a row is matched and compared with the back end's copy.
QJsonObject TableSyncStep::payload(const QVariantMap &row) const
{
    QJsonObject body;
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        if (kBookkeeping.contains(it.key()) || it.value().isNull())
            continue;
        body.insert(it.key(), QJsonValue::fromVariant(it.value()));
    }
    return body;
}

// The push requests pass through here so that m_lastSent holds the latest answer. pushOne clears
// it beforehand and reads it afterwards to learn what became of its row; while a group of
// creations is out, it simply holds whichever answer came last.
QCoro::Task<TableSyncStep::Sent> TableSyncStep::send(HttpRequest request)
{
    Sent sent = co_await SyncExchange::send(m_client, std::move(request),
                                            QStringLiteral("la synchronisation des ") + m_config.label);
    m_lastSent = sent;
    co_return sent;
}

QCoro::Task<TableSyncStep::Sent> TableSyncStep::send(QByteArray method, QString path, QJsonObject body)
{
    Sent sent = co_await send(SyncExchange::request(method, path, body));
    co_return sent;
}

// Posts a body to the table's resource and settles the local row from the answer. If the answer is
// not a saved one, nothing local changes and the caller judges it. If it is, an object in "data"
// replaces the local row, and without one the row is marked synced; a localId of 0 means there is
// no row to mark.
QCoro::Task<TableSyncStep::Sent> TableSyncStep::create(qint64 localId, QJsonObject body)
{
    Sent sent = co_await send("POST", m_config.resource, body);
    if (!sent.saved())
        co_return sent;
    const QVariant data = sent.result.value(QStringLiteral("data"));
    if (data.typeId() == QMetaType::QVariantMap)
        co_await adoptServerRow(localId, data);
    else if (localId != 0)
        co_await markSyncedRow(localId);
    co_return sent;
}

// Deletions go before changes, and afterPush runs once both are through. pushDeletion and
// pushChange catch the failures of single rows, so what reaches the catch here is mostly a failure
// of the phase as a whole, such as a table that cannot be read; the remaining rows then wait.
QCoro::Task<void> TableSyncStep::push()
{
    QList<QVariantMap> deletions;
    QList<QVariantMap> changes;
    // run() has settled once already, but rows the back end could not answer for at that point are
    // still in flight. This second attempt comes before the pending rows are read, so that rows it
    // frees are in the lists below.
    co_await settleInFlight();
    try {
        deletions = co_await m_config.table->pendingRows(true, m_fence.instanceId(), m_fence.sendable());
        SyncExchange::log(SyncLogTexts::line(SyncLogEvent::DeletionsToSend, m_config.key, m_config.label).arg(deletions.size()));
        for (const QVariantMap &row : deletions)
            if (!stillInFlight(row))
                co_await pushDeletion(row);
        const QList<QVariantMap> pending = co_await m_config.table->pendingRows(false, m_fence.instanceId(), m_fence.sendable());
        changes = readyToSend(pending);
        SyncExchange::log(SyncLogTexts::line(SyncLogEvent::ChangesToSend, m_config.key, m_config.label).arg(changes.size()));
        QList<QVariantMap> sendable;
        for (const QVariantMap &row : changes)
            if (!stillInFlight(row))
                sendable << row;
        co_await pushChanges(sendable);
        if (m_config.afterPush)
            co_await m_config.afterPush(m_fence);
    } catch (const std::exception &e) {
        // Logged and swallowed unless failuresEscape is set, so a pull phase can still follow. A
        // session that ended is not lost by this, since run() asks the fence at its end.
        SyncExchange::log(SyncLogTexts::line(SyncLogEvent::PushFailed, m_config.key, m_config.label).arg(QString::fromUtf8(e.what())));
        if (m_config.failuresEscape)
            throw;
    }
}

// Sends a single stored row and tells the caller what came of it. Its stored state decides first:
// an "error" row is reported refused without being sent again, a row still in flight or written by
// another user is kept, and one that no longer waits counts as saved. The caller must hold the run
// guard, because this overwrites the fence and the last answer that a run would be using.
QCoro::Task<WriteOutcome> TableSyncStep::pushOne(SyncFence fence, QVariant id)
{
    m_fence = std::move(fence);
    m_lastSent.reset();
    m_lastStoredId.reset();
    const SyncedTable &table = *m_config.table;
    std::optional<QVariantMap> row = co_await table.rowById(id, true);
    if (row && row->value(QStringLiteral("sync_status")).toString() == QLatin1String("syncing")) {
        // Sent before, answer lost: matched first, never sent blind.
        co_await settleInFlight();
        row = co_await table.rowById(id, true);
    }
    if (!row) {
        // Already replaced by the back end's row under its own id.
        co_return WriteOutcome::savedOutcome();
    }
    const QString status = row->value(QStringLiteral("sync_status")).toString();
    const bool deleted = row->value(QStringLiteral("is_deleted")).toInt() == 1;
    // An empty status counts as waiting, so a row that was never given one is still sent.
    const bool waiting = status.isEmpty() || status == QLatin1String("pending") ||
                         status == QLatin1String("pending_delete");
    if (status == QLatin1String("error"))
        co_return WriteOutcome::refusedOutcome(0, QString());
    if (status == QLatin1String("syncing")) {
        WriteOutcome kept = WriteOutcome::keptOutcome();
        kept.id = id;
        co_return kept;
    }
    if (!waiting)
        co_return WriteOutcome::savedOutcome(id);
    // Another user's change waits for them.
    const QVariant author = row->value(WaitingAuthor::column());
    // A row without an author may be sent by anyone. One with an author needs that same user in
    // the fence: author 7 under user 9 is kept, and so is author 7 when the fence names no user,
    // since a number never equals an empty optional.
    if (!author.isNull() && std::optional<qint64>(author.toLongLong()) != m_fence.userId()) {
        WriteOutcome kept = WriteOutcome::keptOutcome();
        kept.id = id;
        co_return kept;
    }
    if (deleted)
        co_await pushDeletion(*row);
    else
        co_await pushChange(*row);
    // pushDeletion and pushChange swallow exceptions, so a session that ended during the push
    // shows up here and not as a throw from them. Without this check the stale answer would be
    // reported as the row's outcome.
    m_fence.ensureValid();
    if (!m_lastSent) {
        // Nothing was sent (a local-only deletion, or a row the plan left
        // for the run): its stored state tells.
        const std::optional<QString> after = co_await table.syncStatus(id);
        // No status means the row is gone, which is what a local-only deletion leaves behind;
        // together with "synced" that counts as done. Any other status means the row still waits.
        if (!after || *after == QLatin1String("synced"))
            co_return WriteOutcome::savedOutcome(id);
        WriteOutcome kept = WriteOutcome::keptOutcome();
        kept.id = id;
        co_return kept;
    }
    WriteOutcome outcome = m_lastSent->write;
    // The id must name the row as it is stored now, even when the outcome is a failure. If row -5
    // was adopted as 812 and a follow-up request was then refused, the outcome is that refusal but
    // the id is 812, since -5 no longer exists.
    if (m_lastStoredId && !deleted) {
        // Adopted under the back end's id, whatever came after.
        outcome.id = *m_lastStoredId;
    } else if (outcome.saved()) {
        const QVariant data = m_lastSent->result.value(QStringLiteral("data"));
        const QVariant serverId = data.toMap().value(QStringLiteral("id"));
        outcome.id = serverId.isValid() && !serverId.isNull() && !deleted ? serverId : id;
    } else {
        outcome.id = id;
    }
    co_return outcome;
}

// Decides whether a creation may go out together with its neighbours. In a table that refers to
// itself, one new row may need the server id of another, so those go one after the other. A row
// with a positive id goes alone too, even where alwaysCreate turns it into a creation.
bool TableSyncStep::sendsAlongside(const QVariantMap &row) const
{
    // A row created here names no other row of its table unless the table
    // refers to itself; such rows are independent of one another.
    if (m_config.createsInFlight < 2 || SyncExchange::idOf(row.value(QStringLiteral("id"))) > 0)
        return false;
    const QString &table = m_config.table->config().table;
    for (const IdReferences::Referrer &referrer : IdReferences::referrersOf(table)) {
        if (referrer.table == table)
            return false;
    }
    return true;
}

// Keeps the order of the list and groups only neighbouring rows. With createsInFlight 3 and ids
// -1, -2, -3, -4, 8, -5, the sendings are -1 to -3 together, then -4, then 8 through pushChange,
// then -5.
QCoro::Task<void> TableSyncStep::pushChanges(QList<QVariantMap> changes)
{
    qsizetype next = 0;
    while (next < changes.size()) {
        if (!sendsAlongside(changes.at(next))) {
            co_await pushChange(changes.at(next++));
            continue;
        }
        QList<QVariantMap> group;
        // The first row passed the same test just above, so a group has at least one row and the
        // outer loop moves on.
        while (next < changes.size() && int(group.size()) < m_config.createsInFlight &&
               sendsAlongside(changes.at(next)))
            group.append(changes.at(next++));
        co_await pushCreations(std::move(group));
    }
}

// Sends a group of creations at once in fixed stages: plan the rows, commit them as in flight,
// start the requests, collect the answers, swap in the returned rows together, then judge the
// other answers one by one. A row that fails in planning, sending or storing is logged and does
// not hold up the others.
QCoro::Task<void> TableSyncStep::pushCreations(QList<QVariantMap> rows)
{
    const QString &sentKey = m_config.table->config().createMatch.sentKey;
    QList<Creation> creations;
    for (const QVariantMap &waiting : std::as_const(rows)) {
        Creation creation;
        creation.id = SyncExchange::idOf(waiting.value(QStringLiteral("id")));
        // The sent key has to be on the row before planning, as the plan's body is built from this
        // copy and markInFlight is given the same copy. A creation whose answer is lost can then
        // be looked up by the key it carried.
        creation.row = SyncExchange::withSentKey(waiting, sentKey);
        try {
            std::optional<PushPlan> plan = co_await planFor(creation.row, PushKind::Creation, creation.id);
            // The plan chose to leave this row out. It has not been marked in flight yet, so there
            // is nothing to undo.
            if (!plan)
                continue;
            creation.plan = std::move(*plan);
        } catch (const std::exception &e) {
            logRowFailure(labelOf(waiting), e);
            continue;
        }
        creations.append(std::move(creation));
    }
    if (creations.isEmpty())
        co_return;

    // Every row of the group is in flight, in one commit, before the first
    // of their requests leaves.
    m_fence.ensureValid();
    try {
        SqliteConnection *db = co_await m_config.table->owner().database();
        const QString &table = m_config.table->config().table;
        UnitOfWork unit(*db);
        for (const Creation &creation : std::as_const(creations))
            SyncExchange::markInFlight(*db, table, sentKey, creation.row);
        unit.commit();
    } catch (const std::exception &e) {
        // If the marks cannot be committed, no request leaves. Sending anyway could create rows on
        // the back end with no local trace that they were sent.
        for (const Creation &creation : std::as_const(creations))
            logRowFailure(creation.plan.label, e);
        co_return;
    }
    // Brings the copies in memory in line with what was just committed, since the later stages
    // work on these copies and do not read the table again.
    for (Creation &creation : creations)
        creation.row.insert(QStringLiteral("sync_status"), SyncedTableConfig::inFlightStatus());

    // Each request runs until it waits; every one is awaited before anything
    // else happens, whatever the others threw.
    std::vector<QCoro::Task<Sent>> requests;
    requests.reserve(size_t(creations.size()));
    // A QCoro task starts running when it is created, so this loop already puts the requests on
    // their way; awaiting them below only collects the answers. The order is that of creations, so
    // requests[i] belongs to creations[i].
    for (const Creation &creation : std::as_const(creations))
        requests.push_back(send(creation.plan.request));
    std::exception_ptr stop;
    for (qsizetype i = 0; i < creations.size(); ++i) {
        try {
            creations[i].sent = co_await requests[size_t(i)];
        } catch (const std::exception &e) {
            // Nothing to judge: the row stays in flight.
            logRowFailure(creations.at(i).plan.label, e);
        } catch (...) {
            // Only the first of these exceptions is kept and it is rethrown after the loop.
            // Throwing from inside the loop would abandon tasks whose requests are still going.
            if (!stop)
                stop = std::current_exception();
        }
    }
    if (stop)
        std::rethrow_exception(stop);

    // The accepted rows the back end sent back: prepared one by one, then
    // swapped in together, in one commit.
    QList<qsizetype> swapped;
    // swapped and swaps run in step: swaps[k] belongs to creations[swapped[k]]. If the second of
    // three answers carries no row, swapped is [0, 2] and swaps has two entries. handled lists
    // rows that were settled without a swap, so that the last loop does not judge them again.
    QList<qsizetype> handled;
    QList<SyncExchange::RowSwap> swaps;
    for (qsizetype i = 0; i < creations.size(); ++i) {
        const Creation &creation = creations.at(i);
        // Rows to be removed on success, and below those whose answer holds no object, have
        // nothing to swap in. They are left to the last loop, where answered() deals with them.
        if (!creation.sent || !creation.sent->saved() || creation.plan.removeOnSuccess)
            continue;
        const QVariant data = creation.sent->result.value(QStringLiteral("data"));
        if (data.typeId() != QMetaType::QVariantMap)
            continue;
        swapped.append(i);
        try {
            if (m_config.acceptedAnswer)
                m_config.acceptedAnswer(creation.id, creation.sent->body);
            const PreparedRow prepared = co_await prepareServerRow(creation.id, data, creation.row);
            if (!prepared.serverId) {
                // Marked as synced where it is; nothing to swap.
                swapped.removeLast();
                logAccepted(true, creation.id, creation.plan, *creation.sent);
                handled.append(i);
                continue;
            }
            swaps.append(prepared.swap);
        } catch (const std::exception &e) {
            // The position comes out again because no swap was added for it; otherwise the later
            // entries of swapped and swaps would no longer line up. The row then falls to the last
            // loop.
            swapped.removeLast();
            logRowFailure(creation.plan.label, e);
        }
    }
    if (!swaps.isEmpty()) {
        // Preparing the rows may have waited, for instance for a key from the secure store, so the
        // fence is checked again before anything is written.
        m_fence.ensureValid();
        SqliteConnection *db = co_await m_config.table->owner().database();
        const QString &table = m_config.table->config().table;
        // The flags start as true, which fits a group that lands in one go. Only the row-by-row
        // attempt clears one, and it does so for the row that could not be written.
        QList<bool> landed(swaps.size(), true);
        try {
            SyncExchange::replaceLocalRows(*db, table, swaps);
        } catch (const std::exception &) {
            // One of them cannot be written: the others land each on its own.
            for (qsizetype i = 0; i < swaps.size(); ++i) {
                const SyncExchange::RowSwap &swap = swaps.at(i);
                try {
                    SyncExchange::replaceLocalRow(*db, table, swap.oldId, swap.newId, swap.writeServerRow);
                } catch (const std::exception &e) {
                    // This row stays marked in flight although the back end has it, and the last
                    // loop skips it as well. A later settleInFlight looks it up and adopts the
                    // copy.
                    landed[i] = false;
                    logRowFailure(creations.at(swapped.at(i)).plan.label, e);
                }
            }
        }
        for (qsizetype i = 0; i < swapped.size(); ++i) {
            const Creation &creation = creations.at(swapped.at(i));
            if (landed.at(i))
                logAccepted(true, creation.id, creation.plan, *creation.sent);
        }
    }

    // Every other answer on its own row.
    for (qsizetype i = 0; i < creations.size(); ++i) {
        const Creation &creation = creations.at(i);
        if (!creation.sent || swapped.contains(i) || handled.contains(i))
            continue;
        try {
            co_await answered(creation.id, creation.row, creation.plan, *creation.sent, true);
        } catch (const std::exception &e) {
            logRowFailure(creation.plan.label, e);
        }
    }
}

void TableSyncStep::logRowFailure(const QString &label, const std::exception &e) const
{
    SyncExchange::log(QStringLiteral("❌ SyncService: Erreur lors de la synchronisation de %1 - %2")
                          .arg(label, QString::fromUtf8(e.what())));
}

// Catches the failure of a single deletion so that the rows after it are still sent; pushChange
// does the same for changes. Callers that need to know about an ended session must ask the fence
// themselves, as pushOne does.
QCoro::Task<void> TableSyncStep::pushDeletion(QVariantMap row)
{
    try {
        co_await deletion(row);
    } catch (const std::exception &e) {
        SyncExchange::log(QStringLiteral("❌ SyncService: Erreur lors de la suppression (%1) - %2").arg(m_config.label, QString::fromUtf8(e.what())));
    }
}

QCoro::Task<void> TableSyncStep::pushChange(QVariantMap row)
{
    const QString label = labelOf(row);
    try {
        co_await change(row);
    } catch (const std::exception &e) {
        logRowFailure(label, e);
    }
}

// Without a planPush hook the request follows from the kind: for resource "/classes" and id 12, a
// deletion is DELETE /classes/12, an update PUT /classes/12 with the payload, and a creation POST
// /classes with the payload. A hook may return none, and the callers then leave the row unsent.
QCoro::Task<std::optional<PushPlan>> TableSyncStep::planFor(QVariantMap row, PushKind kind, qint64 id)
{
    if (m_config.planPush) {
        std::optional<PushPlan> planned = co_await m_config.planPush(row, kind);
        co_return planned;
    }
    PushPlan plan;
    plan.label = labelOf(row);
    const QString path = m_config.resource + QLatin1Char('/') + QString::number(id);
    switch (kind) {
    case PushKind::Deletion:
        plan.request = HttpRequest::del(path);
        break;
    case PushKind::Update:
        plan.request = HttpRequest::put(path, payload(row));
        break;
    case PushKind::Creation:
        plan.request = HttpRequest::post(m_config.resource, payload(row));
        break;
    }
    co_return plan;
}

// Settles one deleted row. One that never reached the back end is just removed here; any other is
// sent and then marked deleted and synced, refused, or left waiting, depending on the answer.
QCoro::Task<void> TableSyncStep::deletion(QVariantMap row)
{
    const qint64 id = SyncExchange::idOf(row.value(QStringLiteral("id")));
    if (id == 0)
        co_return;
    const bool localOnly = co_await rowIsLocalOnly(row, id);
    if (id < 0 || localOnly) {
        if (m_config.removeLocalRow)
            co_await m_config.removeLocalRow(id);
        else
            co_await m_config.table->deletePermanently(id);
        SyncExchange::log(QStringLiteral("✅ SyncService: %1 locale supprimée (ID: %2)").arg(m_config.label).arg(id));
        co_return;
    }
    const std::optional<PushPlan> plan = co_await planFor(row, PushKind::Deletion, id);
    if (!plan)
        co_return;
    const Sent sent = co_await send(plan->request);
    // Gone on the server already (404, 410): the deletion holds.
    if (sent.saved() || sent.status == 404 || sent.status == 410) {
        m_fence.ensureValid();
        co_await m_config.table->markDeletedAndSynced(id);
        // Gone is what was asked: the single-row push reports it done.
        if (m_lastSent) {
            // The last answer may be a 404 or 410, which pushOne would pass on as a failure. The
            // outcome is replaced by a saved one, while the real HTTP status is kept on it.
            m_lastSent->write = WriteOutcome::savedOutcome(id);
            m_lastSent->write.status = sent.status;
        }
        SyncExchange::log(QStringLiteral("✅ SyncService: %1 supprimée (ID: %2)").arg(m_config.label).arg(id));
    } else if (sent.refused() && !m_config.refusalStaysPending) {
        // The refusal is recorded first and the deleted flag is cleared after it, so the row comes
        // back with its refusal on it. Without refusedDeletionRestores it stays deleted here.
        co_await refuse(id, plan->label, sent, plan->category);
        if (m_config.refusedDeletionRestores) {
            SqliteConnection *db = co_await m_config.table->owner().database();
            SyncedTable::updateRow(*db, m_config.table->config().table, {{QStringLiteral("is_deleted"), 0}}, id);
        }
    } else {
        // Neither accepted nor refused, for example when the back end could not be reached:
        // failed() leaves the row alone, so a later run sends the deletion again.
        failed(id, plan->label, sent, plan->category);
    }
}

// Sends one changed row as an update or a creation and hands the answer to answered(). `again`
// marks a second sending that followed the adoption of a copy, and is passed on so that it cannot
// lead to a third.
QCoro::Task<void> TableSyncStep::change(QVariantMap row, bool again)
{
    const qint64 id = SyncExchange::idOf(row.value(QStringLiteral("id")));
    bool update = id > 0 && !m_config.alwaysCreate;
    // A positive id alone does not prove that the back end has the row. Row 12 goes out as an
    // update, but if it turns out to be local only it becomes a creation, as row -3 is from the
    // start. A localOnly hook is asked even when updateAsksLocalOnly is off.
    if (update && (m_config.updateAsksLocalOnly || m_config.localOnly)) {
        const bool localOnly = co_await rowIsLocalOnly(row, id);
        update = !localOnly;
    }
    const PushKind kind = update ? PushKind::Update : PushKind::Creation;
    const QString &sentKey = m_config.table->config().createMatch.sentKey;
    if (!update)
        row = SyncExchange::withSentKey(row, sentKey);
    std::optional<PushPlan> plan = co_await planFor(row, kind, id);
    if (!plan)
        co_return;
    // The mark is stored before the request leaves, so a lost answer or a program that stops
    // midway leaves a row that will be looked up before it is sent again. An update needs no such
    // mark: repeated, it goes to the same server id.
    if (!update)
        row = co_await markInFlight(row);
    Sent sent = co_await send(plan->request);
    bool creation = !update;
    // The back end no longer has the row, so it is created anew within the same run. It needs a
    // new plan, because a creation goes to another path and must carry the sent key, which an
    // update was not given. If row 12 gets a 404 here, its POST may bring it back under another
    // id.
    if (update && m_config.missingOnServer && m_config.missingOnServer(sent)) {
        SyncExchange::log(QStringLiteral("⚠️ SyncService: %1 (ID: %2) absente du serveur (404) — recreation").arg(plan->label).arg(id));
        row = SyncExchange::withSentKey(row, sentKey);
        plan = co_await planFor(row, PushKind::Creation, id);
        if (!plan)
            co_return;
        row = co_await markInFlight(row);
        sent = co_await send(plan->request);
        creation = true;
    }
    co_await answered(id, row, *plan, sent, creation, again);
}

void TableSyncStep::logAccepted(bool creation, qint64 id, const PushPlan &plan, const Sent &sent) const
{
    const QString &noun = m_config.outcomeNoun;
    const QVariant data = sent.result.value(QStringLiteral("data"));
    if (!noun.isEmpty())
        SyncExchange::log(creation ? QStringLiteral("✅ SyncService: %1 poussée (local=%2)").arg(noun).arg(id)
                     : QStringLiteral("✅ SyncService: %1 mise à jour (ID=%2)").arg(noun).arg(id));
    else if (creation)
        SyncExchange::log(QStringLiteral("✅ SyncService: %1 créée (ID serveur: %2, ancien ID temporaire: %3)")
                .arg(m_config.label, data.toMap().value(QStringLiteral("id")).toString())
                .arg(id));
    else
        SyncExchange::log(QStringLiteral("✅ SyncService: %1 (ID: %2) mise à jour").arg(plan.label).arg(id));
}

// Turns the answer to a change into the row's new state. A creation the back end already holds is
// matched with its copy, an accepted change is stored along with its follow-up requests, and
// anything else is recorded as a refusal or left to be sent later.
QCoro::Task<void> TableSyncStep::answered(qint64 id, QVariantMap row, PushPlan plan, Sent sent, bool creation, bool again)
{
    const QString &noun = m_config.outcomeNoun;
    // "Already exists": an earlier sending arrived (the key this creation
    // carries) or the row is there under its natural key; the back end's
    // copy is this row.
    if (creation && sent.refused() && alreadyExists(sent)) {
        // The values need not match this time, as the back end itself has said that the row
        // exists. settleInFlight has no such word and passes true, so that the creation's body
        // takes part in the comparison.
        const SyncExchange::CreatedCopy copy = co_await findCopy(row, false);
        if (copy.state == SyncExchange::CreatedCopy::State::Found) {
            // adoptCopy returns an id only when something is left to send. The check on `again`
            // below ends the chain: if that second sending is also answered with "already exists",
            // the copy is adopted but nothing more goes out in this run.
            const std::optional<qint64> waiting = co_await adoptCopy(id, copy.row, row, copy.byNaturalKey);
            SyncExchange::log(QStringLiteral("✅ SyncService: %1 déjà sur le serveur (ID serveur: %2), adoptée")
                                  .arg(plan.label, copy.row.value(QStringLiteral("id")).toVariant().toString()));
            // Values kept from here go out now, once.
            if (waiting && !again)
                co_await pushAgain(*waiting);
            co_return;
        }
        // Only a deferred lookup returns the row to waiting. If the copy is absent, or unknown
        // without being deferred, the answer falls through and is handled as an ordinary refusal.
        if (copy.state == SyncExchange::CreatedCopy::State::Unknown && copy.deferred) {
            // The back end cannot tell for now: the row waits for the next run.
            m_fence.ensureValid();
            SqliteConnection *db = co_await m_config.table->owner().database();
            SyncExchange::markWaitingAgain(*db, m_config.table->config().table, id);
            SyncExchange::log(QStringLiteral("⏳ SyncService: %1 — copie du serveur non vérifiée, reste en attente").arg(plan.label));
            co_return;
        }
    }
    if (sent.saved()) {
        // Where an answer lists what it created, as in [{"id":40},{"id":41}], the first entry is
        // this row and stands in for the list. An empty list stays as it is and leads to
        // markSyncedRow.
        QVariant data = sent.result.value(QStringLiteral("data"));
        if (creation && m_config.answerListsCreatedRow && data.typeId() == QMetaType::QVariantList &&
            !data.toList().isEmpty())
            data = data.toList().constFirst();
        if (m_config.acceptedAnswer)
            m_config.acceptedAnswer(id, sent.body);
        std::optional<qint64> storedId;
        if (plan.removeOnSuccess) {
            co_await m_config.table->deletePermanently(id);
        } else if (data.typeId() == QMetaType::QVariantMap) {
            // The server's version of the row replaces the local one.
            storedId = co_await adoptServerRow(id, data, row);
        } else if (id != 0) {
            co_await markSyncedRow(id);
        }
        // Follow-ups go to the id the row has after storing, or to its former id when the answer
        // brought no server row. The former id is taken from the row as text, because that is how
        // it stands in the planned paths.
        const qint64 keptId = storedId.value_or(id);
        if (!plan.then.isEmpty()) {
            const QString formerId = row.value(QStringLiteral("id")).toString().trimmed();
            for (HttpRequest &request : plan.then)
                request = followingRequestUnderId(std::move(request), formerId, QString::number(keptId));
            const bool followed = co_await sendFollowing(keptId, plan);
            // sendFollowing has already recorded why it stopped, so the change is not logged as
            // accepted and the update after a creation is not sent.
            if (!followed)
                co_return;
        }
        if (creation && m_config.updateAfterCreate && storedId)
            co_await sendAfterCreate(*storedId);
        logAccepted(creation, id, plan, sent);
        co_return;
    }
    // Without any answer the creation may have arrived: the row stays in
    // flight and is looked up before it is sent again (where its table can
    // recognise the back end's copy; where it cannot, the pending-changes
    // view says it may arrive twice). An answer settles it.
    const SyncedTableConfig::CreateMatch &match = m_config.table->config().createMatch;
    // A creation answered with, say, a 422 goes back to waiting before the refusal is recorded
    // below. One that got no answer stays in flight if its table can match the copy or declares
    // that it may arrive twice; with neither, it goes back to waiting as well.
    if (creation && (!sent.unanswered() || !(match.declared() || match.mayArriveTwice))) {
        m_fence.ensureValid();
        SqliteConnection *db = co_await m_config.table->owner().database();
        SyncExchange::markWaitingAgain(*db, m_config.table->config().table, id);
    }
    if (!noun.isEmpty() && sent.unanswered())
        SyncExchange::log(creation ? QStringLiteral("⏳ SyncService: %1 reste pending (local=%2)").arg(noun).arg(id)
                     : QStringLiteral("⏳ SyncService: %1 reste pending (update ID=%2)").arg(noun).arg(id));
    if (sent.refused() && !m_config.refusalStaysPending)
        co_await refuse(id, plan.label, sent, plan.category);
    else
        failed(id, plan.label, sent, plan.category);
}

bool TableSyncStep::alreadyExists(const Sent &sent) const
{
    if (m_config.alreadyExists)
        return m_config.alreadyExists(sent);
    // Both codes can also mean ordinary refusals, 422 being common for failed validation. Without
    // a sent key on the creation there is nothing to suggest that the row is already there, so the
    // answer is left to count as a refusal.
    return (sent.status == 409 || sent.status == 422) && !m_config.table->config().createMatch.sentKey.isEmpty();
}

QCoro::Task<void> TableSyncStep::pushAgain(qint64 id)
{
    // Read anew because adoptCopy has just rewritten the row under the server's id; the caller's
    // copy still has the old id and status.
    const std::optional<QVariantMap> row = co_await m_config.table->rowById(id, true);
    if (!row)
        co_return;
    if (row->value(QStringLiteral("is_deleted")).toInt() == 1)
        co_await deletion(*row);
    else
        co_await change(*row, true);
}

QCoro::Task<bool> TableSyncStep::sendFollowing(qint64 id, PushPlan plan)
{
    for (const HttpRequest &request : std::as_const(plan.then)) {
        const Sent sent = co_await send(request);
        if (m_config.thenAnswered) {
            m_fence.ensureValid();
            co_await m_config.thenAnswered(id, sent);
        }
        if (sent.saved())
            continue;
        // The main request has been accepted and the row may already be stored as synced. Unless
        // the follow-up was refused, the row must be set back to pending, or the requests not yet
        // sent would be forgotten.
        if (sent.refused() && !m_config.refusalStaysPending) {
            co_await refuse(id, plan.label, sent, plan.category);
        } else {
            // The rest of the row waits for the next run.
            co_await markWaiting(id);
            failed(id, plan.label, sent, plan.category);
        }
        co_return false;
    }
    co_return true;
}

// Sends the rest of a row whose creation carried only part of it. The row is set to pending first,
// so that if this update fails a later run still finds it.
QCoro::Task<void> TableSyncStep::sendAfterCreate(qint64 serverId)
{
    // The update can itself end in a creation, when the back end answers that the row is missing,
    // and answered() would then come back here. The flag cuts that circle after one round.
    if (m_completing)
        co_return;
    co_await markWaiting(serverId);
    const std::optional<QVariantMap> row = co_await m_config.table->rowById(serverId, true);
    // A row deleted in the meantime is not updated. It stays pending, so the deletion pass can
    // pick it up.
    if (!row || daovalues::integerOrNone(row->value(QStringLiteral("is_deleted"))) == 1)
        co_return;
    m_completing = true;
    try {
        co_await change(*row);
    } catch (...) {
        // Cleared for any exception, cancellation included. A flag left standing would make later
        // creations skip their update for as long as this object lives.
        m_completing = false;
        throw;
    }
    m_completing = false;
}

QCoro::Task<bool> TableSyncStep::rowIsLocalOnly(QVariantMap row, qint64 id)
{
    if (m_config.localOnly) {
        const bool local = co_await m_config.localOnly(std::move(row));
        co_return local;
    }
    const bool local = co_await m_config.table->isLocalOnly(id);
    co_return local;
}

QCoro::Task<void> TableSyncStep::markWaiting(qint64 id)
{
    m_fence.ensureValid();
    SqliteConnection *db = co_await m_config.table->owner().database();
    // SQL cannot bind a table name, so it is put into the text; it comes from the config, whose
    // texts are fixed in code. The id is bound as a value.
    db->execute(QStringLiteral("UPDATE %1 SET sync_status = 'pending' WHERE id = ?").arg(m_config.table->config().table),
                {id});
}

QCoro::Task<void> TableSyncStep::markSyncedRow(qint64 id)
{
    m_fence.ensureValid();
    if (m_config.markSynced)
        co_await m_config.markSynced(id);
    else
        co_await m_config.table->markAsSynced(id);
}

// Stores the in-flight status and returns the row with that status, so that the caller's copy
// agrees with the table. The row must already carry its sent key, which callers add with
// withSentKey.
QCoro::Task<QVariantMap> TableSyncStep::markInFlight(QVariantMap row)
{
    m_fence.ensureValid();
    SqliteConnection *db = co_await m_config.table->owner().database();
    const SyncedTableConfig &table = m_config.table->config();
    SyncExchange::markInFlight(*db, table.table, table.createMatch.sentKey, row);
    row.insert(QStringLiteral("sync_status"), SyncedTableConfig::inFlightStatus());
    co_return row;
}

QCoro::Task<SyncExchange::CreatedCopy> TableSyncStep::findCopy(QVariantMap row, bool sameValues)
{
    const SyncedTableConfig::CreateMatch &match = m_config.table->config().createMatch;
    if (!match.declared()) {
        // No way to recognise the back end's copy: sent again.
        SyncExchange::CreatedCopy none;
        none.state = SyncExchange::CreatedCopy::State::Absent;
        co_return none;
    }
    auto instanceId = m_fence.instanceId();
    // A run without an establishment falls back on the one the row itself names, so that the
    // lookup can still be narrowed.
    if (!instanceId)
        instanceId = daovalues::integerOrNone(row.value(QStringLiteral("instance_id")));
    const QString resource = m_config.rowResource ? m_config.rowResource(row) : m_config.resource;
    QJsonObject sent;
    // The body is built only on request. Otherwise the object stays empty and the lookup goes by
    // the table's match alone.
    if (sameValues)
        sent = co_await creationBody(row);
    SyncExchange::CreatedCopy copy =
        co_await SyncExchange::findCreatedCopy(m_client, resource, match, row, instanceId, sent);
    co_return copy;
}

QCoro::Task<QJsonObject> TableSyncStep::creationBody(QVariantMap row)
{
    if (!m_config.planPush)
        co_return payload(row);
    // A planned creation: the JSON body its plan sends.
    try {
        const qint64 id = SyncExchange::idOf(row.value(QStringLiteral("id")));
        const std::optional<PushPlan> plan = co_await planFor(row, PushKind::Creation, id);
        // A multipart body is not JSON and cannot be compared value by value, so such a plan
        // yields the empty object returned at the end.
        if (plan && plan->request.multipart.isEmpty()) {
            const QJsonDocument doc = QJsonDocument::fromJson(plan->request.body);
            if (doc.isObject())
                co_return doc.object();
        }
    } catch (const std::exception &) {
        // Without a body, the key alone decides.
    }
    co_return QJsonObject();
}

// Clears up creations that were sent without their answer being seen. If the back end has the
// copy, it is adopted; if it does not, the row waits again and may be sent; if it cannot tell, the
// row stays in flight and the push passes over it. This has to come before pendingRows is read, or
// a creation could be sent twice.
QCoro::Task<void> TableSyncStep::settleInFlight()
{
    if (!m_config.table)
        co_return;
    try {
        const QList<QVariantMap> rows = co_await m_config.table->inFlightRows(m_fence.instanceId(), m_fence.sendable());
        for (const QVariantMap &row : rows) {
            const qint64 id = SyncExchange::idOf(row.value(QStringLiteral("id")));
            const SyncExchange::CreatedCopy copy = co_await findCopy(row, true);
            if (copy.state == SyncExchange::CreatedCopy::State::Unknown) {
                // The back end does not answer: nothing is sent blind.
                SyncExchange::log(QStringLiteral("⏳ SyncService: %1 en vol non vérifiées, serveur injoignable").arg(m_config.label));
                // The first lookup without an answer ends the loop. The rows after it keep their
                // in-flight status and are tried at the next settling.
                co_return;
            }
            m_fence.ensureValid();
            if (copy.state == SyncExchange::CreatedCopy::State::Found) {
                // The returned id is not needed here: values that still have to go out were stored
                // as pending, and the next reading of the pending rows finds them.
                co_await adoptCopy(id, copy.row, row, copy.byNaturalKey);
                SyncExchange::log(QStringLiteral("✅ SyncService: %1 retrouvée sur le serveur (local=%2, serveur=%3)")
                                      .arg(labelOf(row))
                                      .arg(id)
                                      .arg(copy.row.value(QStringLiteral("id")).toVariant().toString()));
            } else {
                SqliteConnection *db = co_await m_config.table->owner().database();
                SyncExchange::markWaitingAgain(*db, m_config.table->config().table, id);
            }
        }
    } catch (const std::exception &e) {
        SyncExchange::log(QStringLiteral("❌ SyncService: Erreur lors de la vérification des %1 envoyées - %2").arg(m_config.label, QString::fromUtf8(e.what())));
    }
}

bool TableSyncStep::stillInFlight(const QVariantMap &row)
{
    // Read after the settling: the back end could not tell whether it holds
    // this creation, so it is not sent blind.
    return row.value(QStringLiteral("sync_status")).toString() == SyncedTableConfig::inFlightStatus();
}

// Puts the back end's copy in place of the local row without losing what was edited here in
// between. Say row -4 left with nom "A" and was then changed to "B": it becomes the copy's row 90,
// "B" is written back over "A" as pending, and 90 is returned. None is returned when nothing is
// left to send.
QCoro::Task<std::optional<qint64>> TableSyncStep::adoptCopy(qint64 localId, QJsonObject copy, QVariantMap row,
                                                             bool byNaturalKey)
{
    const std::optional<qint64> serverId = co_await adoptServerRow(localId, QVariant(copy.toVariantMap()), row);
    const qint64 keptId = serverId.value_or(localId);
    const QString &table = m_config.table->config().table;
    // Values edited here after the creation left differ from the copy: they
    // stay, under the server's id, and go out as an update.
    // The match's own columns are the copy's by definition (the natural
    // key's only when it found the copy).
    const SyncedTableConfig::CreateMatch &match = m_config.table->config().createMatch;
    QVariantMap edited;
    const QJsonObject sent = payload(row);
    for (auto it = sent.begin(); it != sent.end(); ++it) {
        // Columns that say nothing about a local edit are passed over: those by which the copy was
        // recognised, and those missing on either side, for which there is nothing to compare.
        if (it.key() == match.sentKey || it.key() == QLatin1String("uuid") ||
            (byNaturalKey && match.naturalKey.contains(it.key())) ||
            !copy.contains(it.key()) ||
            !row.contains(it.key()))
            continue;
        // Both sides are compared by their text form because the database and the JSON may hold
        // one value under different types. A direct comparison could take that for an edit and
        // send a needless update.
        if (json::textForm(copy.value(it.key()).toVariant()) != json::textForm(it.value().toVariant()))
            edited.insert(it.key(), row.value(it.key()));
    }
    const bool deleted = daovalues::integerOrNone(row.value(QStringLiteral("is_deleted"))) == 1;
    if (m_config.updateAfterCreate && !deleted) {
        // The copy holds only what the creation carried: the row goes out.
        co_await markWaiting(keptId);
        co_return keptId;
    }
    if (edited.isEmpty() && !deleted)
        co_return std::nullopt;
    edited.insert(QStringLiteral("sync_status"), QStringLiteral("pending"));
    // Adopting the copy brought in its time stamp. The local one is put back, so that an edit made
    // here is dated by when it was made; a deletion gets the current time further down.
    edited.insert(QStringLiteral("updated_at"), row.value(QStringLiteral("updated_at")));
    if (deleted) {
        // Deleted here since: the deletion goes out to the server's id.
        edited.insert(QStringLiteral("is_deleted"), 1);
        edited.insert(QStringLiteral("updated_at"), daovalues::nowText());
    }
    m_fence.ensureValid();
    SqliteConnection *db = co_await m_config.table->owner().database();
    SyncedTable::updateRow(*db, table, edited, keptId);
    co_return keptId;
}

// Does everything about a server row that may have to wait, so that the swap itself can run
// without suspending inside its transaction. An answer without a usable id writes no server row:
// the local row is marked synced and an empty result tells the caller that no swap is due.
QCoro::Task<TableSyncStep::PreparedRow> TableSyncStep::prepareServerRow(qint64 localId, QVariant data, QVariantMap row)
{
    QJsonObject json = QJsonObject::fromVariantMap(data.toMap());
    if (m_config.serverRow)
        json = m_config.serverRow(row, json);
    const std::optional<qint64> serverId =
        m_config.serverRowId ? m_config.serverRowId(json) : SyncExchange::jsonId(json.value(QStringLiteral("id")));
    if (!serverId) {
        // A row without an id could only be stored beside the local one.
        if (localId != 0)
            co_await markSyncedRow(localId);
        co_return PreparedRow{};
    }
    if (!m_config.serverRowWriter)
        throw std::logic_error("no server-row writer for this table");
    PreparedRow prepared;
    prepared.serverId = serverId;
    prepared.swap.writeServerRow = co_await m_config.serverRowWriter(json);
    // A local id that is no number (written by an older version) moves too.
    const QString localText = row.value(QStringLiteral("id")).toString().trimmed();
    // The old id is the number where there is one. With localId 0 the row's own text is used, so
    // an id such as "tmp-8" is replaced as well. Empty text or "0" names no local row: the swap's
    // ids stay unset, leaving just the write of the server's row.
    const QVariant oldId = localId != 0 ? QVariant(localId)
                           : (localText.isEmpty() || localText == QLatin1String("0")) ? QVariant()
                                                                                      : QVariant(localText);
    if (serverId && !oldId.isNull()) {
        prepared.swap.oldId = oldId;
        prepared.swap.newId = QVariant(*serverId);
    }
    co_return prepared;
}

QCoro::Task<std::optional<qint64>> TableSyncStep::adoptServerRow(qint64 localId, QVariant data, QVariantMap row)
{
    const PreparedRow prepared = co_await prepareServerRow(localId, std::move(data), std::move(row));
    if (!prepared.serverId)
        co_return std::nullopt;
    // The preparation may have waited, and a session that ended meanwhile must not have another
    // session's row written into the tables.
    m_fence.ensureValid();
    SqliteConnection *db = co_await m_config.table->owner().database();
    // The server row, the removal of the local one and every reference to
    // the old id land together or not at all.
    const SyncExchange::RowSwap &swap = prepared.swap;
    SyncExchange::replaceLocalRow(*db, m_config.table->config().table, swap.oldId, swap.newId, swap.writeServerRow);
    // Set only after the replacement went through, since pushOne reports this id as the place
    // where the row is now stored.
    m_lastStoredId = prepared.serverId;
    co_return prepared.serverId;
}

QList<QVariantMap> TableSyncStep::readyToSend(const QList<QVariantMap> &rows) const
{
    return SyncExchange::readyToSend(m_config.table->config().table, rows);
}

QCoro::Task<void> TableSyncStep::refuse(qint64 id, QString label, Sent sent, QString category)
{
    m_fence.ensureValid();
    SqliteConnection *db = co_await m_config.table->owner().database();
    SyncExchange::refuse(*db, m_service, m_config.table->config().table, id, label,
                         category.isEmpty() ? m_config.key : category, sent.result);
}

// Reports a failure that settles nothing and leaves the row untouched, so it stays due for a later
// run. The console line is written in any case, the user's failure log only with recordFailures.
void TableSyncStep::failed(qint64 id, const QString &label, const Sent &sent, const QString &category)
{
    SyncExchange::log(QStringLiteral("⚠️ SyncService: Échec pour %1 - %2").arg(label, sent.result.value(QStringLiteral("message")).toString()));
    if (m_config.recordFailures)
        m_service.recordPushResult(sent.result, label, QString::number(id),
                                   category.isEmpty() ? m_config.key : category);
}

// Reads one list, or one per parent row when pullLists is set, and returns how many rows were
// stored.
QCoro::Task<int> TableSyncStep::pull()
{
    SyncExchange::log(SyncLogTexts::line(SyncLogEvent::PullStart, m_config.key, m_config.label));
    const auto instanceId = m_fence.instanceId();
    int count = 0;
    QStringList lists{m_config.resource};
    try {
        if (m_config.pullLists)
            lists = co_await m_config.pullLists(instanceId);
    } catch (const std::exception &e) {
        SyncExchange::log(SyncLogTexts::line(SyncLogEvent::PullFailed, m_config.key, m_config.label).arg(QString::fromUtf8(e.what())));
        if (m_config.failuresEscape)
            throw;
        co_return count;
    }
    for (const QString &list : std::as_const(lists)) {
        try {
            count += co_await pullList(list);
        } catch (const SyncCancelled &) {
            // Kept apart from the handler below, which would log the end of the session as a
            // failed list and go on to the next one.
            throw;
        } catch (const std::exception &e) {
            SyncExchange::log(SyncLogTexts::line(SyncLogEvent::PullFailed, m_config.key, m_config.label).arg(QString::fromUtf8(e.what())));
            if (m_config.failuresEscape)
                throw;
            // With one list per parent, the failure of one does not stop the others. The single
            // list of the plain form has no others, so the pull ends without its closing line.
            if (!m_config.pullLists)
                co_return count;
        }
    }
    SyncExchange::log(SyncLogTexts::line(SyncLogEvent::Pulled, m_config.key, m_config.label).arg(count));
    co_return count;
}

// Reads pages until the back end names no next one. A failed request or an unsuccessful answer
// ends the list quietly, and the pages stored before it remain.
QCoro::Task<int> TableSyncStep::pullList(QString resource)
{
    const auto instanceId = m_fence.instanceId();
    int count = 0;
    {
        for (int page = 1;; ++page) {
            QUrlQuery query = RestServiceBase::listQuery(page, m_config.pullPageSize);
            for (const auto &[name, value] : m_config.pullQuery)
                query.addQueryItem(name, value);
            if (instanceId && m_config.pullWithInstance)
                query.addQueryItem(QStringLiteral("instance_id"), QString::number(*instanceId));
            const HttpResult result = co_await m_client.request(HttpRequest::get(resource, query));
            if (!result.ok())
                break;
            const ApiEnvelope envelope = ApiEnvelope::fromResponse(result.response());
            // Only an object can carry a success flag; a bare array as body is taken as the rows
            // themselves.
            if (envelope.isObject() && !envelope.successFlag())
                break;
            // No paging block: this is the only page.
            const auto pagination = envelope.pagination();
            const std::optional<QJsonArray> checked = checkedRows(result.response());
            if (!checked) {
                if (m_config.failuresEscape)
                    throw std::runtime_error(m_unreadable->toStdString());
                break;
            }
            const QJsonArray items = *checked;
            if (m_config.storePage) {
                count += co_await storePulledPage(items);
                if (!pagination || !PagedRead::hasNext(page, pagination))
                    break;
                continue;
            }
            for (const QJsonValue &item : items) {
                const QJsonObject json = withRunInstance(item.toObject());
                const auto id = SyncExchange::jsonId(json.value(QStringLiteral("id")));
                // A row the back end marks as deleted is skipped, not removed here. Removal
                // belongs to the reconciliation, where such a row is missing from the ids to keep.
                if (!id || jsonTrue(json.value(QStringLiteral("is_deleted"))))
                    continue;
                try {
                    // A twin with local work waits for its own push.
                    const auto status = co_await m_config.table->syncStatus(*id);
                    const auto local = co_await m_config.table->rowById(*id, false);
                    // Only a live local row that is pending or in flight holds the pulled copy
                    // back. With pullLeavesPendingRows off the copy goes to store() regardless,
                    // and the conflict rule chooses between the two.
                    if (m_config.pullLeavesPendingRows && local && status &&
                        (*status == QLatin1String("pending") || *status == SyncedTableConfig::inFlightStatus())) {
                        SyncExchange::log(QStringLiteral("⚠️ SyncService: Modifications locales non synchronisées (%1, ID: %2)")
                                .arg(m_config.label).arg(*id));
                        continue;
                    }
                    m_fence.ensureValid();
                    co_await m_config.store(json, true);
                    ++count;
                } catch (const std::exception &e) {
                    SyncExchange::log(QStringLiteral("❌ SyncService: Erreur lors du parsing (%1) - %2").arg(m_config.label, QString::fromUtf8(e.what())));
                }
            }
            if (!pagination || !PagedRead::hasNext(page, pagination))
                break;
        }
    }
    co_return count;
}

QJsonObject TableSyncStep::withRunInstance(QJsonObject json) const
{
    const QJsonValue named = json.value(QStringLiteral("instance_id"));
    // Fills in just what is missing: in a run for establishment 3, {"id":5} gains instance_id 3,
    // while a row naming establishment 4 keeps it.
    if (m_config.pullNamesInstance && (named.isNull() || named.isUndefined()))
        if (const auto instanceId = m_fence.instanceId())
            json.insert(QStringLiteral("instance_id"), *instanceId);
    return json;
}

std::optional<QJsonArray> TableSyncStep::checkedRows(const HttpResponse &response)
{
    const std::optional<QString> problem = PageCheck::listProblem(response, m_config.rows);
    if (!problem)
        return ApiEnvelope::fromResponse(response).data().toArray();
    // Nothing of the page is stored: one row that does not read means the
    // others cannot be trusted either.
    m_unreadable = PageCheck::unreadable(m_config.label);
    SyncExchange::log(QStringLiteral("❌ SyncService: %1 - %2").arg(*m_unreadable, *problem));
    return std::nullopt;
}

void TableSyncStep::logParseError(const QString &error) const
{
    SyncExchange::log(QStringLiteral("❌ SyncService: Erreur lors du parsing (%1) - %2").arg(m_config.label, error));
}

// Stores a pulled page in one unit of work and returns how many rows had no failure, which
// includes rows the conflict rule kept as they were. An exception is logged and counts as 0, so
// the caller goes on to the next page.
QCoro::Task<int> TableSyncStep::storePulledPage(QJsonArray items)
{
    QList<QJsonObject> rows;
    QList<qint64> ids;
    for (const QJsonValue &item : std::as_const(items)) {
        const QJsonObject json = withRunInstance(item.toObject());
        const auto id = SyncExchange::jsonId(json.value(QStringLiteral("id")));
        if (!id || jsonTrue(json.value(QStringLiteral("is_deleted"))))
            continue;
        rows.append(json);
        ids.append(*id);
    }
    if (rows.isEmpty())
        co_return 0;
    try {
        // A twin with local work waits for its own push.
        QSet<qint64> twins;
        // Asks about the whole page in one go, where the row-by-row form asks for each id. rows
        // and ids are filled side by side, so index i means the same row in both.
        if (m_config.pullLeavesPendingRows)
            twins = co_await m_config.table->livePendingAmong(ids);
        QList<QJsonObject> stored;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (twins.contains(ids.at(i))) {
                SyncExchange::log(QStringLiteral("⚠️ SyncService: Modifications locales non synchronisées (%1, ID: %2)")
                                      .arg(m_config.label)
                                      .arg(ids.at(i)));
                continue;
            }
            stored.append(rows.at(i));
        }
        if (stored.isEmpty())
            co_return 0;
        m_fence.ensureValid();
        const QStringList failures = co_await m_config.storePage(stored, true);
        int written = 0;
        for (const QString &failure : failures) {
            if (failure.isEmpty())
                ++written;
            else
                logParseError(failure);
        }
        co_return written;
    } catch (const std::exception &e) {
        logParseError(QString::fromUtf8(e.what()));
    }
    co_return 0;
}

// For an unpaged refresh list. Unlike storePulledPage, it holds nothing back for waiting local
// work; the conflict rule inside storePage decides row by row.
QCoro::Task<void> TableSyncStep::storeRefreshedPage(QJsonArray items)
{
    QList<QJsonObject> rows;
    for (const QJsonValue &item : std::as_const(items)) {
        if (item.isObject())
            rows.append(item.toObject());
    }
    if (rows.isEmpty())
        co_return;
    try {
        m_fence.ensureValid();
        const QStringList failures = co_await m_config.storePage(rows, true);
        for (const QString &failure : failures) {
            if (!failure.isEmpty())
                logParseError(failure);
        }
    } catch (const std::exception &e) {
        logParseError(QString::fromUtf8(e.what()));
    }
}

QCoro::Task<void> TableSyncStep::reconcile()
{
    // Rows may only be marked deleted within one establishment, so without one there is nothing to
    // reconcile.
    if (!m_fence.instanceId())
        co_return;
    // Built before the co_await: a braced temporary in its operand is
    // destroyed twice by some compilers.
    TableSyncConfig::Refresh list;
    list.resource = m_config.resource;
    list.pageSize = m_config.reconcilePageSize;
    list.query = m_config.pullQuery;
    try {
        co_await readWholeList(std::move(list));
    } catch (const std::exception &e) {
        SyncExchange::log(QStringLiteral("❌ SyncService: Erreur lors de la réconciliation des %1 - %2").arg(m_config.label, QString::fromUtf8(e.what())));
    }
}

// A serverRowId hook that throws counts as a row without an id. readWholeList then goes on storing
// the others but no longer trusts the listing to tell what was deleted.
std::optional<qint64> TableSyncStep::listedRowId(const QJsonObject &json) const
{
    if (!m_config.serverRowId)
        return SyncExchange::jsonId(json.value(QStringLiteral("id")));
    try {
        return m_config.serverRowId(json);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// Stores every live row of a list page by page while collecting the ids, and at the end has the
// table mark as deleted what was not listed. Since a row wrongly thought missing would vanish from
// the user's data, each early return and each doubt about completeness skips that last step. Pages
// stored up to then remain.
QCoro::Task<void> TableSyncStep::readWholeList(TableSyncConfig::Refresh list)
{
    const auto instanceId = m_fence.instanceId();
    const QString resource = list.resource.isEmpty() ? m_config.resource : list.resource;
    QSet<qint64> ids;
    bool confirmedEmpty = false;
    // Only a listing whose every row was had and named tells what the back
    // end no longer holds.
    bool whole = true;
    qsizetype seen = 0;
    for (int page = 1;; ++page) {
        QUrlQuery query = RestServiceBase::listQuery(page, list.pageSize);
        for (const auto &[name, value] : list.query)
            query.addQueryItem(name, value);
        if (list.withInstance && instanceId)
            query.addQueryItem(QStringLiteral("instance_id"), QString::number(*instanceId));
        const HttpResult result = co_await m_client.request(HttpRequest::get(resource, query));
        const HttpResponse *response = result.anyResponse();
        const ApiEnvelope envelope = response ? ApiEnvelope::fromResponse(*response) : ApiEnvelope();
        if (result.ok() && response->status == 200 && !envelope.isObject()) {
            // Called for its effect: if the body is no readable list, it sets m_unreadable and
            // logs why. Its rows are not used.
            checkedRows(*response);
            co_return;
        }
        if (!result.ok() || response->status != 200 || !envelope.successFlag()) {
            SyncExchange::log(QStringLiteral("⚠️ SyncService: Réconciliation interrompue (HTTP %1)").arg(response ? response->status : 0));
            co_return;
        }
        // A page refused whole stores nothing and marks nothing deleted.
        const std::optional<QJsonArray> checked = checkedRows(*response);
        if (!checked)
            co_return;
        const QJsonArray items = *checked;
        // Counted before any row is passed over, because the total the back end states is compared
        // with what it sent and not with what was stored.
        seen += items.size();
        const auto pagination = envelope.pagination();
        // Stays empty when no total was sent. An empty optional does not equal 0, so an empty
        // first page confirms an empty table only if the back end wrote the 0 itself.
        const std::optional<int> total = statedTotal(envelope);
        // Only a page 1 that says outright it holds nothing confirms an
        // empty table; an empty page without a total proves nothing.
        if (page == 1 && items.isEmpty())
            confirmedEmpty = total == 0;
        QList<QJsonObject> listed;
        for (const QJsonValue &item : std::as_const(items)) {
            if (!item.isObject()) {
                whole = false;
                continue;
            }
            const QJsonObject json = withRunInstance(item.toObject());
            // Leaves the id out without casting doubt on the listing: the back end has told us
            // about this row, and being absent from ids gets the local copy marked deleted.
            if (jsonTrue(json.value(QStringLiteral("is_deleted"))))
                continue;
            const auto id = listedRowId(json);
            if (!id) {
                whole = false;
                continue;
            }
            // Recorded before the row is stored. If storing fails, the back end still has the row,
            // and the local copy must not be marked deleted because of it.
            ids.insert(*id);
            if (m_config.storePage) {
                listed << json;
                continue;
            }
            try {
                m_fence.ensureValid();
                co_await m_config.store(json, true);
            } catch (const std::exception &e) {
                logParseError(QString::fromUtf8(e.what()));
            }
        }
        // A table that stores pages stores the listed page in one unit.
        if (!listed.isEmpty()) {
            m_fence.ensureValid();
            const QStringList failures = co_await m_config.storePage(listed, true);
            for (const QString &failure : failures)
                if (!failure.isEmpty())
                    logParseError(failure);
        }
        if (!PagedRead::hasNext(page, pagination)) {
            // Stopped by the cap, by a back end that fell behind the page
            // asked, or short of the total it states: rows went unread.
            if (pagination && (pagination->currentPage != page || pagination->currentPage < pagination->lastPage))
                whole = false;
            // With a stated total of 450 and 200 rows a page, three pages bring 200 + 200 + 50 and
            // the listing is whole. If reading ends after two, seen is 400 and nothing may be
            // marked deleted.
            if (total && seen < *total)
                whole = false;
            break;
        }
    }
    if (!m_config.table || !list.withInstance || !instanceId)
        co_return;
    if (!whole) {
        SyncExchange::log(QStringLiteral("⚠️ SyncService: markDeletedExcept ignoré (liste des %1 incomplète)").arg(m_config.label));
        co_return;
    }
    // ids can also be empty when the page had rows but all were flagged deleted. That is not a
    // confirmed empty table either, so the local rows are left alone.
    if (ids.isEmpty() && !confirmedEmpty) {
        SyncExchange::log(QStringLiteral("⚠️ SyncService: markDeletedExcept ignoré (liste vide non confirmée)"));
        co_return;
    }
    m_fence.ensureValid();
    co_await m_config.table->markDeletedExcept(ids, instanceId, confirmedEmpty);
}

// Runs push and refresh in the configured order. Here a failure in one skips the other, unlike the
// phases of run(). Apart from a cancellation, which is passed on, it is logged and goes no
// further: run() judges the step by the unreadable note and the fence.
QCoro::Task<void> TableSyncStep::runShared()
{
    std::optional<QString> failure;
    try {
        if (m_config.refreshFirst)
            co_await refreshLists();
        if (m_config.table)
            co_await pushShared();
        if (!m_config.refreshFirst)
            co_await refreshLists();
    } catch (const SyncCancelled &) {
        throw;
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("erreur inconnue");
    }
    if (!failure) {
        // An unreadable page does not throw, so it has to be asked for here; otherwise the log
        // would claim success for a step that run() then reports as failed.
        if (!m_config.successLine.isEmpty() && !m_unreadable)
            SyncExchange::log(m_config.successLine);
        co_return;
    }
    SyncExchange::log(QStringLiteral("❌ SyncService: %1 - %2").arg(m_config.operation, *failure));
    if (!m_config.module.isEmpty())
        m_service.logSyncFailure(QStringLiteral("Erreur module ") + m_config.module, m_config.key, *failure);
}

// The push of the refresh shape. It calls deletion() and change() directly, without the per-row
// catch that push() has, so an exception from one row ends the push and reaches runShared.
QCoro::Task<void> TableSyncStep::pushShared()
{
    co_await settleInFlight();
    if (m_config.pushDeletions) {
        const QList<QVariantMap> deletions = co_await m_config.table->pendingRows(true, m_fence.instanceId(), m_fence.sendable());
        for (const QVariantMap &row : deletions) {
            if (stillInFlight(row))
                continue;
            // Here a deletion concerns only this device: the row is dropped from the table and no
            // request is sent.
            if (m_config.purgeDeletions) {
                const qint64 id = SyncExchange::idOf(row.value(QStringLiteral("id")));
                if (id != 0)
                    co_await m_config.table->deletePermanently(id);
                continue;
            }
            co_await deletion(row);
        }
    }
    const QList<QVariantMap> pending = co_await m_config.table->pendingRows(false, m_fence.instanceId(), m_fence.sendable());
    for (const QVariantMap &row : readyToSend(pending))
        if (!stillInFlight(row))
            co_await change(row);
}

QCoro::Task<void> TableSyncStep::refreshLists()
{
    const auto instanceId = m_fence.instanceId();
    for (const TableSyncConfig::Refresh &list : m_config.refresh) {
        // A paged list is read to its end, and what it no longer holds goes.
        if (list.pageSize > 0 && !list.storeData) {
            co_await readWholeList(list);
            continue;
        }
        QUrlQuery query;
        // With a page size, this point is reached only if storeData is set, since other paged
        // lists went to readWholeList above. The hook is given the first page and no further one.
        if (list.pageSize > 0)
            query = RestServiceBase::listQuery(1, list.pageSize);
        for (const auto &[name, value] : list.query)
            query.addQueryItem(name, value);
        if (list.withInstance && instanceId)
            query.addQueryItem(QStringLiteral("instance_id"), QString::number(*instanceId));
        const QString resource = list.resource.isEmpty() ? m_config.resource : list.resource;
        const HttpResult result = co_await m_client.request(HttpRequest::get(resource, query));
        // A list that cannot be had leaves the local rows as they are.
        if (!result.ok())
            continue;
        const ApiEnvelope envelope = ApiEnvelope::fromResponse(result.response());
        if (result.response().status == 200 && !envelope.isObject()) {
            checkedRows(result.response());
            continue;
        }
        if (result.response().status != 200 || !envelope.successFlag())
            continue;
        m_fence.ensureValid();
        if (list.storeData) {
            // The hook takes over everything for this list, including what to do with rows it no
            // longer holds; nothing is marked deleted here.
            co_await list.storeData(envelope.data());
            continue;
        }
        const std::optional<QJsonArray> checked = checkedRows(result.response());
        if (!checked)
            continue;
        const QJsonArray items = *checked;
        if (m_config.storePage) {
            co_await storeRefreshedPage(items);
            continue;
        }
        for (const QJsonValue &item : std::as_const(items)) {
            if (!item.isObject())
                continue;
            try {
                m_fence.ensureValid();
                co_await m_config.store(withRunInstance(item.toObject()), true);
            } catch (const std::exception &e) {
                SyncExchange::log(QStringLiteral("❌ SyncService: Erreur lors du parsing (%1) - %2").arg(m_config.label, QString::fromUtf8(e.what())));
            }
        }
    }
}

// Wraps a step for the service's run order. The lambdas keep a plain pointer, so the TableSyncStep
// must outlive the SyncStep made from it and must not move.
SyncStep tableStep(const QString &name, TableSyncStep &step)
{
    TableSyncStep *raw = &step;
    SyncStep made{name, {}, step.config().table ? step.config().table->config().table : QString(),
                  [raw](SyncFence fence, QVariant id) { return raw->pushOne(std::move(fence), std::move(id)); }};
    made.run = [raw](SyncFence fence) { return raw->runStep(std::move(fence)); };
    return made;
}

// For a step object that may be replaced: `current` is called anew at each run or single push, so
// no reference to an older object is kept. The table's name is passed in, so that making the entry
// does not need the object yet. The object returned must stay alive until the task it started has
// ended.
SyncStep tableStep(const QString &name, const QString &table, std::function<TableSyncStep &()> current)
{
    SyncStep made{name, {}, table,
                  [current](SyncFence fence, QVariant id) { return current().pushOne(std::move(fence), std::move(id)); }};
    made.run = [current](SyncFence fence) { return current().runStep(std::move(fence)); };
    return made;
}

} // namespace app
