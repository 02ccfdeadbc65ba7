#pragma once

#include "app/database/app_database.h"
#include "app/database/sqlite/sqlite_connection.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

namespace testsupport {

// True once every table notice of the writes made so far was delivered: a
// mark written now is told after them (the notices keep their order). A
// test proves this way that nothing reacted to a write, without waiting for
// a time.
inline bool tableNoticesDelivered(app::AppDatabase &database)
{
    app::SqliteConnection *db = QCoro::waitFor(database.database());
    db->execute(QStringLiteral("CREATE TABLE IF NOT EXISTS test_notice_mark (x INTEGER)"));
    QSignalSpy told(&database, &app::AppDatabase::tablesChanged);
    db->execute(QStringLiteral("INSERT INTO test_notice_mark (x) VALUES (1)"));
    return QTest::qWaitFor(
        [&told]() {
            for (const QList<QVariant> &notice : std::as_const(told))
                if (notice.value(0).toStringList().contains(QStringLiteral("test_notice_mark")))
                    return true;
            return false;
        },
        10000);
}

} // namespace testsupport
