// The pending-changes controller without its view: what it tells and asks
// through the UI port, and when it discards.
#include "tests/services/sync/sync_test_support.h"
#include "tests/support/fake_ui_port.h"
#include "tests/support/test_registry.h"

#include "app/modules/pending_sync/controllers/pending_sync_controller.h"
#include "app/services/sync/pending_sync_service.h"
#include "app/translations/app_translations.h"
#include "app/translations/current_locale.h"

#include <QSignalSpy>
#include <QTest>

using namespace app;

namespace {

// Looks a key up in the translations loaded by initTestCase(), so an expected title is the French
// entry for that key and not a second copy of its text.
QString pendingControllerSay(const char *key)
{
    return AppTranslations::tr(QString::fromLatin1(key));
}

// One step that logs the given number of refusals on each run.
struct PendingControllerSteps {
    int failures = 0;
    SyncService *service = nullptr;
    // The step keeps a pointer to this struct, so the struct must stay at one address for as long
    // as the service that holds the step. That is why it is a fixture member and not a local of
    // init().
    std::vector<SyncStep> make()
    {
        return {{QStringLiteral("syncScripted"), [this](SyncFence) { return run(this); }}};
    }
    // The struct comes in as a parameter because a coroutine copies its parameters into its own
    // frame; the run does not depend on the lambda that started it.
    static QCoro::Task<SyncStepResult> run(PendingControllerSteps *self)
    {
        // With failures at 2 this logs "Refus 1" for id 100 and "Refus 2" for id 101. The step
        // still ends with ok(), so the failure log alone tells of the refusals.
        for (int i = 0; i < self->failures; ++i)
            self->service->logSyncFailure(QStringLiteral("Refus %1").arg(i + 1), QStringLiteral("classes"), {},
                                          QStringLiteral("Classe"), QString::number(100 + i));
        co_return SyncStepResult::ok();
    }
};

} // namespace

class PendingSyncControllerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<synctest::Env> m_env;
    PendingControllerSteps m_steps;
    std::unique_ptr<SyncService> m_sync;
    std::unique_ptr<PendingSyncService> m_service;
    std::unique_ptr<testsupport::FakeUiPort> m_ui;

    void addClass(qint64 id, const QString &status)
    {
        m_env->db->execute(QStringLiteral("INSERT INTO classes (id, nom, instance_id, sync_status, is_deleted, "
                                          "created_at, updated_at) VALUES (?, '6ème A', ?, ?, 0, '2024-01-01', "
                                          "'2024-01-01')"),
                           {id, synctest::Env::kInstance, status});
    }
    // Counts rows whatever their status or is_deleted flag, so a row merely marked as deleted
    // would still be counted.
    int classCount() const
    {
        return m_env->db->queryValue(QStringLiteral("SELECT COUNT(*) FROM classes")).toInt();
    }

