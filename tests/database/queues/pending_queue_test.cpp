/*
 * Follows work done offline from being queued to being accepted, retried or refused. Push answers
 * are first sorted into synced, failed or error; the payment and roll-call queues are then checked
 * for order, duplicates, establishment and recovery after a crash. The last slots cover two other
 * stores: biometric enrolments, which are kept encrypted and drop out when inactive, and tuition
 * records, where a local payment is applied at once and must be fully undone if the back end
 * refuses it. Slots that touch the database create their own session and database.
 */
#include "tests/database/daos/dao_test_support.h"

#include "app/database/daos/biometrie_dao.h"
#include "app/database/daos/credential_cipher.h"
#include "app/database/daos/no_establishment_error.h"
#include "app/database/daos/pending_paiement_scolarite_dao.h"
#include "app/database/daos/presence_eleve_dao.h"
#include "app/database/daos/scolarite_dao.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/services/session/secure_storage.h"

#include "tests/support/fake_secure_storage.h"
#include "tests/support/test_registry.h"

#include <QTest>

using namespace app;

namespace {

// One monthly instalment as it appears in a tuition record. The amount due and the amount
// remaining are separate, and the status starts as unpaid whatever the figures say.
QVariantMap month(qint64 id, const QString &label, double due, double remaining)
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("mois"), label}, {QStringLiteral("montant"), due},
            {QStringLiteral("montant_restant"), remaining}, {QStringLiteral("status"), QStringLiteral("non_payé")}};
}

// One entry of a payment selection: the id of a month and the part of the payment meant for it.
QVariantMap selected(qint64 id, double amount)
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("amount"), amount}};
}

// Valid JSON array, but one element is text; decoding must refuse the whole array, not skip the
// element.
const QString kTextElement = QStringLiteral("[0.5, \"x\"]");
// Valid JSON too, but the value is a string that merely looks like an array inside its quotes.
const QString kQuotedArray = QStringLiteral("\"[0.5]\"");

} // namespace

// A slot whose name ends in _data fills the table for the slot of the same name, which Qt Test
// then runs once per row.
class PendingQueueTest : public QObject
{
    Q_OBJECT

private slots:
    // Failed means the back end refused the operation; Error means it can be sent again. The
    // second column says whether the operation had already been sent without an answer being
    // recorded.
    void classifiesPushResults_data()
    {
        QTest::addColumn<QVariantMap>("result");
        QTest::addColumn<bool>("wasInFlight");
        // The outcome travels as an int and is cast the same way when compared. Column names and
        // types must match the QFETCH lines of the test slot, or the fetch fails at run time.
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("message");
        using O = PendingQueueTable::Outcome;
        QTest::newRow("success") << QVariantMap{{"success", true}} << false << int(O::Synced) << QString();
        QTest::newRow("422 refused") << QVariantMap{{"success", false}, {"http_status", 422}, {"message", "Montant"}}
                                     << false << int(O::Failed) << "Montant";
        // No message in the answer, so the default for a refusal is expected. Answers that can be
        // retried default to "sync_failed" instead.
        QTest::newRow("409 default text") << QVariantMap{{"http_status", 409}} << false << int(O::Failed) << "validation";
        QTest::newRow("403 refused") << QVariantMap{{"http_status", 403}, {"message", "Interdit"}} << false << int(O::Failed)
                                     << "Interdit";
        // The status is given here as status_code, not http_status; both names have to be
        // understood.
        QTest::newRow("404 refused") << QVariantMap{{"status_code", 404}} << false << int(O::Failed) << "validation";
        // Being signed out says nothing about the operation itself, so it must stay in the queue
        // and not be marked as refused.
        QTest::newRow("401 waits for a sign-in") << QVariantMap{{"status_code", 401}} << false << int(O::Error)
                                                 << "sync_failed";
        QTest::newRow("408 retried") << QVariantMap{{"status_code", 408}} << false << int(O::Error) << "sync_failed";
        QTest::newRow("429 retried") << QVariantMap{{"http_status", 429}} << false << int(O::Error) << "sync_failed";
        // Success with pendingSync set means the data did not reach the back end. Counting it as
        // synced would drop the operation from the queue.
        QTest::newRow("saved locally") << QVariantMap{{"success", true}, {"pendingSync", true}} << false << int(O::Error)
                                       << "sync_failed";
        QTest::newRow("500") << QVariantMap{{"http_status", 500}} << false << int(O::Error) << "sync_failed";
        // No status at all: the request got no answer, so it is retried, and the text that came
        // with it is kept instead of the default.
        QTest::newRow("network") << QVariantMap{{"message", "Connection refused"}} << false << int(O::Error)
                                 << "Connection refused";
        // Sent before, answer lost: "already exists" is the operation arrived.
        QTest::newRow("409 after a lost answer") << QVariantMap{{"http_status", 409}, {"message", "Existe déjà"}}
                                                 << true << int(O::Synced) << QString();
        // Having been in flight changes the reading of a 409, not of a validation error: a 422 is
        // still a refusal.
        QTest::newRow("422 after a lost answer") << QVariantMap{{"http_status", 422}, {"message", "Montant"}} << true
                                                 << int(O::Failed) << "Montant";
    }
    void classifiesPushResults()
    {
        QFETCH(QVariantMap, result);
        QFETCH(bool, wasInFlight);
        QFETCH(int, outcome);
        QFETCH(QString, message);
        // Called on the class itself with plain values, so this test needs neither a database nor
        // a session.
        const auto c = PendingQueueTable::classifyPush(result, wasInFlight);
        QCOMPARE(int(c.outcome), outcome);
        QCOMPARE(c.message, message);
    }

