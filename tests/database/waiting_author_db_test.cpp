// The author of a waiting row: stamped by the database on every write that
// makes the row wait, kept through the engine's own moves, and the filter of
// the push lists; an upgraded file keeps its waiting rows sendable.
#include "tests/database/daos/dao_test_support.h"
#include "tests/database/database_test_support.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_registry.h"

#include "app/data/instance_scope.h"
#include "app/database/app_database.h"
#include "app/database/daos/banque_dao.h"
#include "app/database/daos/pending_queue_table.h"
#include "app/database/schema/schema_catalog.h"
#include "app/database/waiting_rows.h"

#include <QTest>

using namespace app;

namespace waitingauthordb {

constexpr qint64 kInstance = 7;
constexpr qint64 kAdmin = 101;
constexpr qint64 kSecretary = 202;

class Desk : public ScopeSession {
public:
    Desk() { setScopeSession(this); }
    ~Desk() override { setScopeSession(nullptr); }
    std::optional<qint64> signedInUserInstanceId() const override
    {
        return user ? std::optional<qint64>(kInstance) : std::nullopt;
    }
    std::optional<qint64> signedInUserId() const override { return user; }
    QCoro::Task<std::optional<QList<qint64>>> scopedClasseIdsOrNull() override { co_return std::nullopt; }
    QCoro::Task<std::optional<QList<qint64>>> scopedGroupeIdsOrNull() override { co_return std::nullopt; }

    std::optional<qint64> user;
};

void bank(SqliteConnection &db, qint64 id, const QString &status)
{
    db.execute(QStringLiteral("INSERT INTO banques (id, code_banque, nom_banque, instance_id, is_deleted, created_at, "
                              "updated_at, sync_status) VALUES (?, 'C', 'Banque', ?, 0, '2026-12-01T09:00:00', "
                              "'2026-12-01T09:00:00', ?)"),
               {id, kInstance, status});
}

QVariant authorOf(SqliteConnection &db, const QString &table, qint64 id)
{
    return db.queryValue(QStringLiteral("SELECT sync_author FROM %1 WHERE id = ?").arg(table), {id});
}

QList<qint64> ids(const QList<QVariantMap> &rows)
{
    QList<qint64> out;
    for (const QVariantMap &row : rows)
        out << row.value(QStringLiteral("id")).toLongLong();
    std::sort(out.begin(), out.end());
    return out;
}

class WaitingAuthorDbTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Which writes name the signed-in user as the author, and which leave it.
    void writesThatMakeARowWaitStampItsAuthor()
    {
        daotest::Database d;
        Desk desk;
        SqliteConnection &db = *d.db;
        BanqueDao dao(*d.owner);

        desk.user = kAdmin;
        bank(db, -1, QStringLiteral("pending"));
        QCOMPARE(authorOf(db, "banques", -1).toLongLong(), kAdmin);

        // Pulled from the back end: nobody's.
        bank(db, 5, QStringLiteral("synced"));
        QVERIFY(authorOf(db, "banques", 5).isNull());

        // Another user's edit, then deletion mark, make it theirs.
        desk.user = kSecretary;
        db.execute(QStringLiteral("UPDATE banques SET nom_banque = 'B', sync_status = 'pending', updated_at = ? WHERE id = 5"),
                   {QStringLiteral("2026-12-02T10:00:00")});
        QCOMPARE(authorOf(db, "banques", 5).toLongLong(), kSecretary);
        desk.user = kAdmin;
        dbtest::await(dao.table().softDelete(qint64(5)));
        QCOMPARE(authorOf(db, "banques", 5).toLongLong(), kAdmin);

        // The engine's own moves keep the author: in flight and back to
        // waiting, a rewrite of a reference, a settled row.
        desk.user = kSecretary;
        db.execute(QStringLiteral("UPDATE banques SET sync_status = 'syncing' WHERE id = -1"));
        db.execute(QStringLiteral("UPDATE banques SET sync_status = 'pending' WHERE id = -1"));
        QCOMPARE(authorOf(db, "banques", -1).toLongLong(), kAdmin);
        dbtest::await(dao.table().markAsSynced(qint64(-1)));
        QCOMPARE(authorOf(db, "banques", -1).toLongLong(), kAdmin);
        // A row moved under its server id keeps the author it names.
        db.execute(QStringLiteral("INSERT INTO banques (id, code_banque, nom_banque, instance_id, created_at, updated_at, "
                                  "sync_status, sync_author) VALUES (9, 'C', 'Banque', ?, 'x', 'x', 'pending', ?)"),
                   {kInstance, kAdmin});
        QCOMPARE(authorOf(db, "banques", 9).toLongLong(), kAdmin);

        // Nobody signed in: no author.
        desk.user.reset();
        bank(db, -2, QStringLiteral("pending"));
        QVERIFY(authorOf(db, "banques", -2).isNull());

        // A queued operation is stamped the same way.
        desk.user = kSecretary;
        PendingQueueTable notes(*d.owner, QStringLiteral("pending_notes"));
        const qint64 note = dbtest::await(notes.enqueueOperation(QStringLiteral("u-1"), kInstance,
                                                                 QStringLiteral("save_note"), QVariantMap{{"n", 1}}));
        QCOMPARE(authorOf(db, "pending_notes", note).toLongLong(), kSecretary);
    }

