/*
 * Checks how bank and bonus type records are read from JSON, written back and copied. Each test
 * builds a record with fromMap from a short literal and looks at its fields, its toJson or the
 * result of copyWith. Ids arrive as numbers and are held as text. The tests share no state, so
 * their order does not matter.
 */
#include "tests/support/test_registry.h"

#include "app/data/models/banque.h"
#include "app/data/models/type_prime.h"
#include "tests/data/finance/finance_test_support.h"

#include <QTest>

using app::Banque;
using app::TypePrime;
using financetest::obj;
using financetest::opt;

class FinanceBanqueTypePrimeTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void bankStatus_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("actif");
        // A bank without a status counts as active.
        QTest::newRow("missing") << QByteArray("{}") << true;
        QTest::newRow("inactive") << QByteArray(R"({"statut": "inactif"})") << false;
        // The status is compared exactly, so a capital is enough to make the bank inactive.
        QTest::newRow("capital") << QByteArray(R"({"statut": "Actif"})") << false;
    }
    void bankStatus()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, actif);
        QCOMPARE(Banque::fromMap(obj(json)).isActif(), actif);
    }

    void bankJson()
    {
        const Banque b = Banque::fromMap(obj(R"({"id": 5, "is_deleted": true, "instance_id": 2})"));
        QCOMPARE(b.codeBanque, QString());
        QCOMPARE(opt(b.id), QVariant(QStringLiteral("5")));
        const QJsonObject json = b.toJson();
        // The count fixes the written key set, from which is_deleted is left out although it was
        // read. A missing bank code is written as empty text, not as null.
        QCOMPARE(json.size(), 10);
        QVERIFY(!json.contains(QStringLiteral("is_deleted")));
        QVERIFY(json.value(QStringLiteral("code_banque")).isString());
        QCOMPARE(json.value(QStringLiteral("instance_id")).toString(), QStringLiteral("2"));
    }

    void bankCopy()
    {
        const Banque b = Banque::fromMap(obj(R"({"code_banque": "BICI", "code_bic": "BICIGNCX", "adresse": "Kaloum",
                                                 "created_at": "2024-01-01T00:00:00"})"));
        // Changes is filled by position, so the values must follow the order of its fields. The
        // three nullopt at the end mean "keep the old value".
        Banque::Changes c{QStringLiteral("SGBG"), QStringLiteral("Société Générale"), QStringLiteral("Guinée"),
                          QStringLiteral("actif"), std::nullopt, std::nullopt, std::nullopt};
        const Banque edited = b.copyWith(c);
        QCOMPARE(edited.codeBanque, QStringLiteral("SGBG"));
        QCOMPARE(edited.codeBic, b.codeBic);
        QCOMPARE(edited.adresse, b.adresse);
        QCOMPARE(edited.createdAt, b.createdAt);
        // The source has no update time; copyWith sets one by itself.
        QVERIFY(edited.updatedAt);
        c.codeBic = QStringLiteral("SGGNGNGN");
        QCOMPARE(opt(b.copyWith(c).codeBic), QVariant(QStringLiteral("SGGNGNGN")));
    }

    void bonusTypes()
    {
        // The number 1 marks the type as deleted, but the text "1" does not.
        QVERIFY(TypePrime::fromMap(obj(R"({"is_deleted": 1})")).isDeleted);
        QVERIFY(!TypePrime::fromMap(obj(R"({"is_deleted": "1"})")).isDeleted);
        const TypePrime t = TypePrime::fromMap(obj(R"({"id": 7, "instance_id": 2, "nom": "Transport"})"));
        QCOMPARE(opt(t.id), QVariant(QStringLiteral("7")));
        const QJsonObject json = t.toJson();
        QCOMPARE(json.size(), 6);
        QCOMPARE(json.value(QStringLiteral("id")).toString(), QStringLiteral("7"));
        QCOMPARE(json.value(QStringLiteral("instance_id")).toString(), QStringLiteral("2"));

        // Here the caller passes the update time, so the test can ask for the exact value instead
        // of a range.
        const app::PreciseDateTime when = app::PreciseDateTime::now();
        const TypePrime edited = t.copyWith(QStringLiteral("Logement"), when);
        QCOMPARE(edited.nom, QStringLiteral("Logement"));
        QCOMPARE(edited.updatedAt, std::optional<app::PreciseDateTime>(when));
        QCOMPARE(edited.createdAt, t.createdAt);
    }

    void unreadableCreationDateIsNow()
    {
        const Banque b = Banque::fromMap(obj(R"({"created_at": "hier"})"));
        // The clock moves between the reading and this line, so the test allows a difference of
        // less than one minute.
        QVERIFY(qAbs(b.createdAt.toMillisecondsSinceEpoch() - QDateTime::currentMSecsSinceEpoch()) < 60000);
    }
};

TAVELO_TEST(FinanceBanqueTypePrimeTest)
#include "finance_banque_type_prime_test.moc"
