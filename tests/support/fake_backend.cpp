/*
 * Answers HTTP requests from a table of scripted routes and keeps a record of what arrived. A
 * request is recorded and announced first, then matched to a route, whose queued answers are used
 * before its handler; without either the answer is a 404. The reply is written to the socket by
 * hand, at once or after a delay, or the connection is cut. The records also feed the form parser
 * and the request-rate checks, which rely on arrival times from one clock started in the
 * constructor.
 */
#include "tests/support/fake_backend.h"

#include <QHostAddress>
#include <QHttpServerRequest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

namespace testsupport {

namespace {

// The names are upper case because findRoute and requestsTo convert the method they are given to
// upper case before comparing.
QString methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get: return QStringLiteral("GET");
    case QHttpServerRequest::Method::Put: return QStringLiteral("PUT");
    case QHttpServerRequest::Method::Delete: return QStringLiteral("DELETE");
    case QHttpServerRequest::Method::Post: return QStringLiteral("POST");
    case QHttpServerRequest::Method::Head: return QStringLiteral("HEAD");
    case QHttpServerRequest::Method::Options: return QStringLiteral("OPTIONS");
    case QHttpServerRequest::Method::Patch: return QStringLiteral("PATCH");
    default: return QStringLiteral("OTHER");
    }
}

// A status outside this list still goes out with its own number; only the phrase becomes generic.
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 409: return "Conflict";
    case 422: return "Unprocessable Entity";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

} // namespace

QJsonValue RecordedRequest::json() const
{
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (doc.isObject())
        return doc.object();
    if (doc.isArray())
        return doc.array();
    // An empty or unparsable body gives a null value, so a test can't tell the two apart from this
    // result alone.
    return QJsonValue();
}

QList<FormPart> RecordedRequest::formParts() const
{
    QList<FormPart> parts;
    const QByteArray type = header("content-type");
    const qsizetype at = type.indexOf("boundary=");
    // Another content type, or a form without a boundary, yields no parts rather than an error.
    if (!type.startsWith("multipart/form-data") || at < 0)
        return parts;
    QByteArray boundary = type.mid(at + 9).trimmed();
    // The boundary may be sent in quotes, which are not part of the delimiter used in the body.
    if (boundary.startsWith('"') && boundary.endsWith('"'))
        boundary = boundary.mid(1, boundary.size() - 2);
    // In the body the boundary has two hyphens in front, and two more after it at the very end:
    // "abc" separates parts as "--abc" and closes the form as "--abc--".
    const QByteArray delimiter = "--" + boundary;
    qsizetype from = body.indexOf(delimiter);
    while (from >= 0) {
        from += delimiter.size();
        if (body.mid(from, 2) == "--")
            break;
        // A part runs up to the next delimiter. If there is none the body is cut short, and that
        // last piece is left out.
        const qsizetype next = body.indexOf(delimiter, from);
        if (next < 0)
            break;
        QByteArray part = body.mid(from, next - from);
        // Moves on before the checks below, so that a part skipped by "continue" does not make the
        // loop read it again.
        from = next;
        if (part.startsWith("\r\n"))
            part.remove(0, 2);
        // The line break before a delimiter belongs to the delimiter. Just one is removed, so
        // content that itself ends in a line break keeps it.
        if (part.endsWith("\r\n"))
            part.chop(2);
        const qsizetype headerEnd = part.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            continue;
        const QByteArray headers = part.left(headerEnd);
        const auto quoted = [&headers](const QByteArray &key) {
            const qsizetype start = headers.indexOf(key + "=\"");
            if (start < 0)
                return QString();
            // Skips the key, the equals sign and the opening quote: for "name" the value starts 6
            // characters after the match.
            const qsizetype open = start + key.size() + 2;
            return QString::fromUtf8(headers.mid(open, headers.indexOf('"', open) - open));
        };
        FormPart out;
        // The 4 characters skipped are the two line breaks that end the part's headers.
        out.content = part.mid(headerEnd + 4);
        out.name = quoted("name");
        out.fileName = quoted("filename");
        for (const QByteArray &line : headers.split('\n'))
            if (line.trimmed().toLower().startsWith("content-type:"))
                out.contentType = line.mid(line.indexOf(':') + 1).trimmed();
        parts << out;
    }
    return parts;
}

ScriptedAnswer ScriptedAnswer::json(int status, const QJsonValue &body)
{
    ScriptedAnswer a;
    a.status = status;
    // QJsonDocument holds only an object or an array, so a single value is wrapped in an array and
    // the brackets are cut off again: "ok" becomes ["ok"], then "ok" with its quotes. Null and
    // undefined leave the body empty.
    if (body.isObject())
        a.body = QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    else if (body.isArray())
        a.body = QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact);
    else if (!body.isUndefined() && !body.isNull())
        a.body = QJsonDocument(QJsonArray{body}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
    return a;
}

ScriptedAnswer ScriptedAnswer::raw(int status, const QByteArray &body, const QByteArray &contentType)
{
    ScriptedAnswer a;
    a.status = status;
    a.body = body;
    a.contentType = contentType;
    return a;
}

