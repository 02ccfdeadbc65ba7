// The pending-changes screen: its states, its header actions and the
// settings page that shows it.
#include "tests/services/sync/sync_test_support.h"
#include "tests/support/render_at_widths.h"
#include "tests/support/test_registry.h"

#include "app/modules/pending_sync/views/pending_sync_content.h"
#include "app/modules/pending_sync/widgets/pending_sync_labels.h"
#include "app/modules/settings/controllers/settings_controller.h"
#include "app/modules/settings/views/settings_view.h"
#include "app/services/sync/pending_sync_service.h"
#include "app/translations/app_translations.h"
#include "app/translations/current_locale.h"
#include "app/widgets/animation_clock.h"
#include "app/widgets/app_snackbar.h"
#include "app/widgets/snackbar_helper.h"
#include "app/widgets/window_overlay.h"

#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

using namespace app;

namespace {

// Looks the text up in the current locale, so the checks follow the translation files instead of
// repeating their wording.
QString say(const char *key)
{
    return AppTranslations::tr(QString::fromLatin1(key));
}

// A sync made of one step that talks to no server: each run is counted and logs as many refusals
// as the test asked for. The service pointer can only be filled in after make(), because the
// SyncService is built from the steps that make() returns; it must be set before a run that has
// failures to log.
struct Scripted {
    int failures = 0;
    int runs = 0;
    SyncService *service = nullptr;
    // The step keeps the address of this object, so the object must stay where it is for as long
    // as the SyncService may run.
    std::vector<SyncStep> make()
    {
        return {{QStringLiteral("syncScripted"), [this](SyncFence) { return run(this); }}};
    }
    // A static coroutine that takes the object as a parameter: the pointer is copied into the
    // coroutine's own frame and does not depend on the lambda that started it.
    static QCoro::Task<SyncStepResult> run(Scripted *self)
    {
        ++self->runs;
        // The step still ends with ok(), so the refusals are known through the log alone. Two
        // failures give "Refus 1" on record 100 and "Refus 2" on record 101.
        for (int i = 0; i < self->failures; ++i)
            self->service->logSyncFailure(QStringLiteral("Refus %1").arg(i + 1), QStringLiteral("classes"), {},
                                          QStringLiteral("Classe"), QString::number(100 + i));
        co_return SyncStepResult::ok();
    }
};

QList<QLabel *> labelsNamed(QWidget *root, const char *name)
{
    return root->findChildren<QLabel *>(QLatin1String(name));
}

} // namespace

class PendingSyncContentTest : public QObject {
    Q_OBJECT

    std::unique_ptr<synctest::Env> m_env;
    Scripted m_steps;
    std::unique_ptr<SyncService> m_sync;
    std::unique_ptr<PendingSyncService> m_service;
    std::unique_ptr<QWidget> m_window;
    // The clock in place before the test, put back by cleanup().
    AnimationClock *m_previousClock = nullptr;
    std::unique_ptr<AnimationClock> m_clock;
    int m_backs = 0;

    // Writes a class as a local change would leave it. A deleted value of 1 with the status
    // "pending" is a deletion that still waits to be sent.
    void addClass(qint64 id, const QString &nom, const QString &status = QStringLiteral("pending"), int deleted = 0)
    {
        m_env->db->execute(QStringLiteral("INSERT INTO classes (id, nom, instance_id, sync_status, is_deleted, "
                                          "created_at, updated_at) VALUES (?, ?, ?, ?, ?, '2024-01-01', '2024-01-01')"),
                           {id, nom, synctest::Env::kInstance, status, deleted});
    }
    // The type "ecole" matters: the screen files this row under the group "transferts_ecole",
    // which the rendering test looks for.
    void addTransfer(qint64 id)
    {
        m_env->db->execute(QStringLiteral("INSERT INTO transferts (id, type, eleve_prenom, eleve_nom, instance_id, "
                                          "sync_status, is_deleted, created_at, updated_at) VALUES (?, 'ecole', 'Awa', "
                                          "'Diallo', ?, 'pending', 0, '2024-01-01', '2024-01-01')"),
                           {id, synctest::Env::kInstance});
    }

    // The view in a window of the given width, after its refresh on show.
    PendingSyncContent *show(int width)
    {
        // Replacing the window also destroys the former one together with its view, which is its
        // child.
        m_window = std::make_unique<QWidget>();
        m_window->resize(width, 900);
        // Set before the view exists, so dialogs and snackbars open inside this window, where the
        // tests search for them.
        WindowOverlay::setApplicationHost(m_window.get());
        // Listening starts before the view is built, so a refresh that ends during the
        // construction or the show is not missed.
        QSignalSpy refreshed(m_service.get(), &PendingSyncService::groupsChanged);
        auto *view = new PendingSyncContent([this]() { ++m_backs; }, m_service.get(), m_window.get());
        view->resize(width, 900);
        m_window->show();
        // wait() looks for a new signal and does not count earlier ones. Called after the refresh
        // had already come, it could sit out the full 20 seconds.
        if (refreshed.isEmpty())
            refreshed.wait(20000);
        QCoreApplication::processEvents();
        return view;
    }

