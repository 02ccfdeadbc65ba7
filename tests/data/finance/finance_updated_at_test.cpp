/*
 * Checks how eight finance record types read and write their last-change date. One table pairs a
 * label for each type with a function that parses a JSON map and returns just that date, so the
 * data-driven slots run the same cases over the whole table by passing an index. The other two
 * slots name record types directly: one looks at the JSON written when no date was read, the other
 * at the date a record built in code starts with.
 */
#include "tests/support/test_registry.h"

#include "app/data/models/banque.h"
#include "app/data/models/compte_journalier.h"
#include "app/data/models/frais_fourniture.h"
#include "app/data/models/parametre_app.h"
#include "app/data/models/parametre_frais_scolarite.h"
#include "app/data/models/parametre_paiement.h"
#include "app/data/models/type_compte_journalier.h"
#include "app/data/models/type_prime.h"
#include "tests/data/finance/finance_test_support.h"

#include <QTest>

#include <functional>

using app::PreciseDateTime;
using financetest::obj;

namespace {

// Reads the last-change date of one record kind from a JSON object.
using Reader = std::function<std::optional<PreciseDateTime>(const QVariantMap &)>;

// Gives every record type the same signature; T needs a static fromMap and an updatedAt member
// that converts to the optional date.
template<typename T>
Reader readerOf()
{
    return [](const QVariantMap &map) { return T::fromMap(map).updatedAt; };
}

// Built on the first call and shared afterwards. The data slots store an index into this list and
// the test slots look it up again, so a type added here gets its rows in both.
const QList<std::pair<const char *, Reader>> &readers()
{
    static const QList<std::pair<const char *, Reader>> all{
        {"ParametreApp", readerOf<app::ParametreApp>()},
        {"ParametreFraisScolarite", readerOf<app::ParametreFraisScolarite>()},
        {"ParametrePaiement", readerOf<app::ParametrePaiement>()},
        {"FraisFourniture", readerOf<app::FraisFourniture>()},
        {"CompteJournalier", readerOf<app::CompteJournalier>()},
        {"TypeCompteJournalier", readerOf<app::TypeCompteJournalier>()},
        {"Banque", readerOf<app::Banque>()},
        {"TypePrime", readerOf<app::TypePrime>()},
    };
    return all;
}

} // namespace

// A pending local row is kept against the server's copy unless the server's
// date is known and later, so a reader must never invent "now" for a date it
// could not read.
class FinanceUpdatedAtTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void missingOrUnreadableStaysAbsent_data()
    {
        QTest::addColumn<int>("record");
        QTest::addColumn<QByteArray>("json");
        for (int i = 0; i < readers().size(); ++i) {
            const char *name = readers().at(i).first;
            QTest::addRow("%s, missing", name) << i << QByteArray("{}");
            QTest::addRow("%s, null", name) << i << QByteArray(R"({"updated_at": null})");
            QTest::addRow("%s, unreadable", name) << i << QByteArray(R"({"updated_at": "pas une date"})");
            QTest::addRow("%s, wrong kind", name) << i << QByteArray(R"({"updated_at": true})");
        }
    }
    void missingOrUnreadableStaysAbsent()
    {
        QFETCH(int, record);
        QFETCH(QByteArray, json);
        // Reading the record must also succeed as a whole: an exception from fromMap fails the row
        // just as an invented date does.
        QVERIFY(!readers().at(record).second(obj(json)));
    }

    void readableDateIsKept_data()
    {
        QTest::addColumn<int>("record");
        for (int i = 0; i < readers().size(); ++i)
            QTest::addRow("%s", readers().at(i).first) << i;
    }
    void readableDateIsKept()
    {
        QFETCH(int, record);
        const auto d = readers().at(record).second(obj(R"({"updated_at": "2024-05-01T10:20:30.123456Z"})"));
        QVERIFY(d);
        // The text form shows all six decimals and the Z, so losing the microseconds or the zone
        // fails here.
        QCOMPARE(d->toIso(), QStringLiteral("2024-05-01T10:20:30.123456Z"));
    }

    void absentDateIsWrittenAsNull()
    {
        // QJsonObject::value gives Undefined for a missing key, and isNull() is false for that, so
        // the key must be present and hold null.
        QVERIFY(app::Banque::fromMap({}).toJson().value(QStringLiteral("updated_at")).isNull());
        QVERIFY(app::TypePrime::fromMap({}).toJson().value(QStringLiteral("updated_at")).isNull());
        QVERIFY(app::CompteJournalier::fromMap({}).toJson().value(QStringLiteral("updated_at")).isNull());
        QVERIFY(app::ParametrePaiement::fromMap({}).toJson().value(QStringLiteral("updated_at")).isNull());
    }

    void newRecordsAreChangedNow()
    {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        // Unlike fromMap({}), which leaves the date absent, default construction sets it. The
        // minute of tolerance covers the time between reading the clock and building the records.
        for (const auto &d : {app::Banque{}.updatedAt, app::TypePrime{}.updatedAt, app::TypeCompteJournalier{}.updatedAt,
                              app::ParametrePaiement{}.updatedAt, app::ParametreFraisScolarite{}.updatedAt}) {
            QVERIFY(d);
            QVERIFY(qAbs(d->toMillisecondsSinceEpoch() - now) < 60000);
        }
    }
};

TAVELO_TEST(FinanceUpdatedAtTest)
#include "finance_updated_at_test.moc"
