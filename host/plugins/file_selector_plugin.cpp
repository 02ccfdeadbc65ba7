// File open and save dialogs.
#include "host/plugins/plugins.h"

#include "engine/engine.h"
#include "engine/plugin_channels.h"

#include <QFileDialog>
#include <QStringList>

namespace host::plugins {

namespace {

// "Images (*.png *.jpg);;PDF (*.pdf)" from [{label, extensions}].
QString filterFrom(const QVariant &groups)
{
    // For example, label "Images" with extensions ".png" and "jpg" becomes "Images (*.png *.jpg)",
    // and further groups are joined to it with ";;".
    QStringList filters;
    for (const QVariant &g : groups.toList()) {
        const QVariantMap group = g.toMap();
        QStringList patterns;
        for (const QVariant &e : group.value(QStringLiteral("extensions")).toList()) {
            QString ext = e.toString();
            // Extensions are accepted with or without the dot; dropping one here keeps "*." from
            // producing "*..png".
            if (ext.startsWith(QLatin1Char('.')))
                ext.remove(0, 1);
            if (!ext.isEmpty())
                patterns << QStringLiteral("*.") + ext;
        }
        // A group without usable extensions is left out. If no group remains the result is an
        // empty string, which the Qt dialogs take as no filter.
        if (patterns.isEmpty())
            continue;
        const QString label = group.value(QStringLiteral("label")).toString();
        // An unlabelled group shows its patterns as the label. The two-argument arg() fills both
        // places in one pass, so a label that itself contains "%2" is not expanded again.
        filters << QStringLiteral("%1 (%2)").arg(label.isEmpty() ? patterns.join(QLatin1Char(' ')) : label,
                                                 patterns.join(QLatin1Char(' ')));
    }
    return filters.join(QStringLiteral(";;"));
}

} // namespace

void FileSelectorPluginRegisterWithRegistrar(engine::PluginRegistrar *registrar)
{
    engine::MethodChannel channel(registrar->messenger(), QString::fromUtf8(engine::channels::kFileSelector));
    channel.setMethodCallHandler([](const engine::MethodCall &call, const engine::MethodResult &result) {
        // These three arguments are read before the method is chosen, since the branches share
        // them; a missing one becomes an empty string. The text named for the confirm button
        // serves as the dialog's title.
        const QString directory = call.argument(QStringLiteral("initialDirectory")).toString();
        const QString filter = filterFrom(call.argument(QStringLiteral("acceptedTypeGroups")));
        const QString title = call.argument(QStringLiteral("confirmButtonText")).toString();
        if (call.method == QLatin1String("openFile")) {
            // The answer is a list for single and multiple choice alike, and a cancelled dialog
            // gives an empty list. The single-file call reports cancelling as an empty path, which
            // must not be added as an entry.
            QStringList paths;
            if (call.argument(QStringLiteral("multiple")).toBool()) {
                paths = QFileDialog::getOpenFileNames(nullptr, title, directory, filter);
            } else {
                const QString path = QFileDialog::getOpenFileName(nullptr, title, directory, filter);
                if (!path.isEmpty())
                    paths << path;
            }
            result.success(paths);
        } else if (call.method == QLatin1String("getSavePath")) {
            QString start = directory;
            const QString suggested = call.argument(QStringLiteral("suggestedName")).toString();
            // Directory "/home/a" and name "r.pdf" start the dialog at "/home/a/r.pdf"; without a
            // directory the name stands alone.
            if (!suggested.isEmpty())
                start = start.isEmpty() ? suggested : start + QLatin1Char('/') + suggested;
            const QString path = QFileDialog::getSaveFileName(nullptr, title, start, filter);
            // Cancelling is answered with a null value, not an empty string, so it cannot be taken
            // for a path.
            result.success(path.isEmpty() ? QVariant() : QVariant(path));
        } else if (call.method == QLatin1String("getDirectoryPath")) {
            const QString path = QFileDialog::getExistingDirectory(nullptr, title, directory);
            result.success(path.isEmpty() ? QVariant() : QVariant(path));
        } else {
            result.notImplemented();
        }
    });
}

} // namespace host::plugins
