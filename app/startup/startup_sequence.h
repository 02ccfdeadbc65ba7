#pragma once

#include "app/shell/service_row.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <vector>

#include <QWidget>

namespace app {

// What the start-up runs, phase by phase. The defaults are the program's
// own; tests replace them.
struct StartupSteps {
    std::function<QCoro::Task<>()> initializeBase;
    std::function<std::vector<ServiceRow>()> serviceRows;
    std::function<QCoro::Task<>()> providersAndRepositories;
    std::function<QCoro::Task<>()> setupPreloadCallbacks;
    std::function<QCoro::Task<>()> serviceInitializer;
    std::function<QWidget *()> makeRoot;
    // "Quitter" on the local-data screen; none: the application quits.
    std::function<void()> quit;

    static StartupSteps defaults();
};

// The start-up of the application: the start-up screen, the three phases in
// order, then the application root; an error that escapes a phase shows the
// start-up error screen, whose "Redémarrer" runs everything again. A local
// database that cannot be used (LocalDataUnreadable) shows its own screen
// instead: quit, or move the file aside and run everything again.
class StartupSequence : public QObject {
    Q_OBJECT
public:
    using Presenter = std::function<void(QWidget *)>;

    StartupSequence(Presenter presenter, StartupSteps steps, QObject *parent = nullptr);

    QCoro::Task<> run();

    // Every line written, also when output is silenced (for tests).
    QStringList logLines() const { return m_log; }
    void log(const QString &line);
    // The sequence running now, for steps that write their own lines.
    static StartupSequence *current();
    QWidget *shown() const { return m_shown; }

Q_SIGNALS:
    void finished(bool succeeded);

private:
    QCoro::Task<> initializeServices();
    QCoro::Task<> initializeProvidersAndRepositories();
    void present(QWidget *widget);
    void presentFailure(const std::exception_ptr &failure);

    Presenter m_presenter;
    StartupSteps m_steps;
    QStringList m_log;
    QPointer<QWidget> m_shown;
};

// The body that the module's entry runs once, and again after "Redémarrer".
void startApplication();

// Writes a start-up line through the running sequence (or the debug output).
void startupLog(const QString &line);

} // namespace app
