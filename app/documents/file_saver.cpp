/*
 * Writes bytes to a file in a chosen folder and, if asked, announces it through an installed
 * callback. The folder override and the callback are process-wide state kept in function-local
 * statics, so they must be set before the save that relies on them. The coroutine awaits nothing:
 * the write is done on the calling thread.
 */
#include "app/documents/file_saver.h"

#include "app/translations/app_translations.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <stdexcept>

namespace app {

namespace {
QString &folderOverride()
{
    static QString folder;
    return folder;
}
FileSaver::Notifier &notifier()
{
    static FileSaver::Notifier n;
    return n;
}
} // namespace

void FileSaver::setNotifier(Notifier n)
{
    notifier() = std::move(n);
}

void FileSaver::setFolderOverride(const QString &folder)
{
    folderOverride() = folder;
}

QString FileSaver::safeFileName(const QString &name)
{
    QString t = name.trimmed();
    // Backslashes count as separators on every platform: "C:\a\b.xlsx" gives "b.xlsx".
    t.replace(QLatin1Char('\\'), QLatin1Char('/'));
    t = t.section(QLatin1Char('/'), -1).trimmed();
    // A name ending in a separator, such as "notes/", has an empty last part and lands here too.
    if (t.isEmpty() || t == QLatin1String(".") || t == QLatin1String(".."))
        return QStringLiteral("export");
    return t;
}

QString FileSaver::targetFolder()
{
    if (!folderOverride().isEmpty())
        return folderOverride();
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return folder;
}

QCoro::Task<bool> FileSaver::saveBytesDirectly(QByteArray bytes, QString fileName, bool showSnackbar)
{
    const QString name = safeFileName(fileName);
    const QString folder = targetFolder();
    // mkpath also succeeds when the folder already exists.
    if (folder.isEmpty() || !QDir().mkpath(folder))
        throw std::runtime_error("no folder to save into");
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed write
    // leaves an existing file as it was.
    QSaveFile file(QDir(folder).filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error(("cannot write " + name).toStdString());
    // With no notifier installed the save still succeeds, silently.
    if (showSnackbar && notifier()) {
        const QString message = AppTranslations::trParams(QStringLiteral("notes_export_excel_saved"),
                                                          {{QStringLiteral("name"), name}});
        notifier()(message, AppTranslations::tr(QStringLiteral("common_export")), savedColor(),
                   std::chrono::seconds(4));
    }
    co_return true;
}

} // namespace app
