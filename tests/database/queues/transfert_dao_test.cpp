/*
 * Checks how transfers of pupils, to another class or another school, are stored, listed,
 * refreshed from the back end and queued for sending. A record written locally becomes pending and
 * must survive refreshes until it is sent or a later server copy arrives; a synced one may be
 * replaced freely. Tests build records with transfer(), write them through the DAO and compare the
 * listed ids, order included. The last slot covers the cache of form data kept by the same DAO.
 */
#include "tests/database/daos/dao_test_support.h"

#include "app/database/daos/no_establishment_error.h"
#include "app/database/daos/transfert_dao.h"
#include "app/database/sqlite/sqlite_connection.h"

#include "tests/support/test_registry.h"

#include <QTest>

using namespace app;

namespace {

// Builds a complete record. Type "classe" fills the class and group, and another type fills the
// destination school, so the unused side stays unset. A null id leaves the record without one, as
// for a transfer not yet numbered.
Transfert transfer(const QString &id, const QString &type, const QString &created, qint64 instanceId = 3)
{
    Transfert t;
    // Tests for null, not for empty: passing QString() means "no id", whereas an empty literal
    // would be stored as the id.
    if (!id.isNull())
        t.id = id;
    t.type = type;
    t.eleveId = QStringLiteral("8");
    t.elevePrenom = QStringLiteral("Awa");
    t.eleveNom = QStringLiteral("Diallo");
    t.eleveMatricule = QStringLiteral("MAT-01");
    if (type == QLatin1String("classe")) {
        t.classeId = QStringLiteral("12");
        t.classeNom = QStringLiteral("6e A");
        t.groupeId = QStringLiteral("5");
    } else {
        t.destinationInstanceId = QStringLiteral("9");
        t.destinationInstanceNom = QStringLiteral("Lycée Donka");
    }
    t.instanceId = QString::number(instanceId);
    // Dereferenced without a check, so the text passed in must be a valid ISO date and time.
    t.createdAt = *PreciseDateTime::parseIso(created);
    // Both times start out equal. Tests about which copy is newer set updatedAt themselves.
    t.updatedAt = t.createdAt;
    return t;
}

// Keeps the order of the list, so comparing the ids also checks how the DAO sorts.
QStringList idsOf(const QList<Transfert> &items)
{
    QStringList ids;
    for (const Transfert &t : items)
        ids << t.id.value_or(QStringLiteral("none"));
    return ids;
}

} // namespace

class TransfertDaoTest : public QObject
{
    Q_OBJECT

private slots:
    // Compares the stored columns first, then the record read back, since the two use different
    // types for ids.
    void writesAndReadsBackARecord()
    {
        daotest::SignedIn session(3);
        daotest::Database d;
        const TransfertDao dao(*d.owner);
        Transfert t = transfer(QStringLiteral("40"), QStringLiteral("ecole"), QStringLiteral("2024-05-01T10:00:00"));
        t.description = QStringLiteral("Déménagement");
        t.anneeId = QStringLiteral("2024");
        t.utilisateurId = QStringLiteral("x1"); // not a number: stored as none
        dbtest::await(dao.insertOrUpdate(t, true));

        const QVariantMap row = d.row(QStringLiteral("transferts"), 40);
        // The text used for searching is the first name, last name, matricule and destination in
        // lower case, accents kept. The description is not part of it.
        QCOMPARE(row.value("search_blob").toString(), QStringLiteral("awa diallo mat-01 lycée donka"));
        // Ids are text in the record and numbers in the table: "9" is stored as 9.
        QCOMPARE(row.value("destination_instance_id").toLongLong(), qint64(9));
        QVERIFY(row.value("utilisateur_id").isNull());
        QCOMPARE(row.value("sync_status").toString(), QStringLiteral("synced"));
        QVERIFY(!row.value("synced_at").isNull());

        const auto read = dbtest::await(dao.getByType(QStringLiteral("ecole"), 3));
        QCOMPARE(read.size(), 1);
        const Transfert &back = read.first();
        QCOMPARE(back.id, std::optional<QString>(QStringLiteral("40")));
        QCOMPARE(back.description, t.description);
        QCOMPARE(back.anneeId, std::optional<QString>(QStringLiteral("2024")));
        // The text "x1" was stored as null and must come back as an unset value, not as "0" or an
        // empty string.
        QVERIFY(!back.utilisateurId);
        QVERIFY(!back.classeId);
        QCOMPARE(back.createdAt.toIso(), t.createdAt.toIso());
        // Without an establishment the list is empty, even though the session is signed in to 3.
        QVERIFY(dbtest::await(dao.getByType(QStringLiteral("ecole"), std::nullopt)).isEmpty());
        QVERIFY(dbtest::await(dao.getByType(QStringLiteral("ecole"), 4)).isEmpty());
    }

