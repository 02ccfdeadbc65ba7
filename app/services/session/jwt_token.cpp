/*
 * Reads the expiry time out of a token's middle part and decides whether the token still counts as
 * usable. The reading stops at the first step that fails, hands the reason to the optional failure
 * pointer and returns nothing, which the expiry check turns into "expired".
 */
#include "app/services/session/jwt_token.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <cmath>

namespace app {

std::optional<qint64> JwtToken::expiry(const QString &token, QString *failure)
{
    const auto fail = [failure](const QString &why) -> std::optional<qint64> {
        if (failure)
            *failure = why;
        return std::nullopt;
    };
    const QStringList parts = token.split(QLatin1Char('.'));
    if (parts.size() != 3)
        return fail(QStringLiteral("jeton sans trois parties"));
    QByteArray payload = parts.at(1).toLatin1();
    // Pads the text to a multiple of four characters before decoding: 10 characters leave a
    // remainder of 2 and get "==".
    switch (payload.size() % 4) {
    case 1: payload += "==="; break;
    case 2: payload += "=="; break;
    case 3: payload += "="; break;
    default: break;
    }
    const auto decoded =
        QByteArray::fromBase64Encoding(payload, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return fail(QStringLiteral("charge utile base64url invalide"));
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(*decoded, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return fail(QStringLiteral("charge utile JSON invalide"));
    const QJsonValue exp = doc.object().value(QStringLiteral("exp"));
    if (exp.isUndefined() || exp.isNull())
        return fail(QStringLiteral("pas de champ exp"));
    // A number with no fractional part passes, so 1700000000.0 is accepted and 1.5 is not.
    const double value = exp.toDouble(std::nan(""));
    if (!exp.isDouble() || std::floor(value) != value)
        return fail(QStringLiteral("champ exp non entier"));
    return qint64(value);
}

bool JwtToken::isExpired(const QString &token, const QDateTime &now, QString *failure)
{
    const auto exp = expiry(token, failure);
    if (!exp)
        return true;
    // With exp at 1000 the limit is 700: second 700 still passes, anything later is expired.
    const QDateTime limit = QDateTime::fromSecsSinceEpoch(*exp - kExpiryMarginSeconds);
    return now > limit;
}

} // namespace app