    // Both payments propose the same id. The second must get another one, since reusing the first
    // would overwrite a payment.
    void twoPaymentsInOneSecondBothStay()
    {
        daotest::SignedIn session(3);
        daotest::Database d;
        const PendingPaiementScolariteDao queue(*d.owner);
        const qint64 sameSecond = 24050210153003;
        const qint64 a = dbtest::await(queue.insert(QStringLiteral("u-a"), sameSecond, 3, {{"montant", 1000}}));
        const qint64 b = dbtest::await(queue.insert(QStringLiteral("u-b"), sameSecond, 3, {{"montant", 2000}}));
        QCOMPARE(a, sameSecond);
        // Checked apart from the sign, so that a clash is reported as a clash.
        QVERIFY(b != a);
        QVERIFY(b < 0); // a temporary id, never a neighbour of the proposed one
        const auto pending = dbtest::await(queue.getPending());
        QCOMPARE(pending.size(), 2);
        // The second id is negative and therefore smaller than the first, yet the first payment
        // must still come first. Sorting by id alone would turn the two round.
        QCOMPARE(pending.at(0).value("client_uuid").toString(), QStringLiteral("u-a"));
        QCOMPARE(pending.at(1).value("payload").toMap().value("montant").toInt(), 2000);
        // The same operation queued again keeps one row.
        QCOMPARE(dbtest::await(queue.insert(QStringLiteral("u-a"), sameSecond, 3, {{"montant", 1000}})), sameSecond);
        // Three inserts but two rows: the repeated client_uuid "u-a" gave back the id it already
        // had.
        QCOMPARE(dbtest::rowCount(*d.db, QStringLiteral("pending_paiements_scolarite")), qint64(2));
    }