    // The first record holds id 7. The text "abc" and the missing id cannot be stored as numbers,
    // so they get the next free ones, 8 and 9.
    void idThatIsNoNumberGetsANewOne()
    {
        daotest::SignedIn session(3);
        daotest::Database d;
        const TransfertDao dao(*d.owner);
        dbtest::await(dao.insertOrUpdate(transfer(QStringLiteral("7"), QStringLiteral("classe"), "2024-05-01T10:00:00"), false));
        dbtest::await(dao.insertOrUpdate(transfer(QStringLiteral("abc"), QStringLiteral("classe"), "2024-05-02T10:00:00"), false));
        dbtest::await(dao.insertOrUpdate(transfer(QString(), QStringLiteral("classe"), "2024-05-03T10:00:00"), false));
        // Listed by creation date with the newest first, which is why 9 comes before 7.
        QCOMPARE(idsOf(dbtest::await(dao.getByType(QStringLiteral("classe"), 3))), (QStringList{"9", "8", "7"}));
    }

    void localEditKeepsSyncTimeAndServerCopyRespectsPending()
    {
        daotest::SignedIn session(3);
        daotest::Database d;
        const TransfertDao dao(*d.owner);
        Transfert t = transfer(QStringLiteral("5"), QStringLiteral("classe"), QStringLiteral("2024-05-01T10:00:00"));
        dbtest::await(dao.insertOrUpdate(t, true, true));
        // Kept to show below that a local edit leaves the time of the last sync untouched.
        const QVariant syncedAt = d.row(QStringLiteral("transferts"), 5).value("synced_at");

        t.description = QStringLiteral("local");
        t.updatedAt = *PreciseDateTime::parseIso(QStringLiteral("2024-05-02T10:00:00"));
        // Passing false marks the write as local, so the synced row goes back to pending.
        dbtest::await(dao.insertOrUpdate(t, false));
        QVariantMap row = d.row(QStringLiteral("transferts"), 5);
        QCOMPARE(row.value("sync_status").toString(), QStringLiteral("pending"));
        QCOMPARE(row.value("synced_at"), syncedAt);

        // An older or equal server copy leaves the local change alone...
        Transfert server = t;
        server.description = QStringLiteral("server");
        // Exactly the time of the local edit: the boundary case, where the local change has to
        // win.
        server.updatedAt = *PreciseDateTime::parseIso(QStringLiteral("2024-05-02T10:00:00"));
        dbtest::await(dao.insertOrUpdate(server, true, true));
        QCOMPARE(d.row(QStringLiteral("transferts"), 5).value("description").toString(), QStringLiteral("local"));
        // ...a strictly later one replaces it.
        server.updatedAt = *PreciseDateTime::parseIso(QStringLiteral("2024-05-03T10:00:00"));
        dbtest::await(dao.insertOrUpdate(server, true, true));
        row = d.row(QStringLiteral("transferts"), 5);
        QCOMPARE(row.value("description").toString(), QStringLiteral("server"));
        // Taking the server copy also ends the pending state; otherwise the overwritten local
        // change would still be queued for sending.
        QCOMPARE(row.value("sync_status").toString(), QStringLiteral("synced"));
    }

    // A refresh swaps the synced rows of one type and one establishment for a new list. Each row
    // below tests one limit of that.
    void refreshReplacesOnlySyncedRowsOfItsType()
    {
        daotest::SignedIn session(3);
        daotest::Database d;
        const TransfertDao dao(*d.owner);
        const QString classe = QStringLiteral("classe");
        dbtest::await(dao.insertOrUpdate(transfer("1", classe, "2024-05-01T10:00:00"), true, true));
        dbtest::await(dao.insertOrUpdate(transfer("2", classe, "2024-05-02T10:00:00"), true, true));
        // Written locally and not sent yet. It is missing from the refreshed list and must be kept
        // all the same.
        dbtest::await(dao.insertOrUpdate(transfer("-3", classe, "2024-05-03T10:00:00"), false));
        dbtest::await(dao.insertOrUpdate(transfer("4", QStringLiteral("ecole"), "2024-05-01T10:00:00"), true, true));
        dbtest::await(dao.insertOrUpdate(transfer("5", classe, "2024-05-01T10:00:00", 4), true, true));

        // Row 1 is absent from the new list and goes, 2 is kept, 6 is added, and the pending -3
        // stays. Newest first, that gives 6, -3, 2.
        dbtest::await(dao.replaceSyncedForType(classe, {transfer("2", classe, "2024-05-02T10:00:00"),
                                                        transfer("6", classe, "2024-05-04T10:00:00")}, 3));
        QCOMPARE(idsOf(dbtest::await(dao.getByType(classe, 3))), (QStringList{"6", "-3", "2"}));
        QCOMPARE(idsOf(dbtest::await(dao.getByType(QStringLiteral("ecole"), 3))), QStringList{"4"});
        QCOMPARE(idsOf(dbtest::await(dao.getByType(classe, 4))), QStringList{"5"});

        // Without an establishment every establishment's synced rows of the type go.
        dbtest::await(dao.replaceSyncedForType(classe, {}, std::nullopt));
        // Even the wider refresh leaves the unsent -3 alone.
        QCOMPARE(idsOf(dbtest::await(dao.getByType(classe, 3))), QStringList{"-3"});
        QVERIFY(dbtest::await(dao.getByType(classe, 4)).isEmpty());
    }

