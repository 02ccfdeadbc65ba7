/*
 * Checks the daily account record, its linked external accounts, its account type and the short
 * reference to it used by petty cash. JSON literals go through fromMap, and the tests then look at
 * the converted fields, the derived labels and ids, and what toJson writes. Reading is lenient for
 * scalar values, which fall back to unset or a default, but a wrong entry inside the list of
 * linked accounts throws. The tests share no state and can run in any order.
 */
#include "tests/support/test_registry.h"

#include "app/data/models/compte_journalier.h"
#include "app/data/models/compte_journalier_petite_caise_info.h"
#include "app/utils/json_reader.h"
#include "app/data/models/type_compte_journalier.h"
#include "tests/data/finance/finance_test_support.h"

#include <QTest>

using app::CompteJournalier;
using app::CompteJournalierPetiteCaiseInfo;
using app::TypeCompteJournalier;
using financetest::obj;
using financetest::opt;

class FinanceCompteJournalierTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void accountWithoutLinkedAccounts()
    {
        const CompteJournalier c = CompteJournalier::fromMap(obj(R"({"nom_compte": "Caisse", "api_externes": []})"));
        QCOMPARE(c.nomCompte, QStringLiteral("Caisse"));
        // With no linked account the label is a dash, not empty text, so a display has something
        // to show.
        QCOMPARE(c.apiExternesNoms(), QStringLiteral("-"));
        QVERIFY(c.apiExterneIds().isEmpty());
        QVERIFY(!c.defaultApiExterneId());
        const QJsonObject json = c.toJson();
        QCOMPARE(json.value(QStringLiteral("api_externes")).toArray().size(), 0);
        QCOMPARE(json.value(QStringLiteral("api_externe_ids")).toArray().size(), 0);
        // isNull is false for a key that is absent, so this also proves that the key is written.
        // The unset fields in the loop below are left out instead.
        QVERIFY(json.value(QStringLiteral("default_api_externe_id")).isNull());
        for (const char *key : {"id", "uuid", "type_compte_journalier", "annee"})
            QVERIFY2(!json.contains(QLatin1String(key)), key);
    }

    void linkedAccounts_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QVariant>("defaultId");
        QTest::addColumn<QString>("names");
        // Accounts 2 and 3 both carry the flag, once as true and once as 1. The first in list
        // order is taken, so the default is 2, while the names list all three.
        QTest::newRow("first default wins")
            << QByteArray(R"({"api_externes": [{"id": 1, "nom": "A"}, {"id": 2, "nom": "B", "is_default": true},
                                               {"id": 3, "nom": "C", "is_default": 1}]})")
            << QVariant(2LL) << "A, B, C";
        // A null under the snake-case key lets the camel-case key be read. The id given as text
        // becomes the number 5.
        QTest::newRow("camel-case list") << QByteArray(R"({"api_externes": null,
                                                            "apiExternes": [{"id": "5", "nom": "D", "is_default": 1}]})")
                                         << QVariant(5LL) << "D";
        // The default flag may also sit in the pivot object of the linked account.
        QTest::newRow("pivot flag") << QByteArray(R"({"api_externes": [{"id": 6, "nom": "E", "pivot": {"is_default": 1}}]})")
                                    << QVariant(6LL) << "E";
        // Once a pivot object is present its flag alone counts. The empty one has none, so the
        // account's own is_default of true is ignored and there is no default.
        QTest::newRow("pivot without flag wins")
            << QByteArray(R"({"api_externes": [{"id": 7, "nom": "F", "is_default": true, "pivot": {}}]})") << QVariant()
            << "F";
        // A text in place of the list is read as no linked accounts, without an error.
        QTest::newRow("not a list") << QByteArray(R"({"api_externes": "A"})") << QVariant() << "-";
    }
    void linkedAccounts()
    {
        QFETCH(QByteArray, json);
        QFETCH(QVariant, defaultId);
        QFETCH(QString, names);
        const CompteJournalier c = CompteJournalier::fromMap(obj(json));
        QCOMPARE(opt(c.defaultApiExterneId()), defaultId);
        QCOMPARE(c.apiExternesNoms(), names);
        // The JSON holds null for the default id exactly in the rows that expect none.
        QCOMPARE(c.toJson().value(QStringLiteral("default_api_externe_id")).toVariant().isNull(), !defaultId.isValid());
    }

    void linkedAccountThatIsNotAnObjectFails()
    {
        // One bad entry fails the whole record: the valid account before it is not kept on its
        // own.
        QVERIFY_THROWS_EXCEPTION(app::json::FormatError,
                                 CompteJournalier::fromMap(obj(R"({"api_externes": [{"id": 1}, 2]})")));
    }

    void conversions()
    {
        // Each field shows one conversion. Ids and balance go from number to text, "7" becomes the
        // number 7, while "7.0" and "x" are not whole numbers and leave their ids unset.
        const CompteJournalier c = CompteJournalier::fromMap(obj(R"({"id": 12, "montant_solde": 150000,
            "type_compte_journalier_id": "7", "instance_id": "7.0", "annee_id": "x", "is_deleted": "1",
            "type_compte_journalier": {"id": 7}, "annee": {"id": 2, "nom": "2024-2025"},
            "created_at": "pas une date"})"));
        QCOMPARE(opt(c.id), QVariant(QStringLiteral("12")));
        QCOMPARE(opt(c.montantSolde), QVariant(QStringLiteral("150000")));
        QCOMPARE(opt(c.typeCompteJournalierId), QVariant(7LL));
        QVERIFY(!c.instanceId);
        QVERIFY(!c.anneeId);
        // The text "1" does not mark the account as deleted; the number 1, tried at the end of
        // this test, does.
        QCOMPARE(opt(c.isDeleted), QVariant(false));
        QVERIFY(!c.typeCompteJournalierNom);
        // An unreadable creation date falls back to the present, with under a minute allowed for
        // the time between the two clock readings.
        QVERIFY(qAbs(c.createdAt.toMillisecondsSinceEpoch() - QDateTime::currentMSecsSinceEpoch()) < 60000);

        const QJsonObject json = c.toJson();
        QCOMPARE(json.value(QStringLiteral("montant_solde")).toString(), QStringLiteral("150000"));
        // The type object came without a name, so there is nothing to write for it, yet its id is
        // still written. The year has a name and keeps its object.
        QVERIFY(!json.contains(QStringLiteral("type_compte_journalier")));
        QCOMPARE(json.value(QStringLiteral("type_compte_journalier_id")).toInteger(), 7);
        QCOMPARE(json.value(QStringLiteral("annee")).toObject().value(QStringLiteral("nom")).toString(),
                 QStringLiteral("2024-2025"));
        QCOMPARE(opt(CompteJournalier::fromMap(obj(R"({"is_deleted": 1})")).isDeleted), QVariant(true));
    }

    void writtenAccountReadsBackTheSame()
    {
        // The two dates differ on purpose: one has milliseconds and a zone, the other microseconds
        // and no zone. Both forms must survive writing and reading.
        const CompteJournalier c = CompteJournalier::fromMap(obj(R"({"id": "-17", "uuid": "u", "nom_compte": "OM",
            "numero_compte": "620", "type_compte_journalier_id": 2, "type_compte_journalier": {"nom": "Mobile"},
            "methode_paiement": "orange_money", "instance_id": 1, "annee_id": 3,
            "api_externes": [{"id": 4, "nom": "Djomy", "type": "paiement", "url": "https:x", "is_default": true}],
            "created_at": "2024-05-01T10:20:30.123Z", "updated_at": "2024-05-02T10:20:30.123456"})"));
        const CompteJournalier back = CompteJournalier::fromJson(c.toJson());
        // Comparing the two JSON objects covers the written fields at once; a field that toJson
        // leaves out would go unnoticed here.
        QCOMPARE(back.toJson(), c.toJson());
        QCOMPARE(back.updatedAt, c.updatedAt);
        // The argument replaces the name of the account type, not that of the account, and nullopt
        // keeps the old one.
        QCOMPARE(c.copyWith(QStringLiteral("Banque")).typeCompteJournalierNom, std::optional<QString>(QStringLiteral("Banque")));
        QCOMPARE(c.copyWith(std::nullopt).typeCompteJournalierNom, c.typeCompteJournalierNom);
    }

    void accountTypes()
    {
        const TypeCompteJournalier t = TypeCompteJournalier::fromMap(obj(R"({"nom": null, "instance_id": 3})"));
        QCOMPARE(t.nom, QString());
        QCOMPARE(opt(t.isDeleted), QVariant(false));
        QCOMPARE(opt(t.instanceId), QVariant(QStringLiteral("3")));
        const QJsonObject json = t.toJson();
        // Unlike the account, the type writes its unset fields as null, so the count stays at
        // eight. The null checks below would fail on an absent key.
        QCOMPARE(json.size(), 8);
        QVERIFY(json.value(QStringLiteral("uuid")).isNull());
        QVERIFY(json.value(QStringLiteral("description")).isNull());
        QCOMPARE(json.value(QStringLiteral("instance_id")).toString(), QStringLiteral("3"));

        const TypeCompteJournalier edited = t.copyWith(QStringLiteral("Banque"));
        QCOMPARE(edited.nom, QStringLiteral("Banque"));
        QVERIFY(edited.updatedAt);
        QCOMPARE(edited.createdAt, t.createdAt);
        // A description left out of copyWith is kept: the copy named "C" still has the one given
        // to "B".
        const TypeCompteJournalier described = edited.copyWith(QStringLiteral("B"), QStringLiteral("Comptes bancaires"));
        QCOMPARE(opt(described.copyWith(QStringLiteral("C")).description), QVariant(QStringLiteral("Comptes bancaires")));
    }

    void pettyCashReference_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("label");
        QTest::newRow("name and number") << QByteArray(R"({"nom_compte": "Banque", "numero_compte": "001"})")
                                         << "Banque (001)";
        // Without an account name the label still starts with the blank that separates the two
        // parts.
        QTest::newRow("number only") << QByteArray(R"({"numero_compte": "001"})") << " (001)";
        // The brackets appear only together with a number.
        QTest::newRow("name only") << QByteArray(R"({"nom_compte": "Caisse"})") << "Caisse";
        QTest::newRow("neither") << QByteArray("{}") << "";
    }
    void pettyCashReference()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, label);
        QCOMPARE(CompteJournalierPetiteCaiseInfo::fromMap(obj(json)).displayLabel(), label);
    }

    void pettyCashReferenceKeepsTheTypeObject()
    {
        // The null under the first key gives way to the camel-case one. The object is kept as it
        // came, so a key the record knows nothing of, such as "x", can still be read.
        const CompteJournalierPetiteCaiseInfo a = CompteJournalierPetiteCaiseInfo::fromMap(
            obj(R"({"type_compte_journalier": null, "typeCompteJournalier": {"nom": "Caisse", "x": 1}})"));
        QCOMPARE(a.typeCompteJournalier->value(QStringLiteral("x")).toLongLong(), 1);
        const CompteJournalierPetiteCaiseInfo b =
            CompteJournalierPetiteCaiseInfo::fromMap(obj(R"({"type_compte_journalier": "Caisse"})"));
        // A text is not taken for the type object, which stays unset. The JSON still has its five
        // keys.
        QVERIFY(!b.typeCompteJournalier);
        QCOMPARE(b.toJson().size(), 5);
    }
};

TAVELO_TEST(FinanceCompteJournalierTest)
#include "finance_compte_journalier_test.moc"
