#pragma once

#include "app/utils/write_outcome.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <chrono>
#include <functional>
#include <optional>

namespace app {

// Everything a controller asks of the screen, so that no controller builds
// a widget or opens a modal loop: messages, questions, navigation, files and
// dialogs. The running program installs the widget port; tests a fake.
class UiPort
{
public:
    virtual ~UiPort() = default;

    virtual void notify(const QString &message, const QString &title, WriteOutcome::Tone tone) = 0;
    // The same with one action under the message (a port without actions
    // shows the message alone).
    virtual void notifyWithAction(const QString &message, const QString &title, WriteOutcome::Tone tone,
                                  const QString &actionLabel, std::function<void()> action)
    {
        Q_UNUSED(actionLabel);
        Q_UNUSED(action);
        notify(message, title, tone);
    }
    // The same, shown for `duration` (a port without timing shows it as
    // usual).
    virtual void notifyFor(const QString &message, const QString &title, WriteOutcome::Tone tone,
                           std::chrono::milliseconds duration)
    {
        Q_UNUSED(duration);
        notify(message, title, tone);
    }
    // A yes/no question; resolves false when dismissed.
    virtual QCoro::Task<bool> confirm(QString title, QString message, QString confirmLabel, QString cancelLabel) = 0;
    virtual void navigate(const QString &route, const QVariant &arguments = {}) = 0;
    virtual void replaceAll(const QString &route, const QVariant &arguments = {}) = 0;
    // The top route replaced by another.
    virtual void replace(const QString &route, const QVariant &arguments = {}) = 0;
    virtual void back(const QVariant &result = {}) = 0;
    // Opens a route and resolves with the result it is closed with (null
    // when closed without one). A port without navigation opens it and
    // resolves at once with none.
    virtual QCoro::Task<QVariant> navigateForResult(QString route, QVariant arguments)
    {
        navigate(route, arguments);
        co_return QVariant();
    }
    // A file to read; none when cancelled.
    virtual QCoro::Task<std::optional<QString>> pickFile(QString title, QStringList nameFilters) = 0;
    // Saves bytes under a suggested name; the saved path, or none.
    virtual QCoro::Task<std::optional<QString>> saveFile(QString suggestedName, QByteArray data) = 0;
    // A dialog the screens registered under `name`; its result (null when closed).
    virtual QCoro::Task<QVariant> openDialog(QString name, QVariant arguments) = 0;

    // A write's outcome in its colour (a 422's first field message).
    void notifyOutcome(const WriteOutcome &outcome);

    // The installed port; a port that does nothing when none is installed.
    static UiPort &current();
    static void install(UiPort *port);
    // The installed port, or null.
    static UiPort *installed();
    static void uninstall(UiPort *port);
};

} // namespace app