    // Checks which rows are offered for sending, in what order, and how a refused payment gets
    // back into the queue.
    void selectionOrderAndEstablishment()
    {
        daotest::SignedIn session(3);
        daotest::Database d;
        const PendingPaiementScolariteDao queue(*d.owner);
        // Rows are written by SQL so that status and creation time can be set freely. The payload
        // '[1]' is valid JSON but not an object, which a check below makes use of.
        const auto put = [&](qint64 id, qint64 instance, const char *created, const char *status) {
            d.db->execute(QStringLiteral("INSERT INTO pending_paiements_scolarite (id, client_uuid, payload_json, "
                                         "sync_status, instance_id, created_at) VALUES (?, ?, '[1]', ?, ?, ?)"),
                          {id, QStringLiteral("u%1").arg(id), QString::fromLatin1(status), instance,
                           QString::fromLatin1(created)});
        };
        // Rows 1 and 2 are the two expected back, inserted in the opposite order to their dates.
        // Row 3 belongs to another establishment, 4 is already synced and 5 was refused.
        put(1, 3, "2024-05-02T10:00:00.000", "error");
        put(2, 3, "2024-05-01T10:00:00.000", "pending");
        put(3, 4, "2024-04-01T10:00:00.000", "pending");
        put(4, 3, "2024-04-01T10:00:00.000", "synced");
        put(5, 3, "2024-04-01T10:00:00.000", "failed");
        const auto pending = dbtest::await(queue.getPending());
        QCOMPARE(pending.size(), 2);
        QCOMPARE(pending.at(0).value("id").toLongLong(), qint64(2));
        QCOMPARE(pending.at(1).value("id").toLongLong(), qint64(1));
        QVERIFY(pending.at(0).value("payload").toMap().isEmpty()); // a JSON list decodes to nothing
        // The count must apply the same filters as the list, or the two would disagree.
        QCOMPARE(dbtest::await(queue.countPending()), qint64(2));

        // A refused payment stays listed with its error and can be tried again.
        dbtest::await(queue.markFailed(1, QString(600, QLatin1Char('x'))));
        // Row 5 was refused from the start and row 1 has just joined it. The older row 5 comes
        // first, so index 1 below is row 1, whose 600-character message was cut to 500.
        const auto failed = dbtest::await(queue.getFailed());
        QCOMPARE(failed.size(), 2);
        QCOMPARE(failed.at(1).value("sync_error").toString().size(), 500);
        // Row 1 is pending again, which brings the list back to two rows.
        QVERIFY(dbtest::await(queue.retryFailed(1)));
        QCOMPARE(dbtest::await(queue.getPending()).size(), 2);
    }

    // Both rows end up as 'syncing' in the table, so that column cannot tell an abandoned push
    // from a live one. What differs is that the live one was marked through the DAO during this
    // run.
    void stuckSyncingRowsComeBackAfterACrash()
    {
        daotest::SignedIn session(3);
        daotest::Database d;
        const PendingPaiementScolariteDao queue(*d.owner);
        // Its status is set by plain SQL below, so the DAO never sees this row being marked, just
        // as after a restart.
        const qint64 left = dbtest::await(queue.insert(QStringLiteral("left"), 100, 3, {}));
        const qint64 live = dbtest::await(queue.insert(QStringLiteral("live"), 200, 3, {}));
        // A push from an earlier run that never finished.
        d.db->execute(QStringLiteral("UPDATE pending_paiements_scolarite SET sync_status = 'syncing' WHERE id = ?"), {left});
        // A push of this run, still under way.
        dbtest::await(queue.markSyncing(live));

        // The abandoned row is offered again. The live one is held back, since returning it could
        // send the same payment twice.
        const auto pending = dbtest::await(queue.getPending());
        QCOMPARE(pending.size(), 1);
        QCOMPARE(pending.first().value("id").toLongLong(), left);
        // Still in flight: its request may have reached the back end.
        QCOMPARE(pending.first().value("sync_status").toString(), QStringLiteral("syncing"));
        // Being left out of the list must not change the live row's stored status.
        QCOMPARE(d.row(QStringLiteral("pending_paiements_scolarite"), live).value("sync_status").toString(),
                 QStringLiteral("syncing"));
        // Recording the failure ends the live push, so its row becomes available and both are
        // listed.
        dbtest::await(queue.markError(live, QStringLiteral("timeout")));
        QCOMPARE(dbtest::await(queue.getPending()).size(), 2);
    }

    // Neither the session nor the argument names an establishment. A row stored like that could
    // not be assigned to a queue, so both writers must throw.
    void writersRefuseWithoutEstablishment()
    {
        daotest::SignedIn session(std::nullopt);
        daotest::Database d;
        const PendingPaiementScolariteDao queue(*d.owner);
        const PresenceEleveDao presences(*d.owner);
        QVERIFY_THROWS_EXCEPTION(NoEstablishmentError, dbtest::await(queue.insert(QStringLiteral("u"), 1, std::nullopt, {})));
        QVERIFY_THROWS_EXCEPTION(NoEstablishmentError,
                                 dbtest::await(presences.enqueuePendingPointer(QStringLiteral("k"), std::nullopt, {})));
        // The exception must come before the insert, leaving no row behind.
        QCOMPARE(dbtest::rowCount(*d.db, QStringLiteral("pending_paiements_scolarite")), qint64(0));
    }

