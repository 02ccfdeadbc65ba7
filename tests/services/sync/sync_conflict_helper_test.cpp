/*
 * Checks when a local row still waiting to be sent wins over the server's version, and how the
 * texts of update times are read. Both functions under test are called with plain values and need
 * no database or back end. The tables vary one input at a time, while the zone test builds its
 * texts from a single instant, so it holds on a machine in any zone.
 */
#include "tests/support/test_registry.h"

#include "app/utils/precise_date_time.h"
#include "app/utils/sync_conflict_helper.h"

#include <QTest>

using namespace app;

class SyncConflictHelperTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keepsLocalPending_data()
    {
        QTest::addColumn<QVariant>("status");
        QTest::addColumn<QVariant>("local");
        QTest::addColumn<QVariant>("server");
        QTest::addColumn<bool>("keep");
        // The three times are one microsecond apart, so a comparison cut to milliseconds would see
        // .123456 and .123457 as equal.
        const QVariant t0 = QStringLiteral("2024-05-01T10:20:30.123456Z");
        const QVariant t1 = QStringLiteral("2024-05-01T10:20:30.123457Z");
        const QVariant before = QStringLiteral("2024-05-01T10:20:30.123455Z");
        // In these first four rows the local time is the later one, so only the status can explain
        // the false. It has to match exactly, without trimming or case folding.
        QTest::newRow("synced never blocks") << QVariant("synced") << t1 << t0 << false;
        QTest::newRow("no status") << QVariant() << t1 << t0 << false;
        QTest::newRow("capitalised is not pending") << QVariant("Pending") << t1 << t0 << false;
        QTest::newRow("blank is not pending") << QVariant(" pending") << t1 << t0 << false;
        // For each waiting status the local row gives way only to a readable, strictly later
        // server time; a tie, a missing local time or an unreadable server time keeps it.
        for (const char *status : {"pending", "error", "pending_delete"}) {
            QTest::newRow(QByteArray(status) + " server one microsecond later") << QVariant(status) << t0 << t1 << false;
            QTest::newRow(QByteArray(status) + " equal") << QVariant(status) << t0 << t0 << true;
            QTest::newRow(QByteArray(status) + " server earlier") << QVariant(status) << t0 << before << true;
            QTest::newRow(QByteArray(status) + " local absent") << QVariant(status) << QVariant() << t1 << true;
            QTest::newRow(QByteArray(status) + " server unreadable") << QVariant(status) << t0 << QVariant("hier") << true;
        }
    }
    void keepsLocalPending()
    {
        QFETCH(QVariant, status);
        QFETCH(QVariant, local);
        QFETCH(QVariant, server);
        QTEST(SyncConflictHelper::shouldKeepLocalPending(status, local, server), "keep");
    }

    // Local text without zone against a zoned server text: compared as instants.
    void comparesInstantsAcrossZones()
    {
        // This instant is 2024-05-01T10:20:30.123456Z. At UTC+2 the local text reads
        // 12:20:30.123456 and must still tie with it, which keeps the local row; one second more
        // on the server's side loses it.
        const PreciseDateTime instant = PreciseDateTime::fromMicrosecondsSinceEpoch(1714558830123456, true);
        const QString localText = instant.toLocal().toIso();
        QVERIFY(!localText.endsWith(QLatin1Char('Z')));
        QVERIFY(SyncConflictHelper::shouldKeepLocalPending(QStringLiteral("pending"), localText, instant.toIso()));
        const QString secondLater =
            PreciseDateTime::fromMicrosecondsSinceEpoch(1714558831123456, true).toIso();
        QVERIFY(!SyncConflictHelper::shouldKeepLocalPending(QStringLiteral("pending"), localText, secondLater));
        // A date value is taken as it is.
        QVERIFY(!SyncConflictHelper::shouldKeepLocalPending(QStringLiteral("pending"), localText,
                                                            QVariant::fromValue(PreciseDateTime::fromMicrosecondsSinceEpoch(1714558831123456, true))));
    }

    void parsesTheListedForms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("utc");
        // The fraction is read as a decimal, so ",5" is 500 milliseconds.
        QTest::newRow("compact with fraction comma") << "20240501T102030,5Z" << "2024-05-01T10:20:30.500Z";
        QTest::newRow("hours only, zone after blank") << "2024-05-01T10 +01" << "2024-05-01T09:00:00.000Z";
        QTest::newRow("lower z") << "2024-05-01 10:20z" << "2024-05-01T10:20:00.000Z";
        QTest::newRow("six digit year") << "+002024-05-01T00:00:00Z" << "2024-05-01T00:00:00.000Z";
        // A negative offset is added to reach UTC: 10:20:30 plus 2 h 30 gives 12:50:30, with the
        // microsecond kept.
        QTest::newRow("offset minutes no colon") << "2024-05-01T10:20:30.000001-0230" << "2024-05-01T12:50:30.000001Z";
    }
    void parsesTheListedForms()
    {
        QFETCH(QString, text);
        const auto parsed = SyncConflictHelper::parseUpdatedAt(text);
        // Stops the test before the empty optional would be read below.
        QVERIFY(parsed.has_value());
        QTEST(parsed->toUtc().toIso(), "utc");
    }
};

TAVELO_TEST(SyncConflictHelperTest)
#include "sync_conflict_helper_test.moc"
