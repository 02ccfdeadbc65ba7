/*
 * Checks reading and writing of journal movements (HistoriqueJournauxComptable) and reading of
 * their statistics (HistoriqueJournauxStats). Both turn amounts into whole numbers by the same
 * rules, which one table tests for the two of them. Broken nested data is dropped or left absent
 * here, and no test expects an exception. A movement also goes through toJson and fromJson, so its
 * written keys have to match the ones it reads.
 */
#include "tests/support/test_registry.h"

#include "app/data/models/historique_journaux_comptable.h"
#include "app/data/models/historique_journaux_stats.h"
#include "tests/data/finance/finance_test_support.h"

#include <QTest>

using app::HistoriqueJournauxComptable;
using app::HistoriqueJournauxStats;
using financetest::obj;
using financetest::val;

class FinanceHistoriqueJournauxTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Amounts are plain integers, so missing and unreadable input both give 0 and cannot be told
    // apart afterwards.
    void amounts_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("integer") << QByteArray("25000") << qint64(25000);
        QTest::newRow("text") << QByteArray("\"25000\"") << qint64(25000);
        // Decimals sent by the back end must not silently zero a movement.
        QTest::newRow("decimal text") << QByteArray("\"25000.00\"") << qint64(25000);
        QTest::newRow("whole real") << QByteArray("1500.0") << qint64(1500);
        // A half is rounded up rather than cut off: 1500.50 gives 1501.
        QTest::newRow("half franc") << QByteArray("\"1500.50\"") << qint64(1501);
        QTest::newRow("missing") << QByteArray() << qint64(0);
        QTest::newRow("letters") << QByteArray("\"beaucoup\"") << qint64(0);
    }
    void amounts()
    {
        QFETCH(QByteArray, value);
        QFETCH(qint64, expected);
        QCOMPARE(HistoriqueJournauxComptable::fromMap(financetest::one("montant", value)).montant, expected);
        // The same value is placed at the top level and inside a trend entry, so that the two
        // levels cannot drift apart. Statistics use camel-case keys, unlike the snake-case ones of
        // a movement.
        QVariantMap stats = financetest::one("totalEntrees", value);
        stats.insert(QStringLiteral("periodTrends"), QVariantList{financetest::one("sorties", value)});
        const HistoriqueJournauxStats s = HistoriqueJournauxStats::fromMap(stats);
        QCOMPARE(s.totalEntrees, expected);
        QCOMPARE(s.periodTrends.at(0).sorties, expected);
    }

    // The comparison ignores case. Anything else, including a missing or unknown operation type,
    // counts as not incoming, so a false result does not prove that the movement is outgoing.
    void direction_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("entree");
        QTest::newRow("capitals") << QByteArray(R"({"type_operation": "ENTREE"})") << true;
        QTest::newRow("mixed case") << QByteArray(R"({"type_operation": "Entree"})") << true;
        QTest::newRow("out") << QByteArray(R"({"type_operation": "sortie"})") << false;
        QTest::newRow("other") << QByteArray(R"({"type_operation": "virement"})") << false;
        QTest::newRow("absent") << QByteArray("{}") << false;
    }
    void direction()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, entree);
        QCOMPARE(HistoriqueJournauxComptable::fromMap(obj(json)).isEntree(), entree);
    }

    void references()
    {
        // Text or a list in place of an object leaves the reference absent without failing the
        // whole movement.
        const HistoriqueJournauxComptable h = HistoriqueJournauxComptable::fromMap(
            obj(R"({"compte_journalier": "Caisse", "utilisateur": [1]})"));
        QVERIFY(!h.compteJournalier && !h.utilisateur);
        // An absent reference is left out of the JSON and not written as null. The eight remaining
        // keys are written even though the input held none of their values.
        QVERIFY(!h.toJson().contains(QStringLiteral("compte_journalier")));
        QCOMPARE(h.toJson().size(), 8);

        const HistoriqueJournauxComptable g = HistoriqueJournauxComptable::fromMap(
            obj(R"({"compte_journalier": {"id": 2, "type_compte_journalier": {"nom": null}}})"));
        // The two names differ when missing: the type name is optional and stays absent, while the
        // account name becomes an empty string.
        QVERIFY(!g.compteJournalier->typeCompteJournalierNom);
        QCOMPARE(g.compteJournalier->nomCompte, QString());
        const QJsonObject account = g.toJson().value(QStringLiteral("compte_journalier")).toObject();
        QVERIFY(!account.contains(QStringLiteral("type_compte_journalier")));
        QCOMPARE(account.value(QStringLiteral("nom_compte")).toString(), QString());
        // toString() also returns an empty string for a missing key, so this check is needed to
        // prove that the name was really written.
        QVERIFY(account.value(QStringLiteral("nom_compte")).isString());
    }

    void movementRoundTrip()
    {
        const HistoriqueJournauxComptable h = HistoriqueJournauxComptable::fromMap(obj(R"({"id": 1, "uuid": "u",
            "type_operation": "entree", "moyen_paiement": "especes", "montant": "25000.00", "compte_journalier_id": "2",
            "utilisateur_id": 3, "created_at": "2024-05-01 10:00:00",
            "compte_journalier": {"id": 2, "nom_compte": "Caisse", "numero_compte": 7, "methode_paiement": "especes",
                                  "type_compte_journalier": {"nom": "Caisse"}},
            "utilisateur": {"id": 3, "nom": "Bah", "prenom": "Sory"}})"));
        // The amount arrived as "25000.00" and the account id as "2". Both were converted on the
        // first read, so the written form gives an equal object.
        QCOMPARE(HistoriqueJournauxComptable::fromJson(h.toJson()), h);
        // A numeric account number is kept as text.
        QCOMPARE(h.compteJournalier->numeroCompte, QStringLiteral("7"));
    }

    void statistics()
    {
        // A null answer gives a complete object with zeros and an empty list, so callers need no
        // special case for it.
        const HistoriqueJournauxStats none = HistoriqueJournauxStats::fromVariant(QVariant());
        QCOMPARE(none.totalOperations, 0);
        QCOMPARE(none.soldeNet, 0);
        QVERIFY(none.periodTrends.isEmpty());

        const HistoriqueJournauxStats s = HistoriqueJournauxStats::fromVariant(val(R"({"totalOperations": "4",
            "soldeNet": 99, "totalEntrees": 100, "totalSorties": 50,
            "periodTrends": [{"label": "08h", "entrees": "1200"}, 5, {"sorties": 30}]})"));
        QCOMPARE(s.totalOperations, 4);
        // The balance is taken as sent, not worked out: the totals 100 and 50 would give 50, but
        // 99 is kept.
        QCOMPARE(s.soldeNet, 99);
        // The 5 is not an object and is skipped, so the entry with only "sorties" moves up to
        // index 1.
        QCOMPARE(s.periodTrends.size(), 2);
        QCOMPARE(s.periodTrends.at(0).entrees, 1200);
        QCOMPARE(s.periodTrends.at(1).label, QString());
        // An object in place of the list gives no trends at all; its values are not picked up as
        // entries.
        QVERIFY(HistoriqueJournauxStats::fromMap(obj(R"({"periodTrends": {"a": 1}})")).periodTrends.isEmpty());
    }
};

TAVELO_TEST(FinanceHistoriqueJournauxTest)
#include "finance_historique_journaux_test.moc"
