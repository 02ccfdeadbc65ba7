#pragma once

#include <QAbstractHttpServer>
#include <QHostAddress>
#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QUrl>
#include <QUrlQuery>

#include <functional>
#include <optional>

class QTcpSocket;

namespace testsupport {

// A request as the fake back end received it.
// One part of a multipart form as the back end received it.
struct FormPart {
    QString name;
    QString fileName;
    QByteArray contentType;
    QByteArray content;
};

struct RecordedRequest {
    QString method;               // "GET", "POST", ...
    QString path;                 // the whole path, "/api/login"
    QString route;                // the path below the API root, "/login"
    QUrlQuery query;
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
    // When it arrived, in ms on the back end's own clock.
    qint64 receivedMs = 0;

    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
    QJsonValue json() const;
    // The parts of a multipart/form-data body in their order; none for
    // another body.
    QList<FormPart> formParts() const;
};

// What the fake back end answers to one request.
struct ScriptedAnswer {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    QList<QPair<QByteArray, QByteArray>> headers;
    int delayMs = 0;
    bool dropConnection = false;

    static ScriptedAnswer json(int status, const QJsonValue &body);
    static ScriptedAnswer raw(int status, const QByteArray &body, const QByteArray &contentType = "text/plain");
    // The connection is closed without an answer.
    static ScriptedAnswer dropped();

    ScriptedAnswer &withDelay(int ms);
    ScriptedAnswer &withHeader(const QByteArray &name, const QByteArray &value);
};

// The answer envelope of the back end: success, message, data, errors,
// pagination.
class Envelope {
public:
    Envelope &success(bool ok);
    Envelope &message(const QString &text);
    Envelope &data(const QJsonValue &value);
    Envelope &errors(const QJsonObject &fieldMessages);
    Envelope &pagination(int currentPage, int perPage, int total);
    QJsonObject toJson() const { return m_object; }
    operator QJsonValue() const { return m_object; }

private:
    QJsonObject m_object;
};

// A REST back end on 127.0.0.1 with an answer scripted per route. Routes are
// given below the API root ("/login" for "/api/login"); a route segment
// written "{}" matches any one segment. Answers queued with `enqueue` are
// used once each, before the route's standing answer.
class FakeBackend : public QAbstractHttpServer {
    Q_OBJECT
public:
    using Handler = std::function<ScriptedAnswer(const RecordedRequest &)>;

    explicit FakeBackend(QObject *parent = nullptr);

    // Listens on 127.0.0.1 on a free port.
    bool start();
    // Listens on another loopback address (127.0.0.2: a host other than the
    // back end's), on a free port.
    bool startOn(const QHostAddress &address);
    quint16 port() const { return m_port; }
    QUrl rootUrl() const;
    // "http://127.0.0.1:PORT/api"
    QString apiBaseUrl() const;

    void on(const QString &method, const QString &route, const ScriptedAnswer &answer);
    void on(const QString &method, const QString &route, Handler handler);
    void enqueue(const QString &method, const QString &route, const ScriptedAnswer &answer);
    void clearRoutes();
    // While down, every connection is dropped unanswered (and not recorded),
    // as when the back end is stopped.
    void setDown(bool down) { m_down = down; }
    bool isDown() const { return m_down; }

    QList<RecordedRequest> requests() const { return m_requests; }
    QList<RecordedRequest> requestsTo(const QString &method, const QString &route) const;
    int count(const QString &method, const QString &route) const { return requestsTo(method, route).size(); }
    void clearRequests() { m_requests.clear(); }

    // The request rate per route: the most requests of one method and route
    // (query left aside) that arrived within any one second.
    int busiestSecond(const QString &method, const QString &route) const;
    // Every method and route asked more than `perSecond` times within one
    // second ("GET /api-externes: 22 en 1 s"): a screen or list reloading by
    // itself. Empty when calm.
    QStringList requestLoops(int perSecond = 5) const;

    static QString apiRoot() { return QStringLiteral("/api"); }

Q_SIGNALS:
    void requestReceived(const testsupport::RecordedRequest &request);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    struct Route {
        QString method;
        QString pattern;
        Handler handler;
        QList<ScriptedAnswer> queue;
    };
    Route *findRoute(const QString &method, const QString &route, bool create);
    static bool matches(const QString &pattern, const QString &route);
    void send(QTcpSocket *socket, const ScriptedAnswer &answer);

    QList<Route> m_routes;
    QList<RecordedRequest> m_requests;
    QElapsedTimer m_clock;
    quint16 m_port = 0;
    bool m_down = false;
    QString m_host = QStringLiteral("127.0.0.1");
};

// Fails the calling test when a route of `backend` was asked more than a few
// times within one second: nobody asks a list that often by hand.
#define VERIFY_NO_REQUEST_LOOP(backend)                                                                    \
    do {                                                                                                   \
        const QStringList loops_ = (backend).requestLoops();                                               \
        QVERIFY2(loops_.isEmpty(), qPrintable(QStringLiteral("requêtes en boucle : ") + loops_.join(", "))); \
    } while (false)

} // namespace testsupport
