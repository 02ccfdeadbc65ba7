#include "app/services/http/multipart_body.h"

#include <QHttpMultiPart>
#include <QNetworkRequest>

namespace app {

namespace {

// Quotes and line breaks would end the header value early.
QString multipartHeaderSafe(QString text)
{
    text.replace(QLatin1Char('"'), QLatin1Char('_'));
    text.replace(QLatin1Char('\r'), QLatin1Char('_'));
    text.replace(QLatin1Char('\n'), QLatin1Char('_'));
    return text;
}

} // namespace

QString MultipartBody::baseFileName(const QString &fileName)
{
    QString name = fileName;
    // Both separators: a path may come from a Windows machine.
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("fichier");
    return name;
}

QHttpMultiPart *MultipartBody::build(const QList<MultipartPart> &parts)
{
    auto *multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const MultipartPart &source : parts) {
        QHttpPart part;
        QString disposition = QStringLiteral("form-data; name=\"%1\"").arg(multipartHeaderSafe(source.name));
        if (source.isFile()) {
            disposition += QStringLiteral("; filename=\"%1\"").arg(multipartHeaderSafe(baseFileName(source.fileName)));
            const QByteArray type = source.contentType.isEmpty() ? QByteArray("application/octet-stream")
                                                                 : source.contentType;
            part.setHeader(QNetworkRequest::ContentTypeHeader, type);
        }
        part.setRawHeader("Content-Disposition", disposition.toUtf8());
        part.setBody(source.bytes);
        multipart->append(part);
    }
    return multipart;
}

} // namespace app
