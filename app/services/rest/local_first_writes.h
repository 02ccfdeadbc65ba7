#pragma once

#include "app/core/service_registry.h"
#include "app/database/daos/dao_values.h"
#include "app/database/daos/synced_dao.h"
#include "app/services/rest/rest_service_base.h"
#include "app/services/rest/row_pusher.h"
#include "app/utils/write_outcome.h"

#include <QCoroTask>
#include <QString>
#include <QUrlQuery>

#include <memory>
#include <optional>

namespace app {

// What the establishment's local-first services (classes, sections) do the
// same way: their client's time-outs, the registration, a refusal made
// before anything is sent, the send of a stored row with the record read
// back, the deletion with its undo, and the filters of a list request.
class LocalFirstWrites
{
public:
    static inline const QString kNoEstablishment = QStringLiteral("Aucun établissement sélectionné");

    // Ten seconds to connect and ten to receive.
    static RestPolicy policy();

    // A refusal decided here (status 0): nothing was written or sent.
    static WriteOutcome refusedHere(const QString &message);

    // The registered service, made and registered (permanent) when missing.
    template<class Service>
    static Service &registered()
    {
        ServiceRegistry &registry = ServiceRegistry::instance();
        if (Service *found = registry.findOrNull<Service>())
            return *found;
        return *registry.put<Service>(std::make_unique<Service>());
    }

    // "sort_field", "sort_direction", then the cycle when one is chosen and
    // the establishment when there is one.
    static void addListFilters(QUrlQuery &url, const QString &sortField, bool descending, const QString &cycle,
                               std::optional<qint64> instanceId);

    // A result that carries only the failure of `answer`.
    template<class T>
    static RestResult<T> failureOf(const RestResult<ApiEnvelope> &answer)
    {
        RestResult<T> out;
        out.failure = answer.failure;
        out.error = answer.error;
        return out;
    }

    // A row stored pending is sent now (or left waiting offline); the
    // record is read back under the id it ends with (the back end's once
    // saved).
    template<class Record>
    static QCoro::Task<WriteResult<Record>> pushStored(const SyncedDao<Record> &dao, QString table, qint64 id,
                                                       bool online)
    {
        WriteResult<Record> result;
        const QVariant stored(id);
        result.outcome = co_await pushStoredRow(table, stored, online);
        const QVariant keptId = result.outcome.id.isValid() ? result.outcome.id : stored;
        result.record = co_await dao.byIdIncludingDeleted(keptId);
        co_return result;
    }

    // What a deletion says when there is no row, or when the row never
    // reached the back end and is removed here only.
    struct DeletionTexts
    {
        QString notFound;
        QString removedHere;
        // A row already marked deleted is found too: its deletion is sent
        // again and it stays deleted whatever the answer.
        bool findsDeleted = false;
        // A refusal leaves the row as the step left it (live again and
        // marked refused, with the table's `refusedDeletionRestores`)
        // instead of putting back its earlier state.
        bool refusalKeptOnRow = false;
    };
    // Soft delete, then the deletion is sent; refused, the row is back as
    // it was (its sync status too).
    template<class Record>
    static QCoro::Task<WriteOutcome> deleteStored(const RestServiceBase &service, const SyncedDao<Record> &dao,
                                                  QString table, qint64 id, DeletionTexts texts)
    {
        const std::optional<QVariantMap> row = co_await dao.table().rowById(id, texts.findsDeleted);
        if (!row)
            co_return refusedHere(texts.notFound);
        const bool localOnly = co_await dao.isLocalOnly(id);
        if (localOnly) {
            co_await dao.deletePermanently(id);
            co_return WriteOutcome::savedOutcome(id, texts.removedHere);
        }
        QString before = row->value(QStringLiteral("sync_status")).toString();
        if (before.isEmpty())
            before = QStringLiteral("synced");
        const bool wasDeleted = daovalues::integerOrNone(row->value(QStringLiteral("is_deleted"))) == 1;
        if (!wasDeleted)
            co_await dao.softDelete(id);
        const bool online = service.isOnline();
        WriteOutcome outcome = co_await pushStoredRow(table, QVariant(id), online);
        if (outcome.refused() && !wasDeleted && !texts.refusalKeptOnRow) {
            // The back end keeps the row: so does this device.
            co_await dao.restore(id, before);
        }
        co_return outcome;
    }
};

} // namespace app
