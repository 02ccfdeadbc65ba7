#pragma once

#include "app/services/rest/api_envelope.h"
#include "app/utils/row_shape.h"

#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

struct HttpResponse;

// The check every list answer passes before any of its rows is stored: a
// readable envelope, a list where a list is due, every row of its record's
// shape. A page that fails is refused whole; what it is refused for is a
// back-end error in words, never an empty list and never "offline".
class PageCheck
{
public:
    // "Réponse du serveur illisible pour <what>".
    static QString unreadable(const QString &what);
    // A 2xx answer that is no JSON object: invalid JSON, an HTML page, an
    // empty or truncated body.
    static bool unreadableBody(const HttpResponse &response);
    // What is wrong with an accepted list answer; none when it fits.
    static std::optional<QString> listProblem(const HttpResponse &response, const RowShape &shape);
    static std::optional<QString> listProblem(const ApiEnvelope &envelope, const RowShape &shape);
    // The result map a screen is given for a refused page: a back-end error
    // (status kept, so it reads as refused and not as "kept locally").
    static QVariantMap failure(const QString &what, const QString &problem, int status = 200);
};

} // namespace app
