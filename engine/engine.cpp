/*
 * Loads the application module as a shared library, resolves its entry by name and calls that
 * entry from the event loop. create() checks the project folder and run() does the loading; only a
 * successful run() makes the engine the one current() returns, which runApp() and
 * defaultMessenger() go through. The view reports painted frames to frameDrawn(), which releases
 * the callback stored by setNextFrameCallback().
 */
#include "engine/engine.h"

#include "engine/app_entry.h"
#include "engine/view_controller.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLibrary>
#include <QScreen>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <iostream>

namespace engine {

namespace {
// Set by a successful run(); as a QPointer it reads as null again once that engine is destroyed.
QPointer<Engine> g_current;
}

PluginRegistrar::PluginRegistrar(Engine *engine, QString pluginName)
    : m_engine(engine)
    , m_pluginName(std::move(pluginName))
{
}

Messenger *PluginRegistrar::messenger() const
{
    return m_engine->messenger();
}

Engine::Engine(const EngineProject &project)
    : m_project(project)
{
}

Engine::~Engine()
{
    // The module stays mapped: objects it created may outlive the engine
    // until the process ends.
    if (m_library)
        (void)m_library.release();
}

std::unique_ptr<Engine> Engine::create(const EngineProject &project)
{
    if (!QFileInfo(project.folder()).isDir()) {
        std::cerr << "Engine: project folder not found: " << project.folder().toStdString() << std::endl;
        return nullptr;
    }
    // Plain new, because the constructor is private and std::make_unique could not reach it.
    return std::unique_ptr<Engine>(new Engine(project));
}

bool Engine::run()
{
    if (m_running)
        return true;
    const QString modulePath = m_project.aotLibraryPath();
    if (!QFileInfo::exists(modulePath)) {
        std::cerr << "Engine: application module not found: " << modulePath.toStdString() << std::endl;
        return false;
    }
    auto library = std::make_unique<QLibrary>(modulePath);
    if (!library->load()) {
        std::cerr << "Engine: cannot load the application module: " << library->errorString().toStdString()
                  << std::endl;
        return false;
    }
    const QByteArray symbol = m_project.entrypoint().isEmpty() ? QByteArray(kAppEntrySymbol)
                                                               : m_project.entrypoint().toUtf8();
    auto entry = reinterpret_cast<TaveloAppEntry>(library->resolve(symbol.constData()));
    if (!entry) {
        std::cerr << "Engine: the application module has no entry " << symbol.constData() << std::endl;
        return false;
    }
    // Members change only past the last failure exit, so a failed run() leaves the engine not
    // running and current() as it was.
    m_library = std::move(library);
    m_running = true;
    g_current = this;

    // The entry runs from the event loop, after the host has registered its
    // plug-ins and embedded the view.
    const std::vector<std::string> arguments = m_project.entrypointArguments();
    QTimer::singleShot(0, this, [entry, arguments]() {
        std::vector<const char *> argv;
        // One slot more than the arguments for the closing null: two arguments give argc 2 and
        // three pointers. They point into the lambda's own copy of the texts, which lasts for the
        // length of the entry call.
        argv.reserve(arguments.size() + 1);
        for (const auto &a : arguments)
            argv.push_back(a.c_str());
        argv.push_back(nullptr);
        entry(static_cast<int>(arguments.size()), argv.data());
    });
    return true;
}

PluginRegistrar *Engine::registrarForPlugin(const QString &pluginName)
{
    m_registrars.push_back(std::make_unique<PluginRegistrar>(this, pluginName));
    return m_registrars.back().get();
}

QStringList Engine::registeredPluginNames() const
{
    QStringList names;
    for (const auto &r : m_registrars)
        names << r->pluginName();
    return names;
}

void Engine::setNextFrameCallback(std::function<void()> callback)
{
    m_nextFrameCallback = std::move(callback);
}

void Engine::frameDrawn()
{
    if (!m_nextFrameCallback)
        return;
    // Emptied before it is posted, so the callback runs once and may itself ask for the following
    // frame. The zero timer lets the current paint pass finish first.
    auto callback = std::move(m_nextFrameCallback);
    m_nextFrameCallback = nullptr;
    QTimer::singleShot(0, this, std::move(callback));
}

void Engine::reloadSystemFonts()
{
    // Re-read the system's general font and hand it to the view, so text
    // follows a font change without touching the application-wide font.
    if (m_view)
        m_view->setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
}

void Engine::setView(EngineView *view)
{
    m_view = view;
}

EngineView *Engine::view() const
{
    // The cast holds because setView() fills the pointer and accepts nothing but an EngineView.
    return static_cast<EngineView *>(m_view.data());
}

Engine *Engine::current()
{
    return g_current.data();
}

bool runApp(QWidget *root)
{
    Engine *engine = Engine::current();
    if (!engine || !engine->view())
        return false;
    engine->view()->setRoot(root);
    return true;
}

Messenger *defaultMessenger()
{
    if (Engine *engine = Engine::current())
        return engine->messenger();
    // Created on first use and kept for later calls; handlers registered on it do not move to an
    // engine that runs later.
    static Messenger *standalone = new Messenger(QCoreApplication::instance());
    return standalone;
}

void resyncOutputStreams()
{
    std::fflush(stdout);
    std::fflush(stderr);
    std::cout.flush();
    std::cerr.flush();
}

unsigned dpiForMonitor(void *monitor)
{
    auto *screen = static_cast<QScreen *>(monitor);
    if (!screen)
        return 96;
    // Scales from 96: a ratio of 1.25 gives 120, and 1.5 gives 144.
    return static_cast<unsigned>(std::lround(96.0 * screen->devicePixelRatio()));
}

} // namespace engine
