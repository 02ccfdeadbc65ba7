#pragma once

#include "app/services/http/http_request.h"

namespace app {

// A multipart/form-data body of text fields and one or more files, put into
// a request so it goes through the same client (token, replay after a 401)
// as the JSON requests; the client builds it with MultipartBody.
class MultipartForm
{
public:
    void addField(const QString &name, const QString &value);
    void addFile(const QString &name, const QString &fileName, const QByteArray &bytes);
    bool isEmpty() const { return m_parts.isEmpty(); }
    const QList<MultipartPart> &parts() const { return m_parts; }

    void applyTo(HttpRequest &request) const;

private:
    QList<MultipartPart> m_parts;
};

} // namespace app