ScriptedAnswer ScriptedAnswer::dropped()
{
    // The status keeps its default of 200 but never reaches the client, since send checks
    // dropConnection first.
    ScriptedAnswer a;
    a.dropConnection = true;
    return a;
}

ScriptedAnswer &ScriptedAnswer::withDelay(int ms)
{
    delayMs = ms;
    return *this;
}

ScriptedAnswer &ScriptedAnswer::withHeader(const QByteArray &name, const QByteArray &value)
{
    headers.append({name, value});
    return *this;
}

Envelope &Envelope::success(bool ok)
{
    m_object.insert(QStringLiteral("success"), ok);
    return *this;
}

Envelope &Envelope::message(const QString &text)
{
    m_object.insert(QStringLiteral("message"), text);
    return *this;
}

Envelope &Envelope::data(const QJsonValue &value)
{
    m_object.insert(QStringLiteral("data"), value);
    return *this;
}

Envelope &Envelope::errors(const QJsonObject &fieldMessages)
{
    m_object.insert(QStringLiteral("errors"), fieldMessages);
    return *this;
}

Envelope &Envelope::pagination(int currentPage, int perPage, int total)
{
    // Rounds the division up: 41 rows at 20 per page give (41 + 19) / 20 = 3 pages. No rows still
    // make one page, and a page size of 0 or less gives 1 instead of dividing by zero.
    const int lastPage = perPage > 0 ? qMax(1, (total + perPage - 1) / perPage) : 1;
    m_object.insert(QStringLiteral("pagination"),
                    QJsonObject{{QStringLiteral("current_page"), currentPage},
                                {QStringLiteral("per_page"), perPage},
                                {QStringLiteral("total"), total},
                                {QStringLiteral("last_page"), lastPage}});
    return *this;
}

FakeBackend::FakeBackend(QObject *parent)
    : QAbstractHttpServer(parent)
{
    m_clock.start();
}

// Slides a window over the sorted arrival times and keeps its largest size. The route may be a
// pattern, in which case the requests to all matching routes are counted together.
int FakeBackend::busiestSecond(const QString &method, const QString &route) const
{
    QList<qint64> times;
    for (const RecordedRequest &r : requestsTo(method, route))
        times << r.receivedMs;
    std::sort(times.begin(), times.end());
    int most = 0;
    qsizetype first = 0;
    for (qsizetype last = 0; last < times.size(); ++last) {
        // Drops times a full second or more before the newest. With 0, 400, 900 and 1100, the
        // arrival at 1100 pushes out 0 and leaves three in the window; two requests exactly 1000
        // ms apart never share one.
        while (times.at(last) - times.at(first) >= 1000)
            ++first;
        most = std::max(most, int(last - first + 1));
    }
    return most;
}

QStringList FakeBackend::requestLoops(int perSecond) const
{
    QStringList seen;
    QStringList loops;
    for (const RecordedRequest &r : m_requests) {
        // The key uses the route as requested, so /classes/1 and /classes/2 are rated separately.
        // The seen list makes each key appear once, in order of first arrival.
        const QString key = r.method + QLatin1Char(' ') + r.route;
        if (seen.contains(key))
            continue;
        seen << key;
        const int most = busiestSecond(r.method, r.route);
        // Strictly more: with the default of 5, five requests in a second pass and six are
        // reported.
        if (most > perSecond)
            loops << QStringLiteral("%1: %2 en 1 s").arg(key).arg(most);
    }
    return loops;
}

bool FakeBackend::start()
{
    return startOn(QHostAddress(QHostAddress::LocalHost));
}

bool FakeBackend::startOn(const QHostAddress &address)
{
    // Port 0 lets the system pick a free port; listen returns the port chosen, or 0 when it fails.
    // The URLs below are built from the values stored here, so they are usable only after a
    // successful start.
    m_port = listen(address, 0);
    m_host = address.toString();
    return m_port != 0;
}

QUrl FakeBackend::rootUrl() const
{
    return QUrl(QStringLiteral("http://%1:%2").arg(m_host).arg(m_port));
}

QString FakeBackend::apiBaseUrl() const
{
    return QStringLiteral("http://%1:%2%3").arg(m_host).arg(m_port).arg(apiRoot());
}

bool FakeBackend::matches(const QString &pattern, const QString &route)
{
    if (pattern == route)
        return true;
    const QStringList p = pattern.split(QLatin1Char('/'));
    const QStringList r = route.split(QLatin1Char('/'));
    // Segment counts must agree, so "/classes/{}" matches "/classes/12" but not
    // "/classes/12/notes".
    if (p.size() != r.size())
        return false;
    for (int i = 0; i < p.size(); ++i) {
        if (p[i] != QLatin1String("{}") && p[i] != r[i])
            return false;
    }
    return true;
}

