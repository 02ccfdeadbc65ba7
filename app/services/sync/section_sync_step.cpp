/*
 * Synchronises the sections in three stages: waiting deletions, then creations and changes, then a
 * page by page read of the back end's list. run() takes the fence from the shared support object
 * first, because the row selections and the pull rely on it. Requests go through that support
 * object, and each answer decides what happens to the local row. A std::exception that escapes a
 * stage skips the remaining ones and is logged, not passed on.
 */
#include "app/services/sync/section_sync_step.h"

#include "app/data/models/section.h"
#include "app/database/daos/section_dao.h"
#include "app/services/sync/sync_service.h"
#include "app/data/instance_scope.h"

#include <QJsonArray>

#include <stdexcept>

namespace app {

namespace {

// Absent values are treated differently by field: cycle and code become empty strings,
// nombre_sessions becomes 1, classe_id is sent as an explicit null, and instance_id is left out
// altogether.
QJsonObject bodyOf(const QVariantMap &row)
{
    const Section section = SectionDao::fromRow(row);
    QJsonObject body{{QStringLiteral("nom"), section.nom},
                     {QStringLiteral("cycle"), section.cycle.value_or(QString())},
                     {QStringLiteral("code"), section.code.value_or(QString())},
                     {QStringLiteral("nombre_sessions"), section.nombreSessions.value_or(1)},
                     {QStringLiteral("codes_sessions"), QJsonArray::fromStringList(section.codesSessions())}};
    const QVariant classeId = row.value(QStringLiteral("classe_id"));
    body.insert(QStringLiteral("classe_id"),
                classeId.isNull() ? QJsonValue() : QJsonValue(SyncExchange::idOf(classeId)));
    const QVariant instanceId = row.value(QStringLiteral("instance_id"));
    if (!instanceId.isNull())
        body.insert(QStringLiteral("instance_id"), SyncExchange::idOf(instanceId));
    return body;
}

} // namespace

SectionSyncStep::SectionSyncStep(StructureSyncSupport &support, const SectionDao &dao)
    : m_support(support)
    , m_dao(dao)
{
}

QCoro::Task<void> SectionSyncStep::run()
{
    m_fence = m_support.runFence();
    try {
        m_support.service().setStatus(QStringLiteral("syncing_sections"));
        const auto deletions = co_await m_dao.table().pendingRows(true, m_fence.instanceId());
        for (const QVariantMap &row : deletions)
            co_await pushDeletion(row);
        // Read only after the deletions are done, so the list reflects what they changed in the
        // table.
        const auto waiting = co_await m_dao.table().pendingRows(false, m_fence.instanceId());
        const auto changes = SyncExchange::readyToSend(m_dao.table().config().table, waiting);
        for (const QVariantMap &row : changes)
            co_await pushChange(row);
        // Comes last, so that local work has had its chance to be sent before the back end's rows
        // are stored over the table.
        co_await pull();
        SyncExchange::log(QStringLiteral("✅ SyncService: sections synchronisées"));
    } catch (const std::exception &e) {
        SyncExchange::log(QStringLiteral("❌ SyncService: syncSections - %1").arg(QString::fromUtf8(e.what())));
    }
}

QCoro::Task<void> SectionSyncStep::pushDeletion(QVariantMap row)
{
    const qint64 id = SyncExchange::idOf(row.value(QStringLiteral("id")));
    const bool localOnly = co_await m_dao.isLocalOnly(id);
    // The back end does not know such a row, so it is removed locally without a request: id -5
    // goes this way, and so does a positive id flagged local only. An id of 0 without that flag is
    // left untouched below.
    if (id < 0 || localOnly) {
        co_await m_dao.deletePermanently(id);
        co_return;
    }
    if (id < 1)
        co_return;
    const auto answer = co_await m_support.send("DELETE", QString::fromUtf8("/sections/%1").arg(id));
    // A 404 means the section is already gone, which is what the deletion wanted. An answer
    // neither saved nor refused changes nothing here, so the row stays waiting.
    if (answer.saved() || answer.status == 404)
        co_await m_dao.markDeletedAndSynced(id);
    else if (answer.refused())
        co_await m_support.refuse(QString::fromUtf8("sections"), id, row.value(QString::fromUtf8("nom")).toString(),
                                  QString::fromUtf8("sections"), answer);
}

QCoro::Task<void> SectionSyncStep::pushChange(QVariantMap row)
{
    const qint64 id = SyncExchange::idOf(row.value(QStringLiteral("id")));
    const bool localOnly = co_await m_dao.isLocalOnly(id);
    // The sign of the id is not enough: a positive id flagged local only is also a creation and
    // goes as POST, while id 8 without the flag goes as PUT to /sections/8.
    const bool isNew = id < 0 || localOnly;
    if (!isNew && id < 1)
        co_return;
    const QJsonObject body = bodyOf(row);
    StructureSyncSupport::Answer answer;
    if (isNew)
        answer = co_await m_support.send("POST", QString::fromUtf8("/sections"), body);
    else
        answer = co_await m_support.send("PUT", QString::fromUtf8("/sections/%1").arg(id), body);
    if (answer.refused()) {
        co_await m_support.refuse(QString::fromUtf8("sections"), id, row.value(QString::fromUtf8("nom")).toString(),
                                  QString::fromUtf8("sections"), answer);
        co_return;
    }
    if (!answer.saved())
        co_return;
    const SectionDao *dao = &m_dao;
    const StructureSyncSupport::WriteJson write = writeJsonWith<SectionDao, Section>(dao);
    // The local id is passed beside the answer because a created section may come back under
    // another one. The last value is the instance_id that was sent, undefined when the body had
    // none.
    co_await m_support.adoptServerRow(m_dao.table(), id, answer.data.toObject(),
                                      body.value(QStringLiteral("instance_id")), write);
}

QCoro::Task<void> SectionSyncStep::pull()
{
    const auto instanceId = m_fence.instanceId();
    // The loop has no bound of its own and ends on an answer that is not saved or on the last
    // page, which is taken afresh from each answer: with a last page of 3 it reads 1, 2 and 3.
    for (int page = 1;; ++page) {
        const QUrlQuery query = StructureSyncSupport::pageQuery(page, instanceId, true);
        const auto answer = co_await m_support.send("GET", QString::fromUtf8("/sections"), {}, query);
        if (!answer.saved())
            co_return;
        const QJsonArray items = answer.data.toArray();
        for (const QJsonValue &item : items) {
            const QJsonObject json = item.toObject();
            // A row without an id would be added again at every pull.
            if (!SyncExchange::jsonId(json.value(QStringLiteral("id"))))
                continue;
            // Kept outside the inner try, so that an exception from this check ends the whole pull
            // instead of being swallowed as an unreadable row.
            m_fence.ensureValid();
            try {
                co_await m_dao.insertOrUpdate(Section::fromJson(json), true, true);
            } catch (const std::exception &) {
                // An unreadable row is skipped without a word.
            }
        }
        if (page >= answer.lastPage())
            co_return;
    }
}

} // namespace app