    // Queuing the same roll call again must leave one row with the latest content, placed behind
    // whatever was queued in the meantime.
    void rollCallRequeueReplacesItsRow()
    {
        daotest::SignedIn session(3);
        daotest::Database d;
        const PresenceEleveDao dao(*d.owner);
        // Parts that are not given stay in the key as empty slots, so the positions are the same
        // for each combination.
        const QString key = PresenceEleveDao::pointerCacheKey(12, QStringLiteral("2024-05-02"));
        QCOMPARE(key, QStringLiteral("c=12|g=|m=|d=2024-05-02|o="));
        const qint64 first = dbtest::await(dao.enqueuePendingPointer(key, 3, {{"classe_id", 12}}));
        // Queued between the two versions of the roll call. Without it, the test could not show
        // that the new version moves to the end.
        const qint64 other = dbtest::await(dao.enqueuePendingPointer(QStringLiteral("other"), 3, {}));
        // Leaves an error on the first version; the replacement must not inherit it.
        dbtest::await(dao.markPendingError(first, QStringLiteral("Erreur sync")));
        const qint64 again = dbtest::await(dao.enqueuePendingPointer(key, 3, {{"classe_id", 12}, {"date", "2024-05-02"}}));
        // A larger id than the row queued in between means the roll call was written anew, not
        // updated in place.
        QVERIFY(again > other);
        const auto pending = dbtest::await(dao.getPendingPointers());
        QCOMPARE(pending.size(), 2);
        QCOMPARE(pending.last().value("id").toLongLong(), again);
        QCOMPARE(pending.last().value("sync_status").toString(), QStringLiteral("pending"));
        QCOMPARE(pending.last().value("operation").toString(), QStringLiteral("pointer"));
        QVERIFY(pending.last().value("sync_error").isNull());
    }

