#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace app {

// How one synchronised table departs from the common pattern. Every text in
// here is fixed in code: it names columns and orders, never caller input.
struct SyncedTableConfig
{
    // What an existing row becomes on write.
    enum class Write {
        Replace,       // INSERT OR REPLACE of the mapped columns
        UpdateInPlace, // UPDATE of the mapped columns; others keep their values
    };
    // When the stored value of a column fills an empty one of the new row.
    enum class Carry { Always, OnLocalEdit };
    struct CarriedColumn
    {
        QString column;
        Carry when;
    };
    // Whether a row never reached the back end.
    enum class LocalOnly {
        StatusOnly,              // pending and never synced
        NoUuid,                  // ... and no uuid
        NoOrLocalUuid,           // ... and no uuid or a "local-" one
        LocalUuidForPositiveId,  // as NoOrLocalUuid; a positive id needs a "local-" uuid
    };

    QString table;
    Write write = Write::Replace;
    // A new row is written with this verb; "INSERT" never removes another
    // row that shares a unique key.
    QString insertVerb = QStringLiteral("INSERT OR REPLACE");
    // A local edit keeps the stored synced_at.
    bool carrySyncedAt = true;
    QList<CarriedColumn> carried;
    // A temporary negative id written locally skips the lookup.
    bool negativeIdSkipsLookup = false;
    // The lookup of the stored row happens only for server rows (nothing is
    // carried over from it).
    bool lookupOnlyFromServer = false;

    // The one notion of "waiting to be sent", for every table: a local
    // change not pushed yet, live or deleted ("pending", "pending_delete" or
    // no status), or a creation sent whose answer never came ("syncing").
    // A change the back end refused ("error") is not resent: it waits for an
    // edit, which writes it back as "pending".
    static QString waitingCondition()
    {
        return QStringLiteral("(sync_status IS NULL OR sync_status IN ('pending', 'pending_delete', 'syncing'))");
    }
    // A row is "syncing" from the moment its creation is about to be sent
    // (committed before the request) until the answer is settled: after a
    // crash or a lost answer it may exist on the back end already.
    static QString inFlightStatus() { return QStringLiteral("syncing"); }
    static QString refusedCondition() { return QStringLiteral("sync_status = 'error'"); }

    // The rows are the establishments themselves (no instance_id): the
    // waiting, in-flight and refused rows are those of every establishment,
    // and need no current one.
    bool everyInstance = false;

    QString pendingOrder;        // ORDER BY of the pending changes, may be empty
    QString pendingDeletedOrder; // ORDER BY of the pending deletions, may be empty
    // A server copy brings a soft-deleted row back only when it is live and
    // strictly newer than the deletion; an older copy leaves it deleted.
    bool deletionWinsOverOlderServerCopy = false;
    LocalOnly localOnly = LocalOnly::StatusOnly;

    // How the back end's copy of a row created here is found again when the
    // answer to its creation never arrived. With `sentKey` ("client_uuid" or
    // "uuid"), a column the row keeps, sends with its creation and the back
    // end lists back and filters on: it is written at local creation (a
    // fresh UUID) and a duplicate is answered "already exists". With
    // `naturalKey`, the columns naming one row within the establishment
    // ("nom"): used alone, or after the key found nothing (a back end that
    // does not keep it), every other value sent being equal on the copy.
    // Neither: `mayArriveTwice` says so, and the creation is sent again.
    struct CreateMatch
    {
        QString sentKey;
        QStringList naturalKey;
        // A natural-key column whose value also goes as the list's search
        // text, for back ends that find names only through their search.
        QString searchColumn;
        // No key and no natural key: a creation whose answer was lost is
        // sent again and may be twice on the back end; the pending-changes
        // view says so of such a row.
        bool mayArriveTwice = false;
        bool declared() const { return !sentKey.isEmpty() || !naturalKey.isEmpty(); }
    };
    CreateMatch createMatch;

    // ORDER BY of the live rows of an establishment.
    QString listOrder = QStringLiteral("nom ASC");
    // Paging: the columns a search matches and the sort fields allowed (the
    // first one is the default).
    QStringList searchColumns{QStringLiteral("nom")};
    QStringList sortFields{QStringLiteral("nom"), QStringLiteral("created_at"), QStringLiteral("updated_at")};
    // Rows with a negative id are left alone by the reconciliation.
    bool reconcileSkipsNegativeIds = false;

    // The school-calendar tables (events, planned evaluations): edited in
    // place, pending rows newest first, a local uuid marks a
    // row never sent, a deletion beats an older server copy; listed by date.
    static SyncedTableConfig calendar(const QString &table, const QString &listOrder)
    {
        SyncedTableConfig c;
        c.table = table;
        c.write = Write::UpdateInPlace;
        c.pendingOrder = QStringLiteral("created_at DESC");
        c.pendingDeletedOrder = QStringLiteral("created_at DESC");
        c.localOnly = LocalOnly::NoOrLocalUuid;
        c.deletionWinsOverOlderServerCopy = true;
        c.listOrder = listOrder;
        return c;
    }
};

} // namespace app