private Q_SLOTS:
    void initTestCase()
    {
        AppTranslations::loadFrom(QStringLiteral(TAVELO_SOURCE_DIR "/assets/translations"));
        CurrentLocale::instance().setLocale(AppLocale::frFR());
    }
    void cleanupTestCase() { CurrentLocale::instance().setLocale(std::nullopt); }
    // Builds the stack from the bottom up, new for each test. The tests then create their
    // controller as a local, so it is gone before cleanup() takes the services away.
    void init()
    {
        m_env = std::make_unique<synctest::Env>();
        // Assigning in place sets failures back to 0 and keeps the struct's address, which make()
        // captures on the next line.
        m_steps = PendingControllerSteps{};
        m_sync = std::make_unique<SyncService>(m_env->options(m_steps.make()));
        // The service is built from the steps and the steps log through the service, so this
        // pointer can only be filled in afterwards. It must be set before a run with refusals.
        m_steps.service = m_sync.get();
        PendingSyncService::Options o;
        o.database = m_env->owner.get();
        // The callbacks below copy raw pointers, which hold only because cleanup() resets
        // m_service before m_sync and m_env.
        SyncService *sync = m_sync.get();
        ConnectivityService *conn = m_env->connectivity.get();
        o.syncService = [sync]() { return sync; };
        o.connectivity = [conn]() { return conn; };
        o.session = []() { return static_cast<JwtApiService *>(nullptr); };
        m_service = std::make_unique<PendingSyncService>(o);
        m_ui = std::make_unique<testsupport::FakeUiPort>();
    }
    void cleanup()
    {
        m_ui.reset();
        m_service.reset();
        m_sync.reset();
        m_env.reset();
    }

    // A push with refusals is an error whose list opens by itself and stays
    // one press away; a clean push only says so.
    void syncNowReports_data()
    {
        QTest::addColumn<int>("failures");
        QTest::newRow("clean") << 0;
        QTest::newRow("two refusals") << 2;
    }
    // Runs one sync and reads back what the fake port recorded. Two refusals must still give a
    // single notice, not one each.
    void syncNowReports()
    {
        QFETCH(int, failures);
        m_steps.failures = failures;
        PendingSyncController controller(m_service.get());
        QSignalSpy busy(&controller, &ControllerBase::busyChanged);
        QCoro::waitFor(controller.syncNow());
        // One change to busy and one back.
        QCOMPARE(busy.size(), 2);
        QVERIFY(!controller.busy());
        QCOMPARE(m_ui->notices.size(), 1);
        const auto notice = m_ui->notices.first();
        const QString errorsDialog = QString::fromLatin1(PendingSyncController::kErrorsDialog);
        if (failures == 0) {
            QCOMPARE(notice.title, pendingControllerSay("common_success"));
            QCOMPARE(notice.tone, WriteOutcome::Tone::Success);
            QVERIFY(m_ui->actionLabels.isEmpty());
            QVERIFY(m_ui->dialogs.isEmpty());
        } else {
            QCOMPARE(notice.title, pendingControllerSay("common_error"));
            QCOMPARE(notice.tone, WriteOutcome::Tone::Error);
            QCOMPARE(m_ui->actionLabels, QStringList{pendingControllerSay("settings_pending_sync_see_errors")});
            QCOMPARE(m_ui->dialogs, QStringList{errorsDialog});
            // Presses the notice's button. The record of opened dialogs grows from one entry to
            // two, the first being the automatic opening.
            m_ui->lastAction();
            QCOMPARE(m_ui->dialogs, (QStringList{errorsDialog, errorsDialog}));
            QCOMPARE(controller.errorLog().size(), failures);
        }
    }

    // Rows the run left waiting are neither a green success nor a red
    // error: an orange notice that says so.
    void rowsLeftWaitingAreAWarning()
    {
        // The scripted step logs nothing and touches no rows, so this row is still pending when
        // the run ends and is the 1 counted in the message.
        addClass(-5, QStringLiteral("pending"));
        PendingSyncController controller(m_service.get());
        QCoro::waitFor(controller.syncNow());
        QCOMPARE(m_ui->notices.size(), 1);
        const auto notice = m_ui->notices.first();
        QCOMPARE(notice.tone, WriteOutcome::Tone::Warning);
        QCOMPARE(notice.title, pendingControllerSay("common_warning"));
        QVERIFY(notice.message.contains(QStringLiteral("1 élément(s) restent en attente.")));
    }

    // Nothing is deleted unless the question is answered yes.
    void discardAsksThroughThePort_data()
    {
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<int>("left");
        QTest::newRow("yes") << QVariant(true) << 0;
        QTest::newRow("no") << QVariant(false) << 1;
        // An invalid QVariant stands for a dialog closed without an answer, which must count as a
        // no and keep the row.
        QTest::newRow("dismissed") << QVariant() << 1;
    }
    void discardAsksThroughThePort()
    {
        QFETCH(QVariant, answer);
        QFETCH(int, left);
        addClass(10, QStringLiteral("pending"));
        // The fake port replies with this value, so it has to be set before discard() asks.
        m_ui->dialogAnswer = answer;
        PendingSyncController controller(m_service.get());
        QCoro::waitFor(controller.discard());
        QCOMPARE(m_ui->dialogs, QStringList{QString::fromLatin1(PendingSyncController::kDiscardDialog)});
        QCOMPARE(classCount(), left);
        // Declining stays silent: the notice comes only with a real deletion.
        QCOMPARE(m_ui->notices.size(), left == 0 ? 1 : 0);
        if (left == 0)
            QCOMPARE(m_ui->notices.first().tone, WriteOutcome::Tone::Success);
    }

    // What the body shows follows the groups and the failures.
    void bodyFollowsTheGroupsAndFailures()
    {
        PendingSyncController controller(m_service.get());
        QSignalSpy content(&controller, &PendingSyncController::contentChanged);
        QCoro::waitFor(m_service->refresh());
        QCOMPARE(controller.bodyState(), PendingSyncController::BodyState::Empty);
        addClass(10, QStringLiteral("pending"));
        addClass(11, QStringLiteral("error"));
        QCoro::waitFor(m_service->refresh());
        QVERIFY(!content.isEmpty());
        QCOMPARE(controller.bodyState(), PendingSyncController::BodyState::List);
        // The class in error is part of the total and is also counted on its own.
        QCOMPARE(controller.totalCount(), 2);
        QCOMPARE(controller.errorItemCount(), 1);
        // Failures alone keep the list, until they are cleared.
        m_ui->dialogAnswer = true;
        QCoro::waitFor(controller.discard());
        QCOMPARE(classCount(), 0);
        // Logged straight on the sync service with no refresh() after it: the controller has to
        // reflect the failure although no row waits.
        m_sync->logSyncFailure(QStringLiteral("Refus"), QStringLiteral("classes"), {}, QStringLiteral("Classe"),
                               QStringLiteral("7"));
        QCOMPARE(controller.bodyState(), PendingSyncController::BodyState::List);
        controller.clearErrorLog();
        // Clearing can start a reload, so the state is read only once the service has stopped
        // loading.
        QTRY_VERIFY(!m_service->isLoading());
        QCOMPARE(controller.bodyState(), PendingSyncController::BodyState::Empty);
    }
};

TAVELO_TEST(PendingSyncControllerTest)
#include "pending_sync_controller_test.moc"
