#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrlQuery>

#include <chrono>
#include <optional>

namespace app {

// Which statuses count as answers; the others arrive as an error of the
// bad-response kind that carries the answer.
enum class AcceptPolicy {
    Only2xx,
    Below500,
    Below600,
};

// One part of a multipart form: a text field, or a file when `fileName` is
// set (sent as its base name only).
struct MultipartPart {
    QString name;
    QString fileName;
    QByteArray bytes;
    QByteArray contentType = "application/octet-stream";

    static MultipartPart field(const QString &name, const QString &value);
    static MultipartPart file(const QString &name, const QString &fileName, const QByteArray &bytes,
                              const QByteArray &contentType = "application/octet-stream");
    bool isFile() const { return !fileName.isEmpty(); }
};

// A request as the client and its interceptors see it. `path` is relative to
// the client's base URL ("/auth/me"); an absolute URL is used as it stands.
struct HttpRequest {
    QByteArray method = "GET";
    QString path;
    QUrlQuery query;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // Not empty: the request is sent as multipart/form-data (`body` unused).
    QList<MultipartPart> multipart;
    // Overrides the client's policy for this request only.
    std::optional<AcceptPolicy> accept;
    // Overrides the client's connect, send and receive time-outs.
    std::optional<std::chrono::milliseconds> timeout;
    // Overrides the client's choice of refreshing the token and replaying
    // once after a 401.
    std::optional<bool> refreshOn401;
    // Set on the second sending after a token refresh; a replay is never
    // refreshed and replayed again.
    bool isReplay = false;

    static HttpRequest get(const QString &path, const QUrlQuery &query = {});
    static HttpRequest post(const QString &path, const QJsonValue &json = QJsonValue::Undefined);
    static HttpRequest put(const QString &path, const QJsonValue &json = QJsonValue::Undefined);
    static HttpRequest patch(const QString &path, const QJsonValue &json = QJsonValue::Undefined);
    static HttpRequest del(const QString &path, const QJsonValue &json = QJsonValue::Undefined);

    HttpRequest &withJson(const QJsonValue &json);
    // An already encoded JSON text (keeps the key order of the caller).
    HttpRequest &withJsonBytes(const QByteArray &json);
    HttpRequest &withAccept(AcceptPolicy policy);
    HttpRequest &withTimeout(std::chrono::milliseconds limit);
    HttpRequest &withRefreshOn401(bool refresh);
    HttpRequest &withMultipart(QList<MultipartPart> parts);

    // A 401 answer to this request may refresh the token and replay it:
    // never for a replay, else as the request or else the client chooses.
    bool mayReplayAfter401(bool clientDefault) const { return !isReplay && refreshOn401.value_or(clientDefault); }

    // Sets or replaces a header (names compared without case).
    void setHeader(const QByteArray &name, const QByteArray &value);
    void removeHeader(const QByteArray &name);
    QByteArray header(const QByteArray &name) const;
    // The token its "Authorization: Bearer" header carries; empty without one.
    QString bearerToken() const;
    bool hasHeader(const QByteArray &name) const;
};

} // namespace app
