#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace app {

struct HttpRequest;

// A multipart/form-data body of text fields and one or more files, put into
// a request as it stands, so it goes through the same client (token, replay
// after a 401) as the JSON requests.
class MultipartForm
{
public:
    MultipartForm();

    void addField(const QString &name, const QString &value);
    void addFile(const QString &name, const QString &fileName, const QByteArray &bytes);
    bool isEmpty() const { return m_parts.isEmpty(); }

    QByteArray boundary() const { return m_boundary; }
    QByteArray body() const;
    // Sets the body and its content type (with the boundary).
    void applyTo(HttpRequest &request) const;

private:
    struct Part
    {
        QString name;
        QString fileName; // empty: a text field
        QByteArray bytes;
    };
    QByteArray m_boundary;
    QList<Part> m_parts;
};

} // namespace app
