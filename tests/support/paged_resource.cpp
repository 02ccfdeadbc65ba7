/*
 * Registers the list, read, create, update and delete routes of one resource on a FakeBackend and
 * answers them from an in-memory list of JSON rows. The handlers capture the object itself, so it
 * has to stay alive at the same address for as long as the back end may call them. They all work
 * on the same rows, so a creation or deletion shows in the next list request. Answers pass through
 * held() last, where the optional delay is applied.
 */
#include "tests/support/paged_resource.h"

#include <QDateTime>
#include <QJsonArray>

#include <algorithm>

namespace testsupport {

namespace {

// The id is the last path segment: a route ending in "/12" gives 12. Text that is no number gives
// 0, which matches no row unless one has an id that also reads as 0.
qint64 idIn(const RecordedRequest &request)
{
    return request.route.section(QLatin1Char('/'), -1).toLongLong();
}

// Filters, search and sorting compare values as text, the form a query string carries. Fifteen
// digits keep 1000000 as "1000000", where Qt's default of six gives "1e+06". Null, missing and
// nested values become empty text.
QString resourceTextOf(const QJsonValue &value)
{
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 15);
    if (value.isBool())
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return value.toString();
}

} // namespace

PagedResource::PagedResource(FakeBackend &backend, QString route, QStringList searchFields, QStringList filterFields)
    : m_route(std::move(route))
    , m_searchFields(std::move(searchFields))
    , m_filterFields(std::move(filterFields))
{
    backend.on(QStringLiteral("GET"), m_route, [this](const RecordedRequest &r) { return held(r, list(r)); });
    backend.on(QStringLiteral("GET"), m_route + QStringLiteral("/{}"), [this](const RecordedRequest &r) {
        const QJsonObject *row = find(idIn(r));
        if (!row)
            return held(r, ScriptedAnswer::json(404, Envelope().success(false).message(QStringLiteral("Introuvable"))));
        return held(r, ScriptedAnswer::json(200, Envelope().success(true).data(*row)));
    });
    backend.on(QStringLiteral("POST"), m_route, [this](const RecordedRequest &r) {
        QJsonObject row = r.json().toObject();
        const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
        // Replaces an "id" sent in the body, so the numbering stays with nextId.
        row.insert(QStringLiteral("id"), nextId++);
        row.insert(QStringLiteral("created_at"), now);
        row.insert(QStringLiteral("updated_at"), now);
        m_rows.append(row);
        return held(r, ScriptedAnswer::json(201, Envelope().success(true).data(row)));
    });
    backend.on(QStringLiteral("PUT"), m_route + QStringLiteral("/{}"), [this](const RecordedRequest &r) {
        const qint64 id = idIn(r);
        for (QJsonObject &row : m_rows) {
            if (row.value(QStringLiteral("id")).toInteger() != id)
                continue;
            const QJsonObject changes = r.json().toObject();
            for (auto it = changes.begin(); it != changes.end(); ++it)
                row.insert(it.key(), it.value());
            // Written after the body's fields, so an "id" among them cannot renumber the row.
            row.insert(QStringLiteral("id"), id);
            row.insert(QStringLiteral("updated_at"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
            return held(r, ScriptedAnswer::json(200, Envelope().success(true).data(row)));
        }
        return held(r, ScriptedAnswer::json(404, Envelope().success(false).message(QStringLiteral("Introuvable"))));
    });
    backend.on(QStringLiteral("DELETE"), m_route + QStringLiteral("/{}"), [this](const RecordedRequest &r) {
        const qint64 id = idIn(r);
        const auto before = m_rows.size();
        m_rows.removeIf([id](const QJsonObject &row) { return row.value(QStringLiteral("id")).toInteger() == id; });
        if (m_rows.size() == before)
            return held(r, ScriptedAnswer::json(404, Envelope().success(false).message(QStringLiteral("Introuvable"))));
        return held(r, ScriptedAnswer::json(200, Envelope().success(true)));
    });
}

// Rows that bring their own id do not move nextId, so such ids should stay clear of the range it
// hands out.
void PagedResource::seed(const QList<QJsonObject> &rows)
{
    for (QJsonObject row : rows) {
        if (!row.contains(QStringLiteral("id")))
            row.insert(QStringLiteral("id"), nextId++);
        m_rows.append(row);
    }
}

// The pointer leads into m_rows and holds only until that list changes.
const QJsonObject *PagedResource::find(qint64 id) const
{
    for (const QJsonObject &row : m_rows)
        if (row.value(QStringLiteral("id")).toInteger() == id)
            return &row;
    return nullptr;
}

ScriptedAnswer PagedResource::list(const RecordedRequest &request) const
{
    // A missing or unreadable page converts to 0 and is raised to 1.
    const int page = qMax(1, request.query.queryItemValue(QStringLiteral("page")).toInt());
    int perPage = request.query.queryItemValue(QStringLiteral("per_page")).toInt();
    if (perPage <= 0)
        perPage = 20;
    const QString search = request.query.queryItemValue(QStringLiteral("search"), QUrl::FullyDecoded).toLower();
    QList<QJsonObject> matches;
    for (const QJsonObject &row : m_rows) {
        bool keep = true;
        for (const QString &field : m_filterFields) {
            if (!request.query.hasQueryItem(field))
                continue;
            // Filters add up: a row has to equal every declared filter field that the query
            // contains, including one sent empty.
            keep = keep && resourceTextOf(row.value(field)) == request.query.queryItemValue(field, QUrl::FullyDecoded);
        }
        if (keep && !search.isEmpty()) {
            keep = std::any_of(m_searchFields.cbegin(), m_searchFields.cend(), [&](const QString &field) {
                return resourceTextOf(row.value(field)).toLower().contains(search);
            });
        }
        if (keep)
            matches << row;
    }
    const QString sortField = request.query.queryItemValue(QStringLiteral("sort_field"));
    if (!sortField.isEmpty()) {
        const bool descending = request.query.queryItemValue(QStringLiteral("sort_direction")) == QLatin1String("desc");
        // Descending swaps the operands instead of negating "less", since a sort comparison must
        // be false for equal values. Ties keep the order of insertion.
        std::stable_sort(matches.begin(), matches.end(), [&](const QJsonObject &a, const QJsonObject &b) {
            const bool less = resourceTextOf(a.value(sortField)).localeAwareCompare(resourceTextOf(b.value(sortField))) < 0;
            const bool more = resourceTextOf(b.value(sortField)).localeAwareCompare(resourceTextOf(a.value(sortField))) < 0;
            return descending ? more : less;
        });
    }
    QJsonArray items;
    // With 20 per page, page 2 covers indexes 20 to 39. A page past the end is empty but still
    // reports the full count.
    for (qsizetype i = qsizetype(page - 1) * perPage; i < matches.size() && i < qsizetype(page) * perPage; ++i)
        items.append(matches.at(i));
    return ScriptedAnswer::json(200, Envelope().success(true).data(items).pagination(page, perPage, int(matches.size())));
}

ScriptedAnswer PagedResource::held(const RecordedRequest &request, ScriptedAnswer answer) const
{
    if (delay)
        answer.withDelay(delay(request));
    return answer;
}

} // namespace testsupport
