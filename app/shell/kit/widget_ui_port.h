#pragma once

#include "app/shell/kit/ui_port.h"

#include <QHash>

#include <functional>

namespace app {

// The port the running program installs: snackbars, the overlay question,
// the router, the file-selector channel, `FileSaver` and the dialogs the
// screens register by name.
class WidgetUiPort : public UiPort
{
public:
    using DialogFactory = std::function<QCoro::Task<QVariant>(QVariant arguments)>;

    void notify(const QString &message, const QString &title, WriteOutcome::Tone tone) override;
    void notifyWithAction(const QString &message, const QString &title, WriteOutcome::Tone tone,
                          const QString &actionLabel, std::function<void()> action) override;
    void notifyFor(const QString &message, const QString &title, WriteOutcome::Tone tone,
                   std::chrono::milliseconds duration) override;
    QCoro::Task<bool> confirm(QString title, QString message, QString confirmLabel, QString cancelLabel) override;
    void navigate(const QString &route, const QVariant &arguments = {}) override;
    void replaceAll(const QString &route, const QVariant &arguments = {}) override;
    void replace(const QString &route, const QVariant &arguments = {}) override;
    void back(const QVariant &result = {}) override;
    QCoro::Task<QVariant> navigateForResult(QString route, QVariant arguments) override;
    QCoro::Task<std::optional<QString>> pickFile(QString title, QStringList nameFilters) override;
    QCoro::Task<std::optional<QString>> saveFile(QString suggestedName, QByteArray data) override;
    QCoro::Task<QVariant> openDialog(QString name, QVariant arguments) override;

    // A screen makes a dialog available under `name`; the last one wins.
    static void registerDialog(const QString &name, DialogFactory factory);
    static bool hasDialog(const QString &name);

    // "Images (*.png *.jpg)" as the channel's type group {label, extensions}.
    static QVariantList typeGroupsOf(const QStringList &nameFilters);

    // The one port of the program, installed at start-up.
    static WidgetUiPort &shared();

private:
    static QHash<QString, DialogFactory> &dialogs();
};

} // namespace app
