// The chip of the signed-in frame: offline, and how many changes wait.
#include "tests/services/sync/sync_test_support.h"
#include "tests/support/test_registry.h"

#include "app/shell/layouts/sync_status_badge.h"
#include "app/translations/app_translations.h"
#include "app/translations/current_locale.h"

#include <QSignalSpy>
#include <QTest>

using namespace app;

class SyncStatusBadgeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        AppTranslations::loadFrom(QStringLiteral(TAVELO_SOURCE_DIR "/assets/translations"));
        CurrentLocale::instance().setLocale(AppLocale::frFR());
    }
    void cleanupTestCase() { CurrentLocale::instance().setLocale(std::nullopt); }

    void saysOfflineAndTheWaitingCount_data()
    {
        QTest::addColumn<bool>("offline");
        QTest::addColumn<int>("waiting");
        QTest::addColumn<QString>("text");
        QTest::newRow("online, nothing waits") << false << 0 << QString();
        QTest::newRow("online, rows wait") << false << 3 << "3 en attente";
        QTest::newRow("offline, nothing waits") << true << 0 << "Hors ligne";
        QTest::newRow("offline, rows wait") << true << 2 << "Hors ligne · 2 en attente";
    }
    void saysOfflineAndTheWaitingCount()
    {
        QFETCH(bool, offline);
        QFETCH(int, waiting);
        synctest::Env env;
        SyncService::Options o = env.options(std::vector<SyncStep>{});
        // Replaces the backlog with a scripted one: waiting at 3 inserts the distinct ids "0", "1"
        // and "2". The count is captured by value, so the callback does not depend on the test's
        // local.
        o.backlog = [waiting]() -> QCoro::Task<SyncBacklog> {
            SyncBacklog b;
            for (int i = 0; i < waiting; ++i)
                b.waiting.insert(QString::number(i));
            co_return b;
        };
        SyncService sync(std::move(o));
        if (offline)
            env.connectivity->markServerUnreachable();
        // Built after the server is marked unreachable, so the badge must read the present state
        // and not wait for a change.
        SyncStatusBadge badge(Qt::white, env.connectivity.get(), &sync, env.owner.get());
        // The backlog comes from a coroutine, so the count is polled until it arrives; the text is
        // read after that.
        QTRY_COMPARE(badge.waiting(), waiting);
        QTEST(badge.text(), "text");
        // Online with nothing waiting the text is empty, and the chip must hide.
        QCOMPARE(badge.isHidden(), badge.text().isEmpty());
        QCOMPARE(badge.offline(), offline);
        // Back online: the offline word goes at once.
        env.connectivity->markServerReachable();
        // No event loop runs before this check: "Hors ligne · 2 en attente" must already read "2
        // en attente", and "Hors ligne" alone must have become empty.
        QCOMPARE(badge.text(), SyncStatusBadge::textFor(false, waiting));
    }
};

TAVELO_TEST(SyncStatusBadgeTest)
#include "sync_status_badge_test.moc"