    // The page now on top of the stack. Its object name, "pending_sync_list" or
    // "pending_sync_empty", tells which state the screen is in.
    QWidget *body(PendingSyncContent *view) const
    {
        return view->findChild<QStackedWidget *>(QStringLiteral("pending_sync_body"))->currentWidget();
    }

private Q_SLOTS:
    void initTestCase()
    {
        AppTranslations::loadFrom(QStringLiteral(TAVELO_SOURCE_DIR "/assets/translations"));
        CurrentLocale::instance().setLocale(AppLocale::frFR());
    }
    void cleanupTestCase() { CurrentLocale::instance().setLocale(std::nullopt); }
    // Builds from the bottom up, as each piece borrows the one before: the environment with its
    // database, the steps, the sync service over them, then the service under test with raw
    // pointers to these.
    void init()
    {
        m_env = std::make_unique<synctest::Env>();
        // Must come before make(), whose step points at this member; it also puts the counters
        // back to zero.
        m_steps = Scripted{};
        m_sync = std::make_unique<SyncService>(m_env->options(m_steps.make()));
        m_steps.service = m_sync.get();
        PendingSyncService::Options o;
        o.database = m_env->owner.get();
        SyncService *sync = m_sync.get();
        ConnectivityService *conn = m_env->connectivity.get();
        o.syncService = [sync]() { return sync; };
        o.connectivity = [conn]() { return conn; };
        // No session is given, so the service under test has to work without one.
        o.session = []() { return static_cast<JwtApiService *>(nullptr); };
        m_service = std::make_unique<PendingSyncService>(o);
        // A manual clock moves only when a test calls advance(), so animations do not depend on
        // the machine's speed.
        m_clock = std::make_unique<AnimationClock>(AnimationClock::Mode::Manual);
        m_previousClock = AnimationClock::current();
        AnimationClock::setCurrent(m_clock.get());
        m_backs = 0;
    }
    // Takes things down in the reverse order of their making. Dialogs are closed while their
    // window still exists, the window goes before the service its view reads, and the services go
    // before the environment that holds their database.
    void cleanup()
    {
        while (WindowOverlay *d = WindowOverlay::topDialog())
            d->closeWith();
        QCoreApplication::processEvents();
        // Cleared before the window is destroyed, so the overlays are not left with a dead host.
        WindowOverlay::setApplicationHost(nullptr);
        m_window.reset();
        // Should the saved clock be the very one about to be destroyed, nullptr is set instead, so
        // that no dangling pointer stays current.
        AnimationClock::setCurrent(m_previousClock == m_clock.get() ? nullptr : m_previousClock);
        m_clock.reset();
        m_service.reset();
        m_sync.reset();
        m_env.reset();
    }

