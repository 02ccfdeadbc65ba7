#pragma once

// Helpers shared by the local-database tests: running owner tasks to their
// end, raw connections for inspecting and tampering with files, captured
// console lines and fixture files of earlier schema versions.

#include "app/database/sqlite/sqlite_connection.h"

#include <QCoroTask>
#include <QMap>
#include <QStringList>
#include <QtGlobal>

#include <exception>
#include <memory>
#include <optional>

namespace dbtest {

// Runs a task to its end on a nested event loop and rethrows its failure
// (QCoro::waitFor alone would wait forever on a task that throws).
template<typename T>
T await(QCoro::Task<T> task)
{
    std::exception_ptr error;
    auto wrapper = [](QCoro::Task<T> inner, std::exception_ptr &failure) -> QCoro::Task<std::optional<T>> {
        try {
            co_return co_await inner;
        } catch (...) {
            failure = std::current_exception();
            co_return std::nullopt;
        }
    };
    std::optional<T> result = QCoro::waitFor(wrapper(std::move(task), error));
    if (error)
        std::rethrow_exception(error);
    return *result;
}

void await(QCoro::Task<void> task);

std::unique_ptr<app::SqliteConnection> openRaw(const QString &path);

QStringList userTables(app::SqliteConnection &db);
QStringList indexNames(app::SqliteConnection &db);
// name -> stored SQL of every table, index and view.
QMap<QString, QString> schemaSnapshot(app::SqliteConnection &db);
qint64 rowCount(app::SqliteConnection &db, const QString &table);
// Inserts one row that fills every NOT NULL column without a default, plus
// the given values; returns the new rowid.
qint64 insertRow(app::SqliteConnection &db, const QString &table, const QVariantMap &values = {});

// Console lines written while it lives (it still passes them on).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    QStringList lines() const;
    QStringList warnings() const; // the lines written as warnings
    bool contains(const QString &fragment) const;

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message);
    QtMessageHandler m_previous = nullptr;
    // Captures nest: the newest one takes the lines until it ends.
    LogCapture *m_outer = nullptr;
    QList<QPair<QtMsgType, QString>> m_lines;
};

// A file laid out as the given earlier schema version would have left it:
// the tables and columns of that version, one row in each table, and
// user_version set. Layouts come from the schema description, less the
// columns and tables that later versions brought.
QStringList fixtureTables(int version);
void buildFixture(const QString &path, int version);

} // namespace dbtest
