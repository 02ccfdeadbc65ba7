/*
 * Decides whether an answer can be read as a list and puts the reason in words when it cannot. The
 * response overload of listProblem checks the body first, then passes the parsed envelope to the
 * other one, which leaves the rows to the RowShape.
 */
#include "app/services/rest/page_check.h"

#include "app/services/http/http_response.h"

namespace app {

QString PageCheck::unreadable(const QString &what)
{
    return QStringLiteral("Réponse du serveur illisible pour ") + what;
}

bool PageCheck::unreadableBody(const HttpResponse &response)
{
    // Error statuses are left out: their bodies are not judged here.
    return response.isSuccessStatus() && !response.data.isObject();
}

std::optional<QString> PageCheck::listProblem(const HttpResponse &response, const RowShape &shape)
{
    // An empty body and one that is not a JSON object get different words.
    if (!response.data.isObject())
        return response.body.trimmed().isEmpty() ? QStringLiteral("réponse vide")
                                                 : QStringLiteral("réponse qui n'est pas du JSON");
    return listProblem(ApiEnvelope::fromResponse(response), shape);
}

std::optional<QString> PageCheck::listProblem(const ApiEnvelope &envelope, const RowShape &shape)
{
    if (!envelope.isObject())
        return QStringLiteral("réponse qui n'est pas du JSON");
    return shape.problemOfRows(envelope.data());
}

QVariantMap PageCheck::failure(const QString &what, const QString &problem, int status)
{
    return {{QStringLiteral("success"), false},
            {QStringLiteral("message"), unreadable(what)},
            {QStringLiteral("error"), problem},
            {QStringLiteral("status_code"), status}};
}

} // namespace app
