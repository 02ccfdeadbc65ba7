#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

struct HttpResponse;

// Paging block of a list answer ("pagination", or "meta" for some resources).
struct Pagination {
    int currentPage = 1;
    int lastPage = 1;
    int perPage = 0;
    int total = 0;

    QVariantMap toMap() const;
};

// The back end's answer envelope: success, message, data, errors, error,
// pagination. Lenient: missing or mistyped members read as absent.
class ApiEnvelope {
public:
    ApiEnvelope() = default;
    static ApiEnvelope fromResponse(const HttpResponse &response);
    static ApiEnvelope fromJson(const QJsonValue &body, int status = 0, const QByteArray &rawBody = {});

    int status() const { return m_status; }
    bool isObject() const { return m_isObject; }
    bool successFlag() const { return m_success; }
    // 200 (201 for a creation) with "success" true.
    bool succeeded(bool creation = false) const;
    // Null when the body has none.
    QString message() const { return m_message; }
    QJsonValue data() const { return m_data; }
    QJsonObject errors() const { return m_errors; }
    // Field names of "errors" in the order the back end wrote them.
    QStringList errorFields() const { return m_errorFields; }
    // The first message of the first field, empty when there is none.
    QString firstErrorMessage() const;
    QString error() const { return m_error; }
    std::optional<Pagination> pagination() const { return m_pagination; }
    QJsonObject body() const { return m_body; }

private:
    int m_status = 0;
    bool m_isObject = false;
    bool m_success = false;
    QString m_message;
    QJsonValue m_data;
    QJsonObject m_errors;
    QStringList m_errorFields;
    QString m_error;
    std::optional<Pagination> m_pagination;
    QJsonObject m_body;
};

} // namespace app
