/*
 * Turns build-time macros into addresses and payer numbers, normalising slashes, case or blanks so
 * that callers need not care how a setting was typed.
 */
#include "app/utils/djomy_provider_settings.h"

#include <QUrl>

namespace app {

namespace {

QString withoutTrailingSlash(QString address)
{
    // A loop, so that "host//" also becomes "host".
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    return address;
}

} // namespace

QString DjomyProviderSettings::domain()
{
    return QStringLiteral(TAVELO_DJOMY_DOMAIN).toLower();
}

QString DjomyProviderSettings::sandboxBaseUrl()
{
    return withoutTrailingSlash(QStringLiteral(TAVELO_DJOMY_SANDBOX_URL));
}

QString DjomyProviderSettings::sandboxLabel()
{
    // QUrl finds no host in an address without a scheme, and the label is then empty too. For the
    // host "a.b.c" the label is "a".
    const QString host = QUrl(sandboxBaseUrl()).host().toLower();
    return host.section(QLatin1Char('.'), 0, 0);
}

QString DjomyProviderSettings::documentationUrl()
{
    // The domain setting must be a bare host name, since the scheme and subdomain are put in front
    // of it.
    return QStringLiteral("https://developers.") + domain();
}

QString DjomyProviderSettings::returnUrl()
{
    return withoutTrailingSlash(QStringLiteral(TAVELO_DJOMY_RETURN_HOST)) + QStringLiteral("/djomy/return");
}

QString DjomyProviderSettings::cancelUrl()
{
    return withoutTrailingSlash(QStringLiteral(TAVELO_DJOMY_RETURN_HOST)) + QStringLiteral("/djomy/cancel");
}

QString DjomyProviderSettings::sandboxSoutraPayer()
{
    return QStringLiteral(TAVELO_DJOMY_SANDBOX_SOUTRA_PAYER).trimmed();
}

QString DjomyProviderSettings::sandboxPaycardPayer()
{
    return QStringLiteral(TAVELO_DJOMY_SANDBOX_PAYCARD_PAYER).trimmed();
}

QString DjomyProviderSettings::tunnelWebhookTemplate()
{
    // The part in capitals is a placeholder for the user's own subdomain.
    return QStringLiteral("https://VOTRE-SOUS-DOMAINE.ngrok-free.app/api/djomy/webhook");
}

} // namespace app
