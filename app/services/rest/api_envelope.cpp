/*
 * Turns a JSON answer of the back end into an ApiEnvelope in one pass, then answers questions
 * about it. fromResponse hands the parsed body, the status and the raw bytes to fromJson, which
 * fills the fields; succeeded and firstErrorMessage only read what was stored there. The raw bytes
 * serve one purpose: finding the order in which the fields of "errors" were written. The paging
 * block read here is what PagedRead::hasNext takes to decide whether a list loop asks for another
 * page.
 */
#include "app/services/rest/api_envelope.h"


#include "app/utils/json_reader.h"
#include "app/services/http/http_response.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace app {

namespace {

// Accepts a number, or an integer written as text: " 15 " gives 15, while "abc", null or an absent
// member gives the fallback.
int readInt(const QJsonValue &v, int fallback)
{
    if (v.isDouble())
        return json::clampedInt(v.toDouble());
    if (v.isString()) {
        bool ok = false;
        const int n = v.toString().trimmed().toInt(&ok);
        return ok ? n : fallback;
    }
    return fallback;
}

QString envelopeText(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble() || v.isBool())
        return v.toVariant().toString();
    return {};
}

// QJsonObject sorts its keys; the order of the fields in the raw text is
// what the back end meant as "first".
QStringList orderedKeys(const QJsonObject &object, const QByteArray &raw, const char *parentKey)
{
    QStringList keys = object.keys();
    if (raw.isEmpty() || keys.size() < 2)
        return keys;
    // Starting at the parent key keeps a member of the same name written before it from being
    // taken; when the parent is not found, -1 becomes 0 and the whole text is searched.
    const qsizetype start = std::max<qsizetype>(0, raw.indexOf(QByteArray("\"") + parentKey + "\""));
    auto position = [&](const QString &key) {
        // Encoded as a one-element array, ["nom"], then stripped of its brackets, so the quotes
        // and escapes are those of JSON text.
        const QByteArray encoded = QJsonDocument(QJsonArray{key}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
        qsizetype from = start;
        while (true) {
            const qsizetype at = raw.indexOf(encoded, from);
            // A key not found in this spelling sorts last; the stable sort leaves several such
            // keys in alphabetical order.
            if (at < 0)
                return qsizetype(raw.size());
            qsizetype i = at + encoded.size();
            while (i < raw.size() && QChar::isSpace(uchar(raw.at(i))))
                ++i;
            // The colon tells a key from an equal text used as a value, which is passed over.
            if (i < raw.size() && raw.at(i) == ':')
                return at;
            from = at + 1;
        }
    };
    std::stable_sort(keys.begin(), keys.end(),
                     [&](const QString &a, const QString &b) { return position(a) < position(b); });
    return keys;
}

} // namespace

QVariantMap Pagination::toMap() const
{
    return {{QStringLiteral("current_page"), currentPage},
            {QStringLiteral("last_page"), lastPage},
            {QStringLiteral("per_page"), perPage},
            {QStringLiteral("total"), total}};
}

ApiEnvelope ApiEnvelope::fromResponse(const HttpResponse &response)
{
    return fromJson(response.data, response.status, response.body);
}

ApiEnvelope ApiEnvelope::fromJson(const QJsonValue &body, int status, const QByteArray &rawBody)
{
    ApiEnvelope e;
    e.m_status = status;
    if (!body.isObject())
        return e;
    const QJsonObject o = body.toObject();
    e.m_isObject = true;
    e.m_body = o;
    // Only a JSON true counts: 1 or "true" reads as false.
    e.m_success = o.value(QStringLiteral("success")).toBool(false);
    const QJsonValue message = o.value(QStringLiteral("message"));
    if (!message.isNull() && !message.isUndefined())
        e.m_message = envelopeText(message);
    e.m_data = o.value(QStringLiteral("data"));
    if (o.value(QStringLiteral("errors")).isObject()) {
        e.m_errors = o.value(QStringLiteral("errors")).toObject();
        e.m_errorFields = orderedKeys(e.m_errors, rawBody, "errors");
    }
    e.m_error = envelopeText(o.value(QStringLiteral("error")));
    QJsonValue paging = o.value(QStringLiteral("pagination"));
    if (!paging.isObject())
        paging = o.value(QStringLiteral("meta"));
    if (paging.isObject()) {
        const QJsonObject p = paging.toObject();
        Pagination page;
        // A missing page number reads as page 1 of 1, so hasNext stops there.
        page.currentPage = readInt(p.value(QStringLiteral("current_page")), 1);
        page.lastPage = readInt(p.value(QStringLiteral("last_page")), 1);
        page.perPage = readInt(p.value(QStringLiteral("per_page")), 0);
        page.total = readInt(p.value(QStringLiteral("total")), 0);
        e.m_pagination = page;
    }
    return e;
}

bool ApiEnvelope::succeeded(bool creation) const
{
    const bool statusOk = m_status == 200 || (creation && m_status == 201);
    return statusOk && m_success;
}

QString ApiEnvelope::firstErrorMessage() const
{
    // With {"nom": ["", "Requis"], "age": ["Invalide"]} this gives "Requis"; if "nom" held only
    // empty texts the result would be empty, not "Invalide".
    for (const QString &field : m_errorFields) {
        const QJsonValue v = m_errors.value(field);
        if (v.isArray()) {
            for (const QJsonValue &m : v.toArray()) {
                const QString text = envelopeText(m);
                if (!text.isEmpty())
                    return text;
            }
        } else if (!envelopeText(v).isEmpty()) {
            return envelopeText(v);
        }
        // Only the first field counts.
        break;
    }
    return {};
}

} // namespace app

#include "app/services/rest/paged_read.h"

namespace app {

// Page 2 asked and answered out of 5 goes on; page 3 asked but answered as page 1 stops.
bool PagedRead::hasNext(int requested, const std::optional<Pagination> &pagination, int cap)
{
    return pagination && hasNext(requested, pagination->currentPage, pagination->lastPage, cap);
}

} // namespace app
