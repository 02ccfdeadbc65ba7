#pragma once

// The rows and answers the structure steps' tests (classes, subjects of a
// class, sections) build their runs from.
#include "tests/services/sync/sync_test_support.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QStringList>
#include <QVariantMap>

namespace synctest {

// Stamps older and newer than the back end's rows (kServerStamp); a row
// gets kOldStamp when the test names none.
inline const QString kOldStamp = QStringLiteral("2024-01-01T08:00:00.000");
inline const QString kNewerStamp = QStringLiteral("2031-01-01T08:00:00.000");
inline const QString kServerStamp = QStringLiteral("2030-01-01T08:00:00.000Z");

// A row written as it stands (columns named in the test only); pending
// unless the test says otherwise.
inline void insertRow(Env &env, const QString &table, QVariantMap row)
{
    row.insert(QStringLiteral("created_at"), row.value(QStringLiteral("created_at"), kOldStamp));
    row.insert(QStringLiteral("updated_at"), row.value(QStringLiteral("updated_at"), kOldStamp));
    if (!row.contains(QStringLiteral("sync_status")))
        row.insert(QStringLiteral("sync_status"), QStringLiteral("pending"));
    QStringList marks;
    QVariantList values;
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        marks << QStringLiteral("?");
        values << it.value();
    }
    env.db->execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(table, row.keys().join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                    values);
}

// One page holding `items`.
inline testsupport::ScriptedAnswer listOf(const QJsonArray &items)
{
    return testsupport::ScriptedAnswer::json(
        200, testsupport::Envelope().success(true).data(items).pagination(1, 50, int(items.size())));
}

inline testsupport::ScriptedAnswer okAnswer(const QJsonValue &data = QJsonValue())
{
    return testsupport::ScriptedAnswer::json(200, testsupport::Envelope().success(true).data(data));
}

inline QString statusOf(Env &env, const QString &table, const QVariant &id)
{
    return env.db->queryValue(QStringLiteral("SELECT sync_status FROM %1 WHERE id = ?").arg(table), {id}).toString();
}

// "METHOD /route" of every request the back end saw, in order.
inline QStringList routesOf(const Env &env)
{
    QStringList out;
    for (const testsupport::RecordedRequest &r : env.backend.requests())
        out << r.method + QLatin1Char(' ') + r.route;
    return out;
}

} // namespace synctest
