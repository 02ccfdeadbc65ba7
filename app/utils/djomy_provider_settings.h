#pragma once

#include <QString>

namespace app {

// The payment provider's addresses of this build (CMake settings
// TAVELO_DJOMY_DOMAIN, TAVELO_DJOMY_SANDBOX_URL, TAVELO_DJOMY_RETURN_HOST):
// its public domain, the sandbox API every provider account is pointed at,
// and the product's web host whose return and cancel pages the hosted
// payment page sends the payer back to. Only this file's source sees them.
class DjomyProviderSettings {
public:
    // "djomy.africa": an account URL holding it designates the provider.
    static QString domain();
    // The sandbox API base URL (HTTPS).
    static QString sandboxBaseUrl();
    // The first label of the sandbox host ("sandbox-api"): tells the sandbox
    // from the provider's other hosts.
    static QString sandboxLabel();
    // The developer documentation address (HTTPS).
    static QString documentationUrl();
    // The return and cancel pages on the product's web host.
    static QString returnUrl();
    static QString cancelUrl();
    // The payer numbers the provider's sandbox accepts for "SOUTRA_MONEY"
    // and "PAYCARD" (TAVELO_DJOMY_SANDBOX_SOUTRA_PAYER,
    // TAVELO_DJOMY_SANDBOX_PAYCARD_PAYER); empty unless set.
    static QString sandboxSoutraPayer();
    static QString sandboxPaycardPayer();
    // The sample public webhook address through a tunnel, shown when the
    // back end gives none.
    static QString tunnelWebhookTemplate();
};

} // namespace app
