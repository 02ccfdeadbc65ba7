/*
 * Carries out what controllers ask of the screen with the program's snackbars, dialogs, router and
 * file tools. Questions and file choices are coroutines that wait without a nested event loop.
 * Files are picked through the platform's file-selector channel when it has a handler, otherwise
 * through a Qt dialog. Named dialogs come from a registry shared by all instances, so they must be
 * registered before openDialog asks for them. Navigation requests do nothing when no router or
 * navigator is there to take them.
 */
#include "app/shell/kit/widget_ui_port.h"

#include "app/core/navigation/navigator.h"
#include "app/core/navigation/router.h"
#include "app/documents/file_saver.h"
#include "app/widgets/confirm_dialog.h"
#include "app/widgets/snackbar_helper.h"

#include "engine/engine.h"
#include "engine/method_channel.h"
#include "engine/plugin_channels.h"

#include <QApplication>
#include <QDebug>
#include <QFileDialog>
#include <QPointer>
#include <QRegularExpression>
#include <QVariantMap>

#include <QCoroFuture>
#include <QCoroSignal>

#include <QPromise>

#include <exception>

namespace app {

namespace {

// No file-selector plug-in (tests, a bare shell): a dialog that is not
// modal to the loop, awaited through its signal.
QCoro::Task<std::optional<QString>> pickWithFileDialog(QString title, QStringList nameFilters)
{
    // The dialog deletes itself on close and can also go with its parent window, hence the guarded
    // pointer.
    QPointer<QFileDialog> dialog = new QFileDialog(QApplication::activeWindow(), title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    if (!nameFilters.isEmpty())
        dialog->setNameFilters(nameFilters);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
    const int finished = co_await qCoro(dialog.data(), &QDialog::finished);
    // The wait may outlast the dialog, so the pointer is checked before the chosen files are read.
    if (!dialog || finished != QDialog::Accepted)
        co_return std::nullopt;
    const QStringList chosen = dialog->selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty())
        co_return std::nullopt;
    co_return chosen.first();
}

// The result a pushed route is closed with, handed to the awaiting task
// once; a route dropped without calling back gives none.
struct RouteResultRelay
{
    QPromise<QVariant> promise;
    bool reported = false;

    // A QPromise has to be started before it accepts a result.
    RouteResultRelay() { promise.start(); }
    // Destroying an unanswered relay still delivers a null value; otherwise the promise would
    // cancel its future, and the awaiting task would have no result to read.
    ~RouteResultRelay() { report(QVariant()); }
    void report(const QVariant &result)
    {
        // The first report wins: the destructor's null one is ignored after a real result.
        if (reported)
            return;
        reported = true;
        promise.addResult(result);
        promise.finish();
    }
};

} // namespace

void WidgetUiPort::notifyFor(const QString &message, const QString &title, WriteOutcome::Tone tone,
                             std::chrono::milliseconds duration)
{
    SnackbarHelper::show(message, title, SnackbarHelper::toneColor(tone), duration);
}

QCoro::Task<QVariant> WidgetUiPort::navigateForResult(QString route, QVariant arguments)
{
    Router *router = Router::current();
    // Without a router there is no closing result to wait for, so the route is just opened and
    // null returned at once.
    if (!router) {
        navigate(route, arguments);
        co_return QVariant();
    }
    // Shared because the callback is copyable and QPromise can only be moved.
    auto relay = std::make_shared<RouteResultRelay>();
    // Taken before the relay is let go; the future stays valid after the relay is gone.
    QFuture<QVariant> future = relay->promise.future();
    router->toNamed(route, arguments, [relay](const QVariant &result) { relay->report(result); });
    // Only the router's callback holds the relay now: a route dropped
    // without a result still ends the wait.
    relay.reset();
    const QVariant result = co_await future;
    co_return result;
}

void WidgetUiPort::notify(const QString &message, const QString &title, WriteOutcome::Tone tone)
{
    SnackbarHelper::show(message, title, SnackbarHelper::toneColor(tone));
}

void WidgetUiPort::notifyWithAction(const QString &message, const QString &title, WriteOutcome::Tone tone,
                                    const QString &actionLabel, std::function<void()> action)
{
    // Longer than a plain message: the user has something to press.
    SnackbarHelper::showWithAction(message, title, SnackbarHelper::toneColor(tone), std::chrono::milliseconds(5000),
                                   actionLabel, std::move(action));
}

QCoro::Task<bool> WidgetUiPort::confirm(QString title, QString message, QString confirmLabel, QString cancelLabel)
{
    ConfirmDialog::Options options;
    options.title = title;
    options.message = message;
    options.confirmLabel = confirmLabel;
    options.cancelLabel = cancelLabel;
    const bool answer = co_await ConfirmDialog::ask(options);
    co_return answer;
}

void WidgetUiPort::navigate(const QString &route, const QVariant &arguments)
{
    if (Navigator *navigator = Navigator::current())
        navigator->pushRoute(route, arguments);
}

void WidgetUiPort::replaceAll(const QString &route, const QVariant &arguments)
{
    // The router is preferred; the bare navigator serves only when there is none.
    if (Router *router = Router::current())
        router->offAllNamed(route, arguments);
    else if (Navigator *navigator = Navigator::current())
        navigator->replaceAllRoutes(route);
}

void WidgetUiPort::replace(const QString &route, const QVariant &arguments)
{
    if (Router *router = Router::current())
        router->offNamed(route, arguments);
}

void WidgetUiPort::back(const QVariant &result)
{
    if (Router *router = Router::current())
        router->back(result);
}

QVariantList WidgetUiPort::typeGroupsOf(const QStringList &nameFilters)
{
    // Splits "Images (*.png *.jpg)" into the label "Images" and the patterns "*.png *.jpg".
    static const QRegularExpression patternList(QStringLiteral("^(.*?)\\s*\\(([^)]*)\\)\\s*$"));
    QVariantList groups;
    for (const QString &filter : nameFilters) {
        QString label;
        // A filter without parentheses is read as patterns alone, with an empty label.
        QString patterns = filter;
        const QRegularExpressionMatch match = patternList.match(filter);
        if (match.hasMatch()) {
            label = match.captured(1).trimmed();
            patterns = match.captured(2);
        }
        QVariantList extensions;
        for (const QString &pattern : patterns.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            QString extension = pattern;
            // The channel takes bare extensions: "*.png" becomes "png", while "*" and "*.*" still
            // hold a star after this step and are left out.
            if (extension.startsWith(QLatin1String("*.")))
                extension.remove(0, 2);
            if (!extension.isEmpty() && !extension.contains(QLatin1Char('*')))
                extensions << extension;
        }
        // A filter such as "All files (*)" ends with no extension and adds no group, rather than
        // an empty one.
        if (extensions.isEmpty())
            continue;
        groups << QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("extensions"), extensions}};
    }
    return groups;
}

