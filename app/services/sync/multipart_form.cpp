#include "app/services/sync/multipart_form.h"

#include "app/services/http/http_request.h"

#include <QUuid>

namespace app {

namespace {

// Quotes and line breaks would end the header value early.
QByteArray headerSafe(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('"'), QLatin1Char('_'));
    out.replace(QLatin1Char('\r'), QLatin1Char('_'));
    out.replace(QLatin1Char('\n'), QLatin1Char('_'));
    return out.toUtf8();
}

} // namespace

MultipartForm::MultipartForm()
    : m_boundary("tavelo-" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces))
{
}

void MultipartForm::addField(const QString &name, const QString &value)
{
    m_parts.append({name, QString(), value.toUtf8()});
}

void MultipartForm::addFile(const QString &name, const QString &fileName, const QByteArray &bytes)
{
    m_parts.append({name, fileName.isEmpty() ? QStringLiteral("fichier") : fileName, bytes});
}

QByteArray MultipartForm::body() const
{
    QByteArray out;
    for (const Part &part : m_parts) {
        out += "--" + m_boundary + "\r\n";
        out += "Content-Disposition: form-data; name=\"" + headerSafe(part.name) + '"';
        if (!part.fileName.isEmpty()) {
            out += "; filename=\"" + headerSafe(part.fileName) + "\"\r\n";
            out += "Content-Type: application/octet-stream";
        }
        out += "\r\n\r\n";
        out += part.bytes;
        out += "\r\n";
    }
    out += "--" + m_boundary + "--\r\n";
    return out;
}

void MultipartForm::applyTo(HttpRequest &request) const
{
    request.body = body();
    request.setHeader("Content-Type", "multipart/form-data; boundary=" + m_boundary);
}

} // namespace app
