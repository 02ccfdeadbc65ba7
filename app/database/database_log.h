#pragma once

#include <QDebug>
#include <QString>

namespace app {

// Console lines of the local database: the text carries its own marker
// ("✅", "ℹ️", "⚠️", "❌"). They never hold row contents, only names and errors.
class DatabaseLog {
public:
    static void info(const QString &line) { qDebug().noquote() << line; }
    static void warning(const QString &line) { qWarning().noquote() << line; }
};

} // namespace app
