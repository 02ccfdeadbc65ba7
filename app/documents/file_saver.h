#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>

#include <QCoroTask>

#include <chrono>
#include <functional>

namespace app {

// Saves bytes straight into the downloads folder (the documents folder
// where there is none), without a dialog.
class FileSaver {
public:
    // The name reduced to a plain file name: no folder part, no "..";
    // empty or blank gives "export".
    static QString safeFileName(const QString &name);
    static QString targetFolder();
    // Background of the "saved" message.
    static QColor savedColor() { return QColor(0x38, 0x8E, 0x3C); }
    // For tests: another folder; empty: the user's folder.
    static void setFolderOverride(const QString &folder);
    // Shows a short message to the user; the screens install theirs.
    using Notifier = std::function<void(const QString &message, const QString &title, const QColor &background,
                                        std::chrono::milliseconds duration)>;
    static void setNotifier(Notifier notifier);
    // Writes (replacing) and flushes; throws std::runtime_error on failure.
    static QCoro::Task<bool> saveBytesDirectly(QByteArray bytes, QString fileName, bool showSnackbar = true);
};

} // namespace app
