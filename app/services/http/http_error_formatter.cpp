/*
 * Turns a failed request into one text for the user. format tries the cases in a fixed order:
 * network failure, the back end's own message, a status of 500 or more, then a general text. The
 * fixed texts go through a translation lookup, with frenchText as the fallback.
 */
#include "app/services/http/http_error_formatter.h"

#include "app/services/http/http_error.h"

#include "app/translations/app_translations.h"

#include <QDebug>
#include <QJsonObject>

namespace app {

QString HttpErrorFormatter::frenchText(const QString &key)
{
    if (key == QLatin1String("error_network_timeout"))
        return QStringLiteral("Le serveur met trop de temps à répondre. Vérifiez votre connexion Internet, puis réessayez.");
    if (key == QLatin1String("error_network_unreachable"))
        return QStringLiteral("Impossible de se connecter au serveur. Vérifiez votre connexion Internet, puis réessayez.");
    if (key == QLatin1String("error_server"))
        return QStringLiteral("Erreur serveur");
    if (key == QLatin1String("error_connection_generic"))
        return QStringLiteral("Une erreur est survenue lors de la connexion. Veuillez réessayer.");
    return key;
}

QString HttpErrorFormatter::format(const HttpError &error, const QString &baseUrl, const Translator &translate)
{
    const auto tr = [&translate](const char *key) {
        const QString k = QString::fromLatin1(key);
        // A translator given by the caller has the last word: its result is not checked against
        // the French texts.
        if (translate)
            return translate(k);
        // Without loaded tables the lookup gives the key back.
        const QString text = AppTranslations::tr(k);
        return text == k ? frenchText(k) : text;
    };
    if (isNetworkError(error)) {
        qDebug().noquote() << "⚠️ JWT API: échec réseau" << error.kindName() << baseUrl << error.message
                           << error.underlying;
        return error.isTimeout() ? tr("error_network_timeout") : tr("error_network_unreachable");
    }
    if (error.response && error.response->isObject()) {
        const QJsonValue message = error.response->object().value(QStringLiteral("message"));
        // A message from the back end wins over the status, so a 500 with a message shows that
        // message. A number such as 42 becomes "42"; an object or array has no text form and gives
        // an empty string.
        if (!message.isNull() && !message.isUndefined())
            return message.isString() ? message.toString() : message.toVariant().toString();
    }
    if (error.status() >= 500)
        return tr("error_server");
    return tr("error_connection_generic");
}

} // namespace app
