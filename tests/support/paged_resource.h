#pragma once

#include "tests/support/fake_backend.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace testsupport {

// One REST resource of the fake back end, declared instead of scripted:
// a list with page, per_page, search and equality filters, sorted by a
// field; get; create with a new id; update; delete. Refusals are queued on
// the back end as usual; `delay` holds answers back per request, so that
// answers can arrive out of order.
class PagedResource {
public:
    PagedResource(FakeBackend &backend, QString route, QStringList searchFields, QStringList filterFields);

    void seed(const QList<QJsonObject> &rows);
    QList<QJsonObject> &rows() { return m_rows; }
    const QJsonObject *find(qint64 id) const;
    // Milliseconds to hold the answer to a request back (0: none).
    std::function<int(const RecordedRequest &)> delay;
    qint64 nextId = 1000;

private:
    ScriptedAnswer list(const RecordedRequest &request) const;
    ScriptedAnswer held(const RecordedRequest &request, ScriptedAnswer answer) const;

    QString m_route;
    QStringList m_searchFields;
    QStringList m_filterFields;
    QList<QJsonObject> m_rows;
};

} // namespace testsupport