// Serves two purposes. With create set it finds the exact method and pattern to script, or adds
// it; without, it finds the route that answers a request, or null.
FakeBackend::Route *FakeBackend::findRoute(const QString &method, const QString &route, bool create)
{
    const QString m = method.toUpper();
    // A route written out wins over a pattern ("/classes/cycles" over "/classes/{}").
    for (Route &r : m_routes) {
        // The "*" method stands for any other only when answering. While scripting, it is a route
        // of its own, so setting "GET" does not overwrite the "*" entry.
        if ((r.method == m || (!create && r.method == QLatin1String("*"))) && r.pattern == route)
            return &r;
    }
    if (!create) {
        // Among patterns that match, the one scripted first wins.
        for (Route &r : m_routes) {
            if ((r.method == m || r.method == QLatin1String("*")) && matches(r.pattern, route))
                return &r;
        }
    }
    if (!create)
        return nullptr;
    m_routes.append(Route{m, route, {}, {}});
    // The pointer goes into the list and holds only until routes are next added or cleared, so
    // callers use it at once and don't store it.
    return &m_routes.last();
}

void FakeBackend::on(const QString &method, const QString &route, const ScriptedAnswer &answer)
{
    // A fixed answer is stored as a handler that returns a copy each time. It replaces the route's
    // earlier handler but leaves queued answers in place.
    findRoute(method, route, true)->handler = [answer](const RecordedRequest &) { return answer; };
}

void FakeBackend::on(const QString &method, const QString &route, Handler handler)
{
    findRoute(method, route, true)->handler = std::move(handler);
}

void FakeBackend::enqueue(const QString &method, const QString &route, const ScriptedAnswer &answer)
{
    // A route with only queued answers falls back to 404 once they are used up.
    findRoute(method, route, true)->queue.append(answer);
}

void FakeBackend::clearRoutes()
{
    m_routes.clear();
}

QList<RecordedRequest> FakeBackend::requestsTo(const QString &method, const QString &route) const
{
    QList<RecordedRequest> out;
    for (const RecordedRequest &r : m_requests) {
        // The recorded route is concrete and the argument may be a pattern, hence the order of the
        // arguments to matches.
        if ((method == QLatin1String("*") || r.method == method.toUpper()) && matches(route, r.route))
            out << r;
    }
    return out;
}

bool FakeBackend::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    if (m_down) {
        if (socket)
            socket->abort();
        // True tells the server that the request is dealt with, so missingHandler is not called
        // for it.
        return true;
    }
    RecordedRequest recorded;
    recorded.method = methodName(request.method());
    recorded.path = request.url().path();
    // "/api/login" becomes "/login", and "/api" alone becomes empty, then "/" below. A path
    // outside the API root is kept whole.
    recorded.route = recorded.path.startsWith(apiRoot()) ? recorded.path.mid(apiRoot().size()) : recorded.path;
    if (recorded.route.isEmpty())
        recorded.route = QStringLiteral("/");
    recorded.query = request.query();
    // Names are lowered to suit header(), which lowers the name it looks up. When a header is
    // repeated, the last value stays.
    for (const auto &h : request.headers())
        recorded.headers.insert(h.first.toLower(), h.second);
    recorded.body = request.body();
    recorded.receivedMs = m_clock.elapsed();
    m_requests.append(recorded);
    // Emitted before the route is looked up, so a directly connected slot can still script the
    // answer to this very request.
    Q_EMIT requestReceived(recorded);

    ScriptedAnswer answer;
    if (Route *route = findRoute(recorded.method, recorded.route, false)) {
        if (!route->queue.isEmpty())
            answer = route->queue.takeFirst();
        else if (route->handler)
            answer = route->handler(recorded);
        else
            answer = ScriptedAnswer::json(404, Envelope().success(false).message(QStringLiteral("Not found")));
    } else {
        answer = ScriptedAnswer::json(404, Envelope().success(false).message(QStringLiteral("Not found")));
    }

    if (answer.delayMs > 0) {
        // The client may close the connection during the wait; the guarded pointer then turns null
        // once the socket is deleted. Passing this as context also cancels the timer if the back
        // end is destroyed first.
        QPointer<QTcpSocket> guard(socket);
        QTimer::singleShot(answer.delayMs, this, [this, guard, answer]() {
            if (guard)
                send(guard, answer);
        });
    } else {
        send(socket, answer);
    }
    return true;
}

void FakeBackend::missingHandler(const QHttpServerRequest &, QTcpSocket *socket)
{
    send(socket, ScriptedAnswer::json(404, Envelope().success(false).message(QStringLiteral("Not found"))));
}

void FakeBackend::send(QTcpSocket *socket, const ScriptedAnswer &answer)
{
    // A client that has already gone away is no error: the answer is simply dropped.
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return;
    if (answer.dropConnection) {
        socket->abort();
        return;
    }
    QByteArray out = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reasonPhrase(answer.status) + "\r\n";
    out += "Content-Type: " + answer.contentType + "\r\n";
    // The length is in bytes, as the client needs it to find the end of the body on a connection
    // that stays open.
    out += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
    // Extra headers are added after the two above and do not replace them.
    for (const auto &h : answer.headers)
        out += h.first + ": " + h.second + "\r\n";
    out += "\r\n";
    out += answer.body;
    socket->write(out);
    socket->flush();
}

} // namespace testsupport
