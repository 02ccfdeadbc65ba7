/*
 * Drives start-up from the first screen to the application root, or to an error screen.
 * startApplication() prepares the process-wide services and starts one StartupSequence, whose
 * run() awaits the three phases in order and hands each screen to the presenter. Errors travel as
 * exception pointers, so a phase can log its own line and still pass the original type on to
 * presentFailure(), which chooses the screen by that type. Both error screens can lead back to
 * run() on the same object, which keeps its log and its steps.
 */
#include "app/startup/startup_sequence.h"

#include "app/startup/bootstrap_app.h"
#include "app/startup/local_data_error_app.h"

#include "app/database/app_database.h"

#include "app/services/session/secure_storage.h"
#include "app/shell/kit/widget_ui_port.h"
#include "app/widgets/snackbar_helper.h"
#include "app/utils/font_loader.h"
#include "app/utils/print_silence.h"
#include "engine/engine.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFont>
#include <QGuiApplication>
#include <QDebug>
#include <QTimer>

#include <exception>

namespace app {

namespace {

// A QPointer, so current() gives null once the sequence is destroyed and startupLog() falls back
// to the debug output.
QPointer<StartupSequence> g_running;

QString describe(const std::exception_ptr &error)
{
    // Rethrowing is the only way to reach the message inside an exception_ptr. A null pointer, or
    // an exception not derived from std::exception, ends in the generic text below.
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("erreur inconnue");
}

} // namespace

StartupSequence::StartupSequence(Presenter presenter, StartupSteps steps, QObject *parent)
    : QObject(parent)
    , m_presenter(std::move(presenter))
    , m_steps(std::move(steps))
{
}

void StartupSequence::log(const QString &line)
{
    // Never cleared, so after a restart the list holds the lines of the earlier attempts too.
    m_log << line;
    qDebug().noquote() << line;
}

void StartupSequence::present(QWidget *widget)
{
    // Recorded before the presenter is called, so shown() is right even when no presenter was
    // given.
    m_shown = widget;
    if (m_presenter)
        m_presenter(widget);
}

StartupSequence *StartupSequence::current()
{
    return g_running.data();
}

void startupLog(const QString &line)
{
    if (auto *sequence = StartupSequence::current())
        sequence->log(line);
    else
        qDebug().noquote() << line;
}

QCoro::Task<> StartupSequence::run()
{
    // Set before the first step, so that lines written by the steps through startupLog() land in
    // this log. It is not reset at the end, so a background task that finishes late still writes
    // here.
    g_running = this;
    present(new BootstrapApp());
    std::exception_ptr failure;
    try {
        log(QStringLiteral("🚀 Démarrage de l'application Tavelo..."));
        if (m_steps.initializeBase) {
            log(QStringLiteral("📦 Phase 1: Initialisation de base..."));
            std::exception_ptr phaseError;
            try {
                co_await m_steps.initializeBase();
            } catch (...) {
                phaseError = std::current_exception();
            }
            if (phaseError) {
                log(QStringLiteral("❌ Erreur en Phase 1: ") + describe(phaseError));
                // Rethrown with its type intact for the outer catch; presentFailure() needs it to
                // recognise LocalDataUnreadable.
                std::rethrow_exception(phaseError);
            }
            log(QStringLiteral("✅ Phase 1 terminée"));
        }
        co_await initializeServices();
        co_await initializeProvidersAndRepositories();
        present(m_steps.makeRoot ? m_steps.makeRoot() : nullptr);
        log(QStringLiteral("✅ Application Tavelo démarrée avec succès"));
    } catch (...) {
        failure = std::current_exception();
    }

    // The signal is emitted outside the try block, so an exception from a connected slot is not
    // mistaken for a failed start-up.
    if (!failure) {
        Q_EMIT finished(true);
        co_return;
    }
    log(QStringLiteral("❌ Erreur critique lors du démarrage: ") + describe(failure));
    // The error screen is in place before finished(false) goes out, so a listener that reads
    // shown() sees it.
    presentFailure(failure);
    Q_EMIT finished(false);
}

void StartupSequence::presentFailure(const std::exception_ptr &failure)
{
    // The zero timer lets the button's signal handler return before run() replaces the screen that
    // sent it. With this object as context, the timer does nothing if the sequence is gone.
    const auto restart = [this]() {
        // Start over; services registered already stay, guarded rows skip them.
        QTimer::singleShot(0, this, [this]() { run(); });
    };
    try {
        std::rethrow_exception(failure);
    } catch (const LocalDataUnreadable &unreadable) {
        // Copied out as a pointer because the lambdas below run long after the caught exception
        // has ended; the database object itself must still exist then.
        AppDatabase *owner = &unreadable.owner();
        auto *screen = new LocalDataErrorApp(owner->filePath(), unreadable.reason());
        // The click arrives later, when the screen may already be destroyed, so the failure text
        // is shown only if it still exists.
        QPointer<LocalDataErrorApp> shownScreen(screen);
        connect(screen, &LocalDataErrorApp::quitRequested, this, [this]() {
            if (m_steps.quit)
                m_steps.quit();
            else
                QCoreApplication::quit();
        });
        connect(screen, &LocalDataErrorApp::setAsideRequested, this, [this, owner, shownScreen, restart]() {
            // The user's choice: the file is renamed, never deleted.
            try {
                const QString kept = owner->setAside(QDateTime::currentDateTime());
                log(QStringLiteral("🗄️ Données locales mises de côté: ") + kept);
            } catch (const std::exception &e) {
                log(QStringLiteral("❌ Mise de côté impossible: ") + QString::fromUtf8(e.what()));
                if (shownScreen)
                    shownScreen->showSetAsideFailure(QString::fromUtf8(e.what()));
                // No restart after a failed rename: the screen stays, and the user can try again
                // or quit.
                return;
            }
            restart();
        });
        present(screen);
        return;
    } catch (...) {
    }
    // The screen shows a fixed text, not the caught error.
    auto *error = new ErrorApp(QStringLiteral("Erreur de démarrage"));
    connect(error, &ErrorApp::restartRequested, this, restart);
    present(error);
}

// A row whose run throws is logged and passed over, so one failed service does not end start-up.
// An exception from listing the rows does end it.
QCoro::Task<> StartupSequence::initializeServices()
{
    log(QStringLiteral("⚙️ Phase 2: Initialisation des services..."));
    std::vector<ServiceRow> rows;
    try {
        if (m_steps.serviceRows)
            rows = m_steps.serviceRows();
    } catch (const std::exception &e) {
        log(QStringLiteral("❌ Erreur en Phase 2: ") + QString::fromUtf8(e.what()));
        throw;
    }
    for (const ServiceRow &row : rows) {
        // Makes a restart cheap: a service registered in the first attempt is skipped in the
        // second, and only the ones still absent run again.
        if (row.isRegistered && row.isRegistered()) {
            if (!row.silent)
                log(QStringLiteral("ℹ️ ") + row.typeName + QStringLiteral(" déjà enregistré"));
            continue;
        }
        std::exception_ptr rowError;
        try {
            if (row.run)
                co_await row.run();
        } catch (...) {
            rowError = std::current_exception();
        }
        if (rowError) {
            log(QStringLiteral("⚠️ ") + row.typeName + QStringLiteral(" non disponible: ") + describe(rowError));
            // Called outside the try block above, so an exception from this handler is not
            // absorbed and ends the phase.
            if (row.afterFailure)
                row.afterFailure();
            continue;
        }
        log(QStringLiteral("✅ ") + row.typeName + QStringLiteral(" initialisé"));
    }
    log(QStringLiteral("✅ Phase 2 terminée"));
}

QCoro::Task<> StartupSequence::initializeProvidersAndRepositories()
{
    log(QStringLiteral("🔧 Phase 3: Initialisation des providers et repositories..."));
    std::exception_ptr phaseError;
    try {
        if (m_steps.providersAndRepositories)
            co_await m_steps.providersAndRepositories();
        if (m_steps.setupPreloadCallbacks)
            co_await m_steps.setupPreloadCallbacks();
    } catch (...) {
        phaseError = std::current_exception();
    }
    // Providers, repositories and preload set-up are required: an error that escapes them stops
    // start-up before the additional services are tried.
    if (phaseError) {
        log(QStringLiteral("❌ Erreur en Phase 3: ") + describe(phaseError));
        std::rethrow_exception(phaseError);
    }

    bool additionalOk = true;
    try {
        if (m_steps.serviceInitializer)
            co_await m_steps.serviceInitializer();
    } catch (...) {
        additionalOk = false; // tolerated without a line
    }
    if (additionalOk)
        log(QStringLiteral("✅ Services additionnels initialisés"));
    log(QStringLiteral("✅ Phase 3 terminée"));
}

void startApplication()
{
    // Silences the output, then runs the body inside that silence.
    runWithSilencedPrints([]() {
        SecureStorage::installAsProcessStore();
        SnackbarHelper::installFileSaverNotice();
        // Controllers reach the screen only through this port.
        UiPort::install(&WidgetUiPort::shared());
        // The shipped fonts, so that N'Ko text has glyphs on every machine.
        if (!FontLoader::registerBundledFonts().isEmpty()) {
            // Starts from the current application font and replaces only its families, so size and
            // weight stay as they were.
            QFont font = QGuiApplication::font();
            font.setFamilies(FontLoader::families());
            QGuiApplication::setFont(font);
        }
        // Created on the first call and reused after that, so a second call reruns the same
        // sequence. The application object becomes its parent, so it must exist by now.
        static StartupSequence *sequence = nullptr;
        if (!sequence)
            sequence = new StartupSequence([](QWidget *w) { engine::runApp(w); }, StartupSteps::defaults(),
                                           QCoreApplication::instance());
        sequence->run();
    });
}

} // namespace app