    // The push lists hold what their user may send: theirs and the rows of
    // no known author; the screens' lists hold everyone's.
    void pushListsHoldWhatTheirUserMaySend()
    {
        daotest::Database d;
        Desk desk;
        SqliteConnection &db = *d.db;
        BanqueDao dao(*d.owner);
        PendingQueueTable notes(*d.owner, QStringLiteral("pending_notes"));
        for (const std::optional<qint64> &user : {std::optional<qint64>(kAdmin), std::optional<qint64>(kSecretary),
                                                  std::optional<qint64>()}) {
            desk.user = user;
            const qint64 id = user ? -*user : -1;
            bank(db, id, QStringLiteral("pending"));
            dbtest::await(notes.enqueueOperation(QStringLiteral("u%1").arg(id), kInstance, QStringLiteral("save_note"),
                                                 QVariantMap{{"id", id}}));
        }
        const QList<QVariantMap> queued = dbtest::await(notes.pendingRows(kInstance));
        const auto noteOf = [&](qint64 bankId) {
            for (const QVariantMap &row : queued)
                if (PendingQueueTable::decodePayload(row.value("payload_json")).value("id").toLongLong() == bankId)
                    return row.value("id").toLongLong();
            return qint64(0);
        };

        struct Case {
            const char *name;
            WaitingAuthor author;
            QList<qint64> banks;
        };
        const QList<Case> cases{
            {"administrator", WaitingAuthor::sendableBy(kAdmin), {-kAdmin, -1}},
            {"secretary", WaitingAuthor::sendableBy(kSecretary), {-kSecretary, -1}},
            {"user unknown", WaitingAuthor::sendableBy(std::nullopt), {-1}},
            {"the screens", WaitingAuthor::anyone(), {-kSecretary, -kAdmin, -1}},
        };
        for (const Case &c : cases) {
            QCOMPARE(ids(dbtest::await(dao.table().pendingRows(false, kInstance, c.author))), c.banks);
            QList<qint64> expectedNotes;
            for (qint64 b : c.banks)
                expectedNotes << noteOf(b);
            std::sort(expectedNotes.begin(), expectedNotes.end());
            QCOMPARE(ids(dbtest::await(notes.pendingRows(kInstance, c.author))), expectedNotes);
            QCOMPARE(WaitingRows::count(db, {QStringLiteral("banques"), QStringLiteral("pending_notes")}, kInstance,
                                        c.author),
                     qint64(2 * c.banks.size()));
        }
        // Another establishment's rows are never counted.
        QCOMPARE(WaitingRows::count(db, {QStringLiteral("banques")}, kInstance + 1, WaitingAuthor::anyone()), qint64(0));
    }

    // A file of the previous version: its waiting rows get the column with
    // no author, so anyone of the establishment sends them; new writes are
    // stamped.
    void upgradedFileKeepsItsWaitingRowsSendable()
    {
        testsupport::TempDir dir;
        const QString path = dir.filePath(QStringLiteral("tavelo.db"));
        dbtest::buildFixture(path, 61);
        {
            auto raw = dbtest::openRaw(path);
            QVERIFY(!raw->columnNames(QStringLiteral("banques")).contains(QStringLiteral("sync_author")));
            bank(*raw, -40, QStringLiteral("pending"));
        }
        Desk desk;
        desk.user = kAdmin;
        AppDatabase owner(path);
        SqliteConnection *db = dbtest::await(owner.database());
        QCOMPARE(db->userVersion(), AppDatabase::kSchemaVersion);
        for (const TableSchema &schema : SchemaCatalog::tables())
            if (schema.keepsAuthor() && db->tableExists(schema.name()))
                QVERIFY2(db->columnNames(schema.name()).contains(QStringLiteral("sync_author")), qPrintable(schema.name()));
        QVERIFY(authorOf(*db, "banques", -40).isNull());
        BanqueDao dao(owner);
        QCOMPARE(ids(dbtest::await(dao.table().pendingRows(false, kInstance, WaitingAuthor::sendableBy(kSecretary)))),
                 QList<qint64>{-40});
        bank(*db, -41, QStringLiteral("pending"));
        QCOMPARE(authorOf(*db, "banques", -41).toLongLong(), kAdmin);
    }
};

} // namespace waitingauthordb

using waitingauthordb::WaitingAuthorDbTest;
TAVELO_TEST(WaitingAuthorDbTest)
#include "waiting_author_db_test.moc"
