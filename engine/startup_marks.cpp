/*
 * Appends a named monotonic timestamp to a file, once per name in the process.
 */
#include "engine/startup_marks.h"

#include <QFile>
#include <QSet>

#include <time.h>

namespace engine {

void markStartup(const QString &name)
{
    static const QString path = qEnvironmentVariable("TAVELO_STARTUP_MARKS");
    if (path.isEmpty())
        return;
    static QSet<QString> written;
    if (written.contains(name))
        return;
    // Recorded before the file is opened, so a failed open is not retried.
    written.insert(name);
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // 2 s and 5 ns give 2000000005.
    const qint64 ns = qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    QFile file(path);
    if (file.open(QIODevice::Append | QIODevice::Text))
        file.write(QStringLiteral("%1 %2\n").arg(name).arg(ns).toUtf8());
}

} // namespace engine
