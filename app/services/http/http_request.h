#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrlQuery>

#include <optional>

namespace app {

// Which statuses count as answers; the others arrive as an error of the
// bad-response kind that carries the answer.
enum class AcceptPolicy {
    Only2xx,
    Below500,
    Below600,
};

// One file field of a multipart form.
struct MultipartFile {
    QString field;
    QString fileName;
    QByteArray bytes;
    QByteArray contentType = "application/octet-stream";
};

// A request as the client and its interceptors see it. `path` is relative to
// the client's base URL ("/auth/me"); an absolute URL is used as it stands.
struct HttpRequest {
    QByteArray method = "GET";
    QString path;
    QUrlQuery query;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    std::optional<MultipartFile> file;
    // Overrides the client's policy for this request only.
    std::optional<AcceptPolicy> accept;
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

    // Sets or replaces a header (names compared without case).
    void setHeader(const QByteArray &name, const QByteArray &value);
    void removeHeader(const QByteArray &name);
    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
};

} // namespace app
