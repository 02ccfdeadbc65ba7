/*
 * Collects text fields and files in the order they are added and puts the list into a request,
 * leaving the form itself unchanged.
 */
#include "app/services/sync/multipart_form.h"

namespace app {

void MultipartForm::addField(const QString &name, const QString &value)
{
    m_parts.append(MultipartPart::field(name, value));
}

void MultipartForm::addFile(const QString &name, const QString &fileName, const QByteArray &bytes)
{
    m_parts.append(MultipartPart::file(name, fileName, bytes));
}

void MultipartForm::applyTo(HttpRequest &request) const
{
    request.withMultipart(m_parts);
}

} // namespace app