QCoro::Task<std::optional<QString>> WidgetUiPort::pickFile(QString title, QStringList nameFilters)
{
    engine::Messenger *messenger = engine::defaultMessenger();
    const QString channelName = QString::fromUtf8(engine::channels::kFileSelector);
    // Checked on each call, so a handler registered later is used from then on.
    if (!messenger || !messenger->hasPlatformHandler(channelName)) {
        const std::optional<QString> picked = co_await pickWithFileDialog(title, nameFilters);
        co_return picked;
    }
    const QVariantMap arguments{{QStringLiteral("confirmButtonText"), title},
                                {QStringLiteral("acceptedTypeGroups"), typeGroupsOf(nameFilters)}};
    const engine::MethodChannel channel(messenger, channelName);
    const engine::MethodResponse response = co_await channel.invokeMethod(QStringLiteral("openFile"), arguments);
    // A failed call gives the same answer as a cancelled choice: no file.
    if (!response.isSuccess())
        co_return std::nullopt;
    // A reply holding a single string converts to a list of one, and a null reply to an empty
    // list; only the first path is used.
    const QStringList paths = response.value().toStringList();
    if (paths.isEmpty() || paths.first().isEmpty())
        co_return std::nullopt;
    co_return paths.first();
}

QCoro::Task<std::optional<QString>> WidgetUiPort::saveFile(QString suggestedName, QByteArray data)
{
    // The cleaned name serves both the write and the returned path, so the two agree.
    const QString name = FileSaver::safeFileName(suggestedName);
    bool saved = false;
    try {
        saved = co_await FileSaver::saveBytesDirectly(data, name);
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("❌ Enregistrement impossible: ") + QString::fromUtf8(e.what());
        // An exception while writing is logged and ends like a refused save, with no path.
        saved = false;
    }
    if (!saved)
        co_return std::nullopt;
    // Put together here, not reported by the saver, so it relies on saveBytesDirectly writing
    // `name` into targetFolder().
    co_return FileSaver::targetFolder() + QLatin1Char('/') + name;
}

QCoro::Task<QVariant> WidgetUiPort::openDialog(QString name, QVariant arguments)
{
    const auto it = dialogs().constFind(name);
    // An unregistered name resolves to null, which the caller cannot tell from a dialog closed
    // without a result.
    if (it == dialogs().constEnd()) {
        qDebug().noquote() << QStringLiteral("⚠️ Aucune boîte de dialogue: ") + name;
        co_return QVariant();
    }
    // Copied out of the registry: a dialog registered while this one is open could rehash the
    // table and invalidate the iterator.
    const DialogFactory factory = it.value();
    const QVariant result = co_await factory(arguments);
    co_return result;
}

void WidgetUiPort::registerDialog(const QString &name, DialogFactory factory)
{
    // Registering a name again replaces its earlier factory.
    dialogs().insert(name, std::move(factory));
}

bool WidgetUiPort::hasDialog(const QString &name)
{
    return dialogs().contains(name);
}

QHash<QString, WidgetUiPort::DialogFactory> &WidgetUiPort::dialogs()
{
    // Created on first use, so registration works even from another file's static initialisers.
    static QHash<QString, DialogFactory> registry;
    return registry;
}

WidgetUiPort &WidgetUiPort::shared()
{
    static WidgetUiPort port;
    return port;
}

} // namespace app
