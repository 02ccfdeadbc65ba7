#pragma once

#include "engine/engine_export.h"
#include "engine/engine_project.h"
#include "engine/method_channel.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class QLibrary;
class QWidget;

namespace engine {

class Engine;
class EngineView;

// What a plug-in gets at registration: the engine's messenger.
class TAVELO_ENGINE_EXPORT PluginRegistrar {
public:
    PluginRegistrar(Engine *engine, QString pluginName);
    QString pluginName() const { return m_pluginName; }
    Messenger *messenger() const;
    Engine *engine() const { return m_engine; }

private:
    Engine *m_engine;
    QString m_pluginName;
};

// Runs the application module of a project: loads it, calls its entry,
// carries its root content and its channel messages.
class TAVELO_ENGINE_EXPORT Engine : public QObject {
    Q_OBJECT
public:
    // None when the project's folder does not exist.
    static std::unique_ptr<Engine> create(const EngineProject &project);
    ~Engine() override;

    const EngineProject &project() const { return m_project; }

    // Loads the application module and schedules its entry on the event loop.
    // False, with the reason on standard error, when the module or its entry
    // cannot be found.
    bool run();
    bool isRunning() const { return m_running; }

    Messenger *messenger() { return &m_messenger; }

    // One registrar per plug-in; the names are kept in the order asked.
    PluginRegistrar *registrarForPlugin(const QString &pluginName);
    QStringList registeredPluginNames() const;

    // Runs once, on the UI thread, after the next frame has been drawn.
    void setNextFrameCallback(std::function<void()> callback);
    void reloadSystemFonts();

    void setView(EngineView *view);
    EngineView *view() const;

    // The engine whose application is running in this process, if any.
    static Engine *current();

private:
    explicit Engine(const EngineProject &project);
    friend class EngineView;
    void frameDrawn();

    EngineProject m_project;
    Messenger m_messenger;
    std::unique_ptr<QLibrary> m_library;
    std::vector<std::unique_ptr<PluginRegistrar>> m_registrars;
    std::function<void()> m_nextFrameCallback;
    QPointer<QWidget> m_view;
    bool m_running = false;
};

// The application's way to show its content: it becomes the root of the
// running engine's view. Without an engine (unit tests) nothing happens and
// false is returned.
TAVELO_ENGINE_EXPORT bool runApp(QWidget *root);

// The messenger of the running engine; a process-wide one when no engine
// runs, so that tests can register fake plug-ins.
TAVELO_ENGINE_EXPORT Messenger *defaultMessenger();

// After the standard streams were reopened (debug console).
TAVELO_ENGINE_EXPORT void resyncOutputStreams();

// DPI of a monitor handle (a QScreen in the portable layer); 96 is 100 %.
TAVELO_ENGINE_EXPORT unsigned dpiForMonitor(void *monitor);

} // namespace engine
