/*
 * Builds the in-memory body and content type of a multipart/form-data request from a list of
 * parts. Each part is written as a delimiter line, its headers, a blank line and its raw bytes,
 * and a closing delimiter ends the body. Names and types are cleaned before they reach a header
 * line.
 */
#include "app/services/http/multipart_body.h"

#include <QRandomGenerator>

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
    // Without a separator lastIndexOf gives -1, so mid(0) keeps the whole name; "a/b.pdf" gives
    // "b.pdf" and "a/" gives the fallback name.
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("fichier");
    return name;
}

MultipartBody::Encoded MultipartBody::encode(const QList<MultipartPart> &parts)
{
    // A random boundary, as Qt's own: file bytes never hold it by chance.
    QByteArray random(24, Qt::Uninitialized);
    QRandomGenerator *generator = QRandomGenerator::global();
    for (char &c : random)
        c = char(generator->bounded(256));
    // 24 random bytes make 32 Base64 characters; the URL-safe alphabet without padding keeps the
    // boundary to letters, digits, "-" and "_".
    const QByteArray boundary = "boundary_.oOo._" + random.toBase64(QByteArray::Base64UrlEncoding |
                                                                    QByteArray::OmitTrailingEquals);
    Encoded encoded;
    encoded.contentType = "multipart/form-data; boundary=\"" + boundary + '"';
    for (const MultipartPart &source : parts) {
        QString disposition = QStringLiteral("form-data; name=\"%1\"").arg(multipartHeaderSafe(source.name));
        encoded.bytes += "--" + boundary + "\r\n";
        if (source.isFile()) {
            disposition += QStringLiteral("; filename=\"%1\"").arg(multipartHeaderSafe(baseFileName(source.fileName)));
            QByteArray type = source.contentType.isEmpty() ? QByteArray("application/octet-stream")
                                                           : source.contentType;
            // The type stands unquoted in its header, so only line breaks need replacing here.
            type.replace('\r', '_').replace('\n', '_');
            encoded.bytes += "Content-Type: " + type + "\r\n";
        }
        encoded.bytes += "Content-Disposition: " + disposition.toUtf8() + "\r\n\r\n";
        encoded.bytes += source.bytes;
        encoded.bytes += "\r\n";
    }
    // The trailing "--" marks the end; an empty part list gives this line alone.
    encoded.bytes += "--" + boundary + "--\r\n";
    return encoded;
}

} // namespace app