    // Covers text that parses to numbers, text that parses to something else and text that is not
    // JSON.
    void embeddingDecoding_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QList<double>>("values");
        QTest::newRow("numbers") << QStringLiteral("[0.5, 1, -0.25]") << true << QList<double>{0.5, 1.0, -0.25};
        QTest::newRow("text element") << kTextElement << false << QList<double>{};
        QTest::newRow("not an array") << kQuotedArray << false << QList<double>{};
        QTest::newRow("not json") << QStringLiteral("0.5,1") << false << QList<double>{};
        // An empty array is valid and holds no numbers. It must stay distinct from a failed
        // decode, which gives no value at all.
        QTest::newRow("empty array") << QStringLiteral("[]") << true << QList<double>{};
    }
    void embeddingDecoding()
    {
        QFETCH(QString, json);
        QFETCH(bool, valid);
        QFETCH(QList<double>, values);
        const auto decoded = BiometrieDao::decodeEmbedding(json);
        QCOMPARE(decoded.has_value(), valid);
        // Dereferencing an empty optional is undefined, so the values are compared for valid input
        // alone.
        if (valid)
            QCOMPARE(*decoded, values);
    }

    // Checks that face data is not readable in the table and that an enrolment marked inactive can
    // no longer be found.
    void enrolmentsAreStoredProtectedAndRevocationHolds()
    {
        // Declared first and so destroyed last. The order of the next lines matters too: the
        // cipher keeps working through the storage it points to, and the DAO is built on the
        // cipher.
        testsupport::FakeSecureStorage store;
        SecureStorage storage;
        CredentialCipher cipher(&storage);
        daotest::SignedIn session(7);
        daotest::Database d;
        const BiometrieDao dao(*d.owner, cipher);
        const QVariantList embedding{0.5, 1, -0.25};
        // The four records vary what the back end may send: is_active as the number 0, as false or
        // left out, and the type given or left out. Records 1 and 4, which leave is_active out,
        // are expected to count as active.
        dbtest::await(dao.replaceAllForInstance({
            {{"id", 1}, {"type", "face"}, {"utilisateur_id", 10}, {"face_embedding", embedding}},
            {{"id", 2}, {"type", "nfc"}, {"utilisateur_id", 11}, {"nfc_uid_hash", "h2"}, {"is_active", 0}},
            {{"id", 3}, {"utilisateur_id", 12}, {"nfc_uid_hash", "h3"}, {"is_active", false}},
            {{"id", 4}, {"utilisateur_id", 13}, {"nfc_uid_hash", "h4"}},
        }));
        const QString stored = d.row(QStringLiteral("utilisateur_biometrie"), 1).value("face_embedding").toString();
        QVERIFY(CredentialCipher::isProtected(stored));
        // The record is also stored as JSON in data_json. The value -0.25 serves as a marker:
        // finding it there would mean the embedding was kept in clear next to its protected copy.
        QVERIFY(!d.row(QStringLiteral("utilisateur_biometrie"), 1).value("data_json").toString().contains("-0.25"));
        QCOMPARE(d.row(QStringLiteral("utilisateur_biometrie"), 2).value("is_active").toInt(), 0);
        // Record 4 came without a type but with an NFC hash, and must be stored as "nfc".
        QCOMPARE(d.row(QStringLiteral("utilisateur_biometrie"), 4).value("type").toString(), QStringLiteral("nfc"));

        const auto faces = dbtest::await(dao.getFaceEnrolments());
        QCOMPARE(faces.size(), 1);
        // Reading gives the numbers back decrypted as a list of doubles, the integer 1 included.
        QCOMPARE(faces.first().value("face_embedding").value<QList<double>>(), (QList<double>{0.5, 1.0, -0.25}));
        // The row for "h2" is in the table, as the check of its is_active shows, but an inactive
        // badge must not be matched.
        QVERIFY(!dbtest::await(dao.findByNfcHash(QStringLiteral("h2"))));
        QVERIFY(dbtest::await(dao.findByNfcHash(QStringLiteral("h4"))));
        // Four records were stored; 2 and 3 are inactive, which leaves 1 and 4.
        QCOMPARE(dbtest::await(dao.getAll()).size(), 2);

        // An empty list from the back end empties the establishment's copy.
        dbtest::await(dao.replaceAllForInstance({}));
        QVERIFY(dbtest::await(dao.getAll()).isEmpty());
    }

    // Takes one tuition record through an offline payment, an outdated server copy and a refusal,
    // checking the totals and the months each time.
    void offlinePaymentUpdatesTuitionAndRefusalUndoesIt()
    {
        daotest::SignedIn session(3);
        daotest::Database d;
        const ScolariteDao dao(*d.owner);
        const QVariantMap record{
            {"id", 50}, {"instance_id", 3}, {"montant_total", 300000}, {"montant_payer", 0},
            {"montant_restant", 300000}, {"status", "EN_COURS"}, {"updated_at", "2024-05-01T10:00:00.000"},
            {"mois", QVariantList{month(1, "A", 100000, 100000), month(2, "B", 200000, 200000)}},
            {"paiements", QVariantList{}}};
        // Stored with the same flags as the server copy further down, so this is the synced
        // starting point.
        dbtest::await(dao.insertOrUpdate(record, true, true));

        // Pays 100000 on month 1 and 50000 on month 2, 150000 in total. The further 10000 lowers
        // the balance without counting as paid: 300000 - 150000 - 10000 leaves 140000, while
        // montant_payer becomes 150000.
        const auto paid = dbtest::await(dao.applyLocalPayment(
            50, {selected(1, 100000), selected(2, 50000)}, 150000, 10000, QStringLiteral("uuid-1")));
        QVERIFY(paid);
        const auto item = *dbtest::await(dao.getById(50));
        const QVariantList months = item.value("mois").toList();
        QCOMPARE(months.at(0).toMap().value("montant_restant").toDouble(), 0.0);
        QCOMPARE(months.at(0).toMap().value("status").toString(), QStringLiteral("payé"));
        // Month 2 had 200000 left and received 50000. A month paid in part keeps its unpaid status
        // until nothing remains.
        QCOMPARE(months.at(1).toMap().value("montant_restant").toDouble(), 150000.0);
        QCOMPARE(months.at(1).toMap().value("status").toString(), QStringLiteral("non_payé"));
        QCOMPARE(item.value("montant_payer").toDouble(), 150000.0);
        QCOMPARE(item.value("montant_restant").toDouble(), 140000.0);
        const QVariantMap line = item.value("paiements").toList().first().toMap();
        // The payment line is labelled with the names of the months it paid, in the order of the
        // selection.
        QCOMPARE(line.value("modalite").toString(), QStringLiteral("A, B"));
        // A negative id marks a temporary line, which cannot be mistaken for one numbered by the
        // back end.
        QVERIFY(line.value("id").toLongLong() < 0);
        QCOMPARE(item.value("sync_status").toString(), QStringLiteral("pending"));

        // An older server copy does not erase the offline payment.
        QVariantMap older = record;
        // One hour before the stored record. Its balance is still 300000, so accepting it would
        // make the payment vanish.
        older.insert("updated_at", "2024-05-01T09:00:00.000");
        dbtest::await(dao.insertOrUpdate(older, true, true));
        QCOMPARE(dbtest::await(dao.getById(50))->value("montant_restant").toDouble(), 140000.0);

        // The back end refused the payment: nothing of it shows as paid.
        const auto undone = dbtest::await(dao.revertLocalPayment(50, QStringLiteral("uuid-1")));
        // The payment is found again by the uuid it was applied with.
        QVERIFY(undone);
        const auto back = *dbtest::await(dao.getById(50));
        // The full 300000 is back, so the refusal restores the extra 10000 along with the 150000
        // paid.
        QCOMPARE(back.value("montant_restant").toDouble(), 300000.0);
        QCOMPARE(back.value("montant_payer").toDouble(), 0.0);
        QVERIFY(back.value("paiements").toList().isEmpty());
        QCOMPARE(back.value("mois").toList().at(0).toMap().value("montant_restant").toDouble(), 100000.0);
        // The status must go back together with the amount, or month 1 would show as paid with
        // 100000 still owed.
        QCOMPARE(back.value("mois").toList().at(0).toMap().value("status").toString(), QStringLiteral("non_payé"));
        QCOMPARE(back.value("status").toString(), QStringLiteral("EN_COURS"));
    }

    // Covers a payment that cannot be tied to a month, one larger than the balance, and one for an
    // unknown record.
    void selectionMatchingNoMonthIsOffline()
    {
        daotest::SignedIn session(3);
        daotest::Database d;
        const ScolariteDao dao(*d.owner);
        dbtest::await(dao.insertOrUpdate({{"id", 51}, {"instance_id", 3}, {"montant_restant", 1000},
                                          {"mois", QVariantList{month(1, "A", 1000, 1000)}}},
                                         true, true));
        // Month 9 does not exist and month 1 receives 0, so no month name is left for the label
        // and "hors-ligne" is used. The payment of 1500 exceeds the balance of 1000, which must
        // stop at 0 instead of becoming -500.
        const auto paid = dbtest::await(dao.applyLocalPayment(51, {selected(9, 500), selected(1, 0)}, 1500, 0));
        QVERIFY(paid);
        QCOMPARE(paid->value("montant_restant").toDouble(), 0.0);
        QCOMPARE(paid->value("status").toString(), QStringLiteral("PAYE"));
        QCOMPARE(paid->value("paiements").toList().first().toMap().value("modalite").toString(), QStringLiteral("hors-ligne"));
        // Record 999 was never stored, so there is nothing to apply the payment to and the result
        // is empty.
        QVERIFY(!dbtest::await(dao.applyLocalPayment(999, {}, 10, 0)));
    }
};

// The .moc name below has to follow the name of this source file; renaming one means renaming the
// other.
TAVELO_TEST(PendingQueueTest)
#include "pending_queue_test.moc"
