#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>

namespace app {

// An answer of the back end as the HTTP client hands it on: the status, the
// raw headers, the body and the body decoded as JSON when it is JSON.
struct HttpResponse {
    int status = 0;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // The decoded body: a JSON value, the body as text when it is not JSON,
    // undefined when empty.
    QJsonValue data;

    // Case-insensitive header lookup; empty when absent.
    QByteArray header(const QByteArray &name) const
    {
        for (const auto &h : headers) {
            if (h.first.compare(name, Qt::CaseInsensitive) == 0)
                return h.second;
        }
        return {};
    }
    bool isSuccessStatus() const { return status >= 200 && status < 300; }
    bool isObject() const { return data.isObject(); }
    QJsonObject object() const { return data.toObject(); }
};

} // namespace app