    // Rows -5 and 6 should not appear: one belongs to establishment 4, the other is already
    // synced.
    void pendingTransfersOfTheSignedInEstablishment()
    {
        daotest::SignedIn session(3);
        daotest::Database d;
        const TransfertDao dao(*d.owner);
        dbtest::await(dao.insertOrUpdate(transfer("-1", QStringLiteral("ecole"), "2024-05-03T10:00:00"), false));
        dbtest::await(dao.insertOrUpdate(transfer("-2", QStringLiteral("classe"), "2024-05-01T10:00:00"), false));
        dbtest::await(dao.insertOrUpdate(transfer("-4", QStringLiteral("classe"), "2024-05-02T10:00:00"), false));
        dbtest::await(dao.insertOrUpdate(transfer("-5", QStringLiteral("classe"), "2024-04-01T10:00:00", 4), false));
        dbtest::await(dao.insertOrUpdate(transfer("6", QStringLiteral("classe"), "2024-04-01T10:00:00"), true));

        // Oldest first, the reverse of getByType, so changes are sent in the order they were made.
        QCOMPARE(idsOf(dbtest::await(dao.getUnsynced())), (QStringList{"-2", "-4", "-1"}));
        QCOMPARE(idsOf(dbtest::await(dao.getUnsynced(QStringLiteral("classe")))), (QStringList{"-2", "-4"}));
        QVERIFY(dbtest::await(dao.getUnsyncedDeleted()).isEmpty());

        dbtest::await(dao.deletePermanently(-2));
        QCOMPARE(idsOf(dbtest::await(dao.getUnsynced(QStringLiteral("classe")))), QStringList{"-4"});

        // Created while the first session object still exists; the later one sets the current
        // state, and the reads after it must find no establishment.
        daotest::SignedIn signedOut(std::nullopt);
        QVERIFY(dbtest::await(dao.getUnsynced()).isEmpty());
    }

    void localRecordNeedsAnEstablishment()
    {
        daotest::Database d;
        const TransfertDao dao(*d.owner);
        Transfert t = transfer(QStringLiteral("-9"), QStringLiteral("classe"), QStringLiteral("2024-05-01T10:00:00"));
        // transfer() fills in an establishment, so it has to be removed for the record to depend
        // on the session.
        t.instanceId.reset();
        {
            daotest::SignedIn signedOut(std::nullopt);
            // Refused before the row is written, as the count on the next line confirms.
            QVERIFY_THROWS_EXCEPTION(NoEstablishmentError, dbtest::await(dao.insertOrUpdate(t, false)));
            QCOMPARE(dbtest::rowCount(*d.db, QStringLiteral("transferts")), qint64(0));
        }
        // Signed in, it is filed under the current establishment and pushed from there.
        daotest::SignedIn session(3);
        dbtest::await(dao.insertOrUpdate(t, false));
        // getUnsynced filters by the signed-in establishment, so finding the row here shows that
        // it was filed under 3.
        QCOMPARE(idsOf(dbtest::await(dao.getUnsynced())), QStringList{"-9"});
    }

    // Entries are kept by key, and the stored value may be a map or a list at the top level.
    void formCacheKeepsTheLastAnswer()
    {
        daotest::SignedIn session(3);
        daotest::Database d;
        const TransfertDao dao(*d.owner);
        const QString key = QStringLiteral("form_data_classe");
        QVERIFY(!dbtest::await(dao.getFormCache(key)));
        dbtest::await(dao.saveFormCache(key, QVariantMap{{"classes", QVariantList{1}}}));
        dbtest::await(dao.saveFormCache(key, QVariantMap{{"classes", QVariantList{2, 3}}}));
        dbtest::await(dao.saveFormCache(QStringLiteral("ecoles_for_transfer"), QVariantList{QVariantMap{{"id", 9}}}));
        // Three saves under two keys leave two rows, and the first key holds its second value.
        QCOMPARE(dbtest::rowCount(*d.db, QStringLiteral("transfert_form_cache")), qint64(2));
        QCOMPARE(dbtest::await(dao.getFormCache(key))->toMap().value("classes").toList(), (QVariantList{2, 3}));
        QCOMPARE(dbtest::await(dao.getFormCache(QStringLiteral("ecoles_for_transfer")))->toList().size(), 1);

        // Damages the stored text directly. The read that follows must treat it as a missing
        // entry, so that one bad row does not raise an error in the form.
        d.db->execute(QStringLiteral("UPDATE transfert_form_cache SET data_json = 'not json' WHERE cache_key = ?"), {key});
        QVERIFY(!dbtest::await(dao.getFormCache(key)));
    }
};

TAVELO_TEST(TransfertDaoTest)
#include "transfert_dao_test.moc"