    void rendersGroupsAndFailures_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("390") << 390;
        QTest::newRow("800") << 800;
        QTest::newRow("1280") << 1280;
    }
    // Three classes and one transfer make the four changes of the headline. The rows cover the
    // ways a change can wait: pending, pending deletion and refused.
    void rendersGroupsAndFailures()
    {
        QFETCH(int, width);
        addClass(10, QStringLiteral("6ème A"));
        addClass(11, QStringLiteral("5ème B"), QStringLiteral("pending"), 1);
        addClass(12, QStringLiteral("CP"), QStringLiteral("error"));
        addTransfer(7);
        // Eleven failures against eight shown lines leave three for the "more" label. Only the
        // first, oldest one carries details.
        for (int i = 0; i < 11; ++i)
            m_sync->logSyncFailure(QStringLiteral("Échec %1").arg(i), QStringLiteral("classes"),
                                   i == 0 ? QVariant(QStringLiteral("nom: déjà pris")) : QVariant());
        PendingSyncContent *view = show(width);
        QCOMPARE(body(view)->objectName(), QStringLiteral("pending_sync_list"));
        QCOMPARE(view->findChild<QLabel *>("pending_sync_count")->text(),
                 AppTranslations::trParams("settings_pending_sync_count", {{"count", "4"}}));

        // Newest eight failures, then "+ 3 autre(s)…".
        QCOMPARE(labelsNamed(view, "pending_sync_errors_line").size(), 8);
        QCOMPARE(view->findChild<QLabel *>("pending_sync_errors_more")->text(),
                 AppTranslations::trParams("settings_pending_sync_errors_more", {{"count", "3"}}));
        QVERIFY(view->findChild<QWidget *>("pending_sync_overview_card"));
        // This chip is there because of class 12, in error, and the next one because of class 11,
        // deleted.
        QVERIFY(view->findChild<QWidget *>("pending_sync_chip_errors"));
        QVERIFY(view->findChild<QWidget *>("pending_sync_chip_deletes"));

        QWidget *classes = view->findChild<QWidget *>("pending_sync_group_classes");
        QVERIFY(classes);
        QCOMPARE(classes->findChild<QLabel *>("pending_sync_group_title")->text(), say("settings_pending_cat_classes"));
        // Three classes, one of them in error. The eleven log entries are not counted here: the
        // summary follows the rows' status.
        QCOMPARE(classes->findChild<QLabel *>("pending_sync_group_subtitle")->text(),
                 AppTranslations::trParams("settings_pending_group_summary_errors", {{"count", "3"}, {"errors", "1"}}));
        QCOMPARE(classes->findChildren<QWidget *>("pending_sync_item").size(), 3);
        // A key without a label shows itself and the crossed-out cloud.
        QWidget *transfers = view->findChild<QWidget *>("pending_sync_group_transferts_ecole");
        QCOMPARE(transfers->findChild<QLabel *>("pending_sync_group_title")->text(), QStringLiteral("transferts_ecole"));
        QCOMPARE(transfers->findChild<QLabel *>("pending_sync_group_icon")->property("iconName").toString(),
                 QStringLiteral("cloud-off"));
        testsupport::saveShot(m_window.get(), QStringLiteral("pending_sync_%1").arg(width));
    }

    void emptyWhenNothingWaits()
    {
        PendingSyncContent *view = show(800);
        QCOMPARE(body(view)->objectName(), QStringLiteral("pending_sync_empty"));
        testsupport::saveShot(m_window.get(), QStringLiteral("pending_sync_empty"));
    }

    // With no row waiting, the log alone is enough to keep the list page instead of the empty one,
    // but the overview card is left out.
    void failuresOnlyShowTheLogCard()
    {
        for (int i = 0; i < 3; ++i)
            m_sync->logSyncFailure(QStringLiteral("Échec %1").arg(i), QStringLiteral("sync"));
        PendingSyncContent *view = show(390);
        QCOMPARE(body(view)->objectName(), QStringLiteral("pending_sync_list"));
        QVERIFY(view->findChild<QWidget *>("pending_sync_errors_card"));
        QVERIFY(!view->findChild<QWidget *>("pending_sync_overview_card"));
        testsupport::saveShot(m_window.get(), QStringLiteral("pending_sync_failures"));
        // Clearing the log leaves the empty state.
        QTest::mouseClick(view->findChild<QPushButton *>("pending_sync_errors_clear"), Qt::LeftButton);
        // The page changes once the cleared log has been taken in, so it is waited for.
        QTRY_COMPARE(body(view)->objectName(), QStringLiteral("pending_sync_empty"));
        QVERIFY(m_sync->syncErrorLogs().isEmpty());
    }

    void syncNowButtonPushesAndReports_data()
    {
        QTest::addColumn<int>("failures");
        QTest::newRow("success") << 0;
        QTest::newRow("two failures") << 2;
    }
    void syncNowButtonPushesAndReports()
    {
        QFETCH(int, failures);
        // Set before the click, since the step reads it when it runs.
        m_steps.failures = failures;
        PendingSyncContent *view = show(800);
        QTest::mouseClick(view->findChild<QPushButton *>("pending_sync_now"), Qt::LeftButton);
        // Exactly one run: opening the screen did not start a sync of its own, and the click
        // started one.
        QTRY_COMPARE(m_steps.runs, 1);
        QTRY_VERIFY(!m_service->isSyncing());
        // The clock is manual, so one frame is moved on by hand before the snackbar is looked for.
        m_clock->advance(16);
        QTRY_VERIFY(SnackbarHelper::current());
        AppSnackbar *bar = SnackbarHelper::current();
        QCOMPARE(bar->title(), failures ? say("common_error") : say("common_success"));
        // The action button is offered only when there are failures to look at.
        QCOMPARE(bar->findChild<QPushButton *>("snackbar_action") != nullptr, failures > 0);
        if (failures) {
            // The errors dialog opens by itself with the two summaries.
            QTRY_VERIFY(m_window->findChild<QWidget *>("pending_sync_errors_dialog"));
            // One line for each refusal logged by the scripted step.
            QCOMPARE(m_window->findChildren<QLabel *>("pending_sync_errors_dialog_line").size(), 2);
            QTest::mouseClick(m_window->findChild<QPushButton *>("pending_sync_errors_close"), Qt::LeftButton);
            QTRY_VERIFY(!WindowOverlay::topDialog());
        } else {
            QVERIFY(!WindowOverlay::topDialog());
        }
    }

    void discardAsksFirst_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("cancel") << false;
        QTest::newRow("confirm") << true;
    }
    void discardAsksFirst()
    {
        QFETCH(bool, confirm);
        addClass(10, QStringLiteral("6ème A"));
        PendingSyncContent *view = show(1280);
        QTest::mouseClick(view->findChild<QToolButton *>("pending_sync_discard"), Qt::LeftButton);
        // The click only opens the question; what happens to the row depends on the button pressed
        // next.
        QTRY_VERIFY(m_window->findChild<QWidget *>("pending_sync_discard_dialog"));
        QTest::mouseClick(m_window->findChild<QPushButton *>(confirm ? "pending_sync_discard_confirm"
                                                                     : "pending_sync_discard_cancel"),
                          Qt::LeftButton);
        if (confirm) {
            // The class existed only as a local change, so discarding removes its row and leaves
            // the table empty.
            QTRY_COMPARE(m_env->db->queryValue(QStringLiteral("SELECT COUNT(*) FROM classes")).toInt(), 0);
            // The flag falls after the row is gone, so the end of the whole action is waited for
            // before the snackbar is checked.
            QTRY_VERIFY(!m_service->isDiscarding());
            m_clock->advance(16);
            QTRY_VERIFY(SnackbarHelper::current());
            QCOMPARE(SnackbarHelper::current()->title(), say("common_success"));
            QTRY_COMPARE(body(view)->objectName(), QStringLiteral("pending_sync_empty"));
        } else {
            QTRY_VERIFY(!WindowOverlay::topDialog());
            // Leaves time for a deletion started by mistake to reach the table; without the pause
            // the count could be read too early and pass.
            QTest::qWait(50);
            QCOMPARE(m_env->db->queryValue(QStringLiteral("SELECT COUNT(*) FROM classes")).toInt(), 1);
        }
    }

    void headerActionsFollowTheFlags()
    {
        PendingSyncContent *view = show(800);
        auto *now = view->findChild<QPushButton *>("pending_sync_now");
        QVERIFY(now->isEnabled());
        // While a discard runs both actions are off.
        auto *discardButton = view->findChild<QToolButton *>("pending_sync_discard");
        // Counts the times the flag went up. Without it the test would pass even if the signal
        // never came and the checks inside the lambda never ran.
        int seen = 0;
        // The view is the context object, so the connection ends with it. A failed QVERIFY here
        // leaves only the lambda, yet Qt Test still records the failure.
        connect(m_service.get(), &PendingSyncService::isDiscardingChanged, view, [&](bool on) {
            if (on) {
                ++seen;
                QVERIFY(!now->isEnabled());
                QVERIFY(!discardButton->isEnabled());
            }
        });
        QCoro::waitFor(m_service->discardLocalPendingAndReload());
        QCOMPARE(seen, 1);
        QVERIFY(now->isEnabled());
        QVERIFY(now->text().contains(say("settings_pending_sync_now")));
    }

    void backButtonsAndTheSettingsPage()
    {
        PendingSyncContent *view = show(800);
        QTest::mouseClick(view->findChild<QToolButton *>("pending_sync_back"), Qt::LeftButton);
        QTest::mouseClick(view->findChild<QPushButton *>("pending_sync_footer_back"), Qt::LeftButton);
        // The header's and the footer's buttons both reach the callback given to the view, one
        // call each.
        QCOMPARE(m_backs, 2);

        SettingsController controller;
        // The page gets the same service as the view above, so both show the same waiting changes.
        SettingsView settings(&controller, m_service.get());
        settings.resize(800, 900);
        settings.show();
        // The content is made on demand: there is none until the page is asked to open it, and it
        // is gone again after closing.
        QVERIFY(!settings.pendingSyncContent());
        QTest::mouseClick(settings.findChild<QPushButton *>("settings_pending_sync_open"), Qt::LeftButton);
        QVERIFY(controller.showPendingSync());
        QVERIFY(settings.pendingSyncContent() && settings.pendingSyncContent()->isVisible());
        // The back gesture closes the view, not the page.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // sendEvent() delivers the key at once, so the result can be checked on the next line
        // without waiting.
        QCoreApplication::sendEvent(&settings, &escape);
        QVERIFY(!controller.showPendingSync());
        QVERIFY(!settings.pendingSyncContent());
        // Opened through the controller this time, to show that the page follows its state and not
        // only its own button.
        controller.openPendingSync();
        QTest::mouseClick(settings.pendingSyncContent()->findChild<QToolButton *>("pending_sync_back"), Qt::LeftButton);
        QVERIFY(!controller.showPendingSync());
    }
};

TAVELO_TEST(PendingSyncContentTest)
#include "pending_sync_content_test.moc"
