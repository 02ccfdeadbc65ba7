/*
 * Checks the settings record: reading it from a map or JSON object, writing it back, and copying
 * it with changes. Most fields are optional, and a value that cannot be read usually leaves its
 * field absent instead of failing the record. The writing tests separate keys that are written
 * even when empty, as null, from keys that appear only when set. Dates and a few defaults change
 * form on the way through, so they are compared apart from the other values.
 */
#include "tests/support/test_registry.h"

#include "app/data/models/parametre_app.h"
#include "tests/data/finance/finance_test_support.h"

#include <QTest>

using app::ParametreApp;
using financetest::jsonObj;
using financetest::obj;
using financetest::opt;

class FinanceParametreAppTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A null "instance_id" is replaced by "id", so 7 fills both fields; when the key has its own
    // value, 3 here, that value wins.
    void instanceIdFallsBackToId()
    {
        const ParametreApp a = ParametreApp::fromMap(obj(R"({"id": 7, "instance_id": null})"));
        QCOMPARE(opt(a.id), QVariant(7LL));
        QCOMPARE(opt(a.instanceId), QVariant(7LL));
        QCOMPARE(opt(ParametreApp::fromMap(obj(R"({"id": 7, "instance_id": 3})")).instanceId), QVariant(3LL));

        // Written with instance_id null, read back through "id".
        ParametreApp b;
        b.id = 5;
        QCOMPARE(opt(ParametreApp::fromJson(b.toJson()).instanceId), QVariant(5LL));
    }

    // Padding around the digits is allowed, but "r12" and the real 12.0 leave the id absent.
    // integerOrFail throws for such input, so a bad id here does not stop the record from loading.
    void ids_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("integer") << QByteArray("12") << QVariant(12LL);
        QTest::newRow("text") << QByteArray(R"("12")") << QVariant(12LL);
        QTest::newRow("padded text") << QByteArray(R"(" 12 ")") << QVariant(12LL);
        QTest::newRow("real") << QByteArray("12.0") << QVariant();
        QTest::newRow("letters") << QByteArray(R"("r12")") << QVariant();
    }
    void ids()
    {
        QFETCH(QByteArray, json);
        QFETCH(QVariant, expected);
        QCOMPARE(opt(ParametreApp::fromMap(financetest::one("region_id", json)).regionId), expected);
    }

    // The number has a floor of 2 and no ceiling: 1 is raised to 2, 40 stays 40. Missing and
    // unreadable values also give 2, so the field always holds a value after reading these rows.
    void familyChildren_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("one raised to two") << QByteArray(R"({"remise_famille_nb_enfants": 1})") << qint64(2);
        QTest::newRow("text") << QByteArray(R"({"remise_famille_nb_enfants": "5"})") << qint64(5);
        QTest::newRow("letters") << QByteArray(R"({"remise_famille_nb_enfants": "x"})") << qint64(2);
        QTest::newRow("real") << QByteArray(R"({"remise_famille_nb_enfants": 2.5})") << qint64(2);
        QTest::newRow("missing") << QByteArray("{}") << qint64(2);
        QTest::newRow("no upper bound") << QByteArray(R"({"remise_famille_nb_enfants": 40})") << qint64(40);
    }
    void familyChildren()
    {
        QFETCH(QByteArray, json);
        QFETCH(qint64, expected);
        // The field is itself an optional, so the expected number is wrapped to give QCOMPARE two
        // operands of one type.
        QCOMPARE(ParametreApp::fromMap(obj(json)).remiseFamilleNbEnfants, std::optional<qint64>(expected));
    }

    // The results match settingFlag for the same inputs: text is trimmed and compared without
    // regard to case, unknown text such as "yes" is false, and a real or null leaves the flag
    // absent.
    void flags_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("padded capitals") << QByteArray("\" TRUE \"") << QVariant(true);
        QTest::newRow("text one") << QByteArray("\"1\"") << QVariant(true);
        QTest::newRow("yes is false") << QByteArray("\"yes\"") << QVariant(false);
        QTest::newRow("zero") << QByteArray("0") << QVariant(false);
        QTest::newRow("three") << QByteArray("3") << QVariant(true);
        QTest::newRow("real") << QByteArray("1.0") << QVariant();
        QTest::newRow("null") << QByteArray("null") << QVariant();
    }
    void flags()
    {
        QFETCH(QByteArray, value);
        QFETCH(QVariant, expected);
        const ParametreApp a = ParametreApp::fromMap(financetest::one("two_fa_enabled", value));
        QCOMPARE(opt(a.twoFaEnabled), expected);
    }

    void textsAndCoordinates()
    {
        QVariantMap map = obj(R"({"remise_annuelle": 10, "remise_famille": 12.5, "nom": true,
                                  "latitude": "9.53", "longitude": 10, "updated_at": "pas une date"})");
        // A whole real keeps its decimal part as text, "10.0", whereas the integer 10 becomes
        // "10", so the stored text depends on the number type that arrives.
        map.insert(QStringLiteral("remise_simple"), 10.0);
        const ParametreApp a = ParametreApp::fromMap(map);
        QCOMPARE(opt(a.remiseAnnuelle), QVariant(QStringLiteral("10")));
        QCOMPARE(opt(a.remiseFamille), QVariant(QStringLiteral("12.5")));
        QCOMPARE(opt(a.remiseSimple), QVariant(QStringLiteral("10.0")));
        // Text fields accept other simple kinds, so true is stored as the word "true" and does not
        // throw.
        QCOMPARE(opt(a.nom), QVariant(QStringLiteral("true")));
        QCOMPARE(opt(a.latitude), QVariant(9.53));
        // Coordinates take a number or numeric text: 10 gives 10.0 and "9.53" gives 9.53, while
        // "nord" below leaves the field absent.
        QCOMPARE(opt(a.longitude), QVariant(10.0));
        QVERIFY(!a.updatedAt);
        QCOMPARE(opt(ParametreApp::fromMap(obj(R"({"latitude": "nord"})")).latitude), QVariant());
    }

    void receiptStyleIsKeptOnlyAsAnObject()
    {
        const QByteArray style = R"({"mode": "image", "lines": [{"id": "a", "text": "X"}]})";
        const ParametreApp a = ParametreApp::fromJson(jsonObj("{\"entete_recu_style\": " + style + "}"));
        QVERIFY(a.enteteRecuStyle);
        // The object comes back unchanged, with its nested list.
        QCOMPARE(a.toJson().value(QStringLiteral("entete_recu_style")).toObject(), jsonObj(style));

        // The same kind of content sent as a text is not parsed: the style is dropped, and writing
        // leaves the key out altogether instead of setting it to null.
        const ParametreApp b = ParametreApp::fromMap(obj("{\"entete_recu_style\": \"{\\\"mode\\\": \\\"image\\\"}\"}"));
        QVERIFY(!b.enteteRecuStyle);
        QVERIFY(!b.toJson().contains(QStringLiteral("entete_recu_style")));
    }

    void emptyRecordWritesTheAlwaysKeys()
    {
        const QJsonObject json = ParametreApp{}.toJson();
        // Counts the keys written for a record with nothing set. A new key that is always written
        // raises this number; one written only when set does not.
        QCOMPARE(json.size(), 37);
        for (auto it = json.begin(); it != json.end(); ++it) {
            // The one key that is not null in an empty record: its default of 2 is written out.
            if (it.key() == QLatin1String("remise_famille_nb_enfants"))
                QCOMPARE(it.value().toInteger(), 2);
            else
                QVERIFY2(it.value().isNull(), qPrintable(it.key()));
        }
        QVERIFY(json.contains(QStringLiteral("prime_cherte_vie")));
        // Written only when the flag has a value, in contrast to "prime_cherte_vie", which is
        // there as null.
        QVERIFY(!json.contains(QStringLiteral("two_fa_enabled")));
    }

    void roundTripKeepsTypedValues()
    {
        const QJsonObject source = jsonObj(R"({
            "id": 4, "instance_id": 9, "nom": "Lycée Donka", "prime_logement": true, "two_fa_otp_sms": false,
            "latitude": 9.5, "region_id": 3, "matricule_mode": "manuel", "remise_famille_nb_enfants": 3,
            "created_at": "2024-05-01T10:20:30.123456Z", "updated_at": "2024-05-02T08:00:00"})");
        const QJsonObject written = ParametreApp::fromJson(source).toJson();
        // Walks the keys of the source and not those of the result, because toJson() adds null
        // keys that the source never had.
        for (auto it = source.begin(); it != source.end(); ++it) {
            // Dates may change form when written, so they are compared after the loop.
            if (it.key().endsWith(QLatin1String("_at")))
                continue;
            QCOMPARE(written.value(it.key()), it.value());
        }
        QCOMPARE(written.value(QStringLiteral("created_at")).toString(), QStringLiteral("2024-05-01T10:20:30.123456Z"));
        // Missing milliseconds are filled in as .000 and no zone is added, while the microseconds
        // and the Z of "created_at" stay as they were.
        QCOMPARE(written.value(QStringLiteral("updated_at")).toString(), QStringLiteral("2024-05-02T08:00:00.000"));
    }

    void copyWithReplacesOnlyWhatIsGiven()
    {
        ParametreApp a = ParametreApp::fromMap(obj(R"({"nom": "A", "uuid": "u-1", "site": "s",
            "created_at": "2024-01-01T00:00:00", "entete_recu_style": {"mode": "image"}, "latitude": 1.5})"));
        // Fields left unset in the changes mean "keep the old value", so just the name and the
        // flag differ in the copy.
        ParametreApp::Changes c;
        c.nom = QStringLiteral("B");
        c.aiEnabled = true;
        const ParametreApp b = a.copyWith(c);
        QCOMPARE(opt(b.nom), QVariant(QStringLiteral("B")));
        QCOMPARE(opt(b.aiEnabled), QVariant(true));
        QCOMPARE(b.uuid, a.uuid);
        QCOMPARE(b.site, a.site);
        QCOMPARE(b.createdAt, a.createdAt);
        QCOMPARE(b.enteteRecuStyle, a.enteteRecuStyle);
        QCOMPARE(b.latitude, a.latitude);
        // With no changes at all the copy keeps the name as well.
        QCOMPARE(a.copyWith({}).nom, a.nom);
    }
};

TAVELO_TEST(FinanceParametreAppTest)
#include "finance_parametre_app_test.moc"
