/*
 * Builds the requests that the HTTP client sends. The factories set method, path and an optional
 * JSON body, and the "with" methods change the request in place and return it, so calls can be
 * chained. Headers are an ordered list whose names are compared without regard to case.
 */
#include "app/services/http/http_request.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace app {

namespace {

HttpRequest make(const QByteArray &method, const QString &path, const QJsonValue &json)
{
    HttpRequest r;
    r.method = method;
    r.path = path;
    // Undefined means no body and no Content-Type, while a JSON null is sent as the body "null".
    if (!json.isUndefined())
        r.withJson(json);
    return r;
}

} // namespace

HttpRequest HttpRequest::get(const QString &path, const QUrlQuery &query)
{
    HttpRequest r = make("GET", path, QJsonValue::Undefined);
    r.query = query;
    return r;
}

HttpRequest HttpRequest::post(const QString &path, const QJsonValue &json) { return make("POST", path, json); }
HttpRequest HttpRequest::put(const QString &path, const QJsonValue &json) { return make("PUT", path, json); }
HttpRequest HttpRequest::patch(const QString &path, const QJsonValue &json) { return make("PATCH", path, json); }
HttpRequest HttpRequest::del(const QString &path, const QJsonValue &json) { return make("DELETE", path, json); }

HttpRequest &HttpRequest::withJson(const QJsonValue &json)
{
    // QJsonDocument holds only an object or an array, so a scalar is written inside an array and
    // the brackets are cut off: "[5]" becomes "5".
    if (json.isObject())
        body = QJsonDocument(json.toObject()).toJson(QJsonDocument::Compact);
    else if (json.isArray())
        body = QJsonDocument(json.toArray()).toJson(QJsonDocument::Compact);
    else
        body = QJsonDocument(QJsonArray{json}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
    setHeader("Content-Type", "application/json");
    return *this;
}

HttpRequest &HttpRequest::withJsonBytes(const QByteArray &json)
{
    body = json;
    setHeader("Content-Type", "application/json");
    return *this;
}

HttpRequest &HttpRequest::withAccept(AcceptPolicy policy)
{
    accept = policy;
    return *this;
}

HttpRequest &HttpRequest::withTimeout(std::chrono::milliseconds limit)
{
    timeout = limit;
    return *this;
}

HttpRequest &HttpRequest::withRefreshOn401(bool refresh)
{
    refreshOn401 = refresh;
    return *this;
}

HttpRequest &HttpRequest::withMultipart(QList<MultipartPart> parts)
{
    multipart = std::move(parts);
    // A request carries one payload: the parts take the place of an earlier body.
    body.clear();
    // The client sets the content type with Qt's boundary.
    removeHeader("Content-Type");
    return *this;
}

MultipartPart MultipartPart::field(const QString &name, const QString &value)
{
    MultipartPart part;
    part.name = name;
    part.bytes = value.toUtf8();
    // A plain field carries no type of its own, unlike a file.
    part.contentType.clear();
    return part;
}

MultipartPart MultipartPart::file(const QString &name, const QString &fileName, const QByteArray &bytes,
                                  const QByteArray &contentType)
{
    MultipartPart part;
    part.name = name;
    // An empty file name is replaced, so a part made here has a name to send.
    part.fileName = fileName.isEmpty() ? QStringLiteral("fichier") : fileName;
    part.bytes = bytes;
    part.contentType = contentType;
    return part;
}

// An existing header keeps its place and the spelling of its name; only the value changes. Setting
// "content-type" after "Content-Type" therefore adds no second entry.
void HttpRequest::setHeader(const QByteArray &name, const QByteArray &value)
{
    for (auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) {
            h.second = value;
            return;
        }
    }
    headers.append({name, value});
}

void HttpRequest::removeHeader(const QByteArray &name)
{
    // Removes every match, not just the first.
    headers.removeIf([&name](const QPair<QByteArray, QByteArray> &h) {
        return h.first.compare(name, Qt::CaseInsensitive) == 0;
    });
}

QString HttpRequest::bearerToken() const
{
    const QByteArray value = header("Authorization");
    // The prefix is seven characters long and case-sensitive: "Bearer abc" gives "abc". A missing
    // header or another scheme gives an empty string.
    if (!value.startsWith("Bearer "))
        return {};
    return QString::fromUtf8(value.mid(7));
}

QByteArray HttpRequest::header(const QByteArray &name) const
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

// Tells a missing header from one with an empty value, which look the same through header.
bool HttpRequest::hasHeader(const QByteArray &name) const
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace app
