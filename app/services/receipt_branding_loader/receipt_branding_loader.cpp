/*
 * Gathers what a receipt shows of the school: texts, images and signatory. load() reads the app
 * settings first, then the latest signatory, whose images take precedence over those of the
 * settings. Both stages pass their images through loadMedia, which turns a blank source, an empty
 * result or a standard exception into "no image". A stage that fails this way is logged and
 * skipped, so the caller still gets a branding, possibly with nothing but its initial values.
 */
#include "app/services/receipt_branding_loader/receipt_branding_loader.h"

#include "app/data/models/parametre_app.h"
#include "app/data/models/signature_cachet.h"
#include "app/services/config_app/parametre_app_api_service.h"
#include "app/services/signature_cachet/signature_cachet_api_service.h"

#include <QDebug>

#include <exception>

namespace app {

namespace {

QString brandingTrimmed(const std::optional<QString> &text)
{
    // A missing text and one made only of blanks both come out empty, so callers need a single
    // isEmpty() test.
    return text.value_or(QString()).trimmed();
}

std::optional<QString> brandingNonEmpty(const std::optional<QString> &text)
{
    const QString t = brandingTrimmed(text);
    if (t.isEmpty())
        return std::nullopt;
    return t;
}

} // namespace

QCoro::Task<std::optional<QByteArray>> ReceiptBrandingLoader::loadMedia(ParametreAppApiService &service,
                                                                        std::optional<QString> url,
                                                                        std::optional<QString> stored)
{
    // The URL wins unless it is missing or blank: a url of "  " with a stored value of " logo.png
    // " loads "logo.png".
    const QString chosen = brandingTrimmed(url).isEmpty() ? brandingTrimmed(stored) : brandingTrimmed(url);
    if (chosen.isEmpty())
        co_return std::nullopt;
    try {
        std::optional<QByteArray> bytes = co_await service.loadImage(chosen);
        // Empty bytes count as no image, so a caller testing the optional never replaces a good
        // image with an empty one.
        if (!bytes || bytes->isEmpty())
            co_return std::nullopt;
        co_return bytes;
    } catch (const std::exception &e) {
        qDebug().noquote() << "ReceiptBranding: image indisponible -" << e.what();
        co_return std::nullopt;
    }
}

QCoro::Task<ReceiptBranding> ReceiptBrandingLoader::load()
{
    ReceiptBranding branding;
    ParametreAppApiService &settings = ParametreAppApiService::ensureRegistered();

    // Stays empty when the read throws, reports no success or brings no data; the whole settings
    // block is then skipped.
    std::optional<ParametreApp> config;
    try {
        const ParametreAppApiService::ConfigResult result = co_await settings.getConfigApp();
        if (result.success && result.data)
            config = result.data;
    } catch (const std::exception &e) {
        qDebug().noquote() << "ReceiptBranding: configuration indisponible -" << e.what();
    }

    if (config) {
        const ParametreApp &c = *config;
        // A blank name leaves the initial value of the field in place; the two header titles below
        // follow the same rule.
        if (!brandingTrimmed(c.nom).isEmpty())
            branding.ecoleNom = brandingTrimmed(c.nom);
        // A motto of blanks is an empty motto, not none.
        if (c.devise)
            branding.ecoleDevise = c.devise->trimmed();
        if (!brandingTrimmed(c.enteteRecuTitre).isEmpty())
            branding.enteteTitre = brandingTrimmed(c.enteteRecuTitre);
        if (!brandingTrimmed(c.enteteRecuSousTitre).isEmpty())
            branding.enteteSousTitre = brandingTrimmed(c.enteteRecuSousTitre);
        // Unlike the titles, this line is assigned even when blank, so it replaces the initial
        // value with an empty text.
        branding.enteteLigne3 = brandingTrimmed(c.enteteRecuLigne3);
        if (c.enteteRecuStyle)
            branding.enteteStyle = EnteteRecuStyle::fromVariant(QVariant(*c.enteteRecuStyle));
        branding.instanceId = c.instanceId;
        // One after the other, in this order.
        branding.logoBytes = co_await loadMedia(settings, c.logoUrl, c.logo);
        branding.bannerBytes = co_await loadMedia(settings, c.enteteRecuBannerUrl, c.enteteRecuBanner);
        branding.imgGaucheBytes = co_await loadMedia(settings, c.enteteRecuImgGaucheUrl, c.enteteRecuImgGauche);
        branding.imgDroiteBytes = co_await loadMedia(settings, c.enteteRecuImgDroiteUrl, c.enteteRecuImgDroite);
        branding.signatureBytes = co_await loadMedia(settings, c.signatureUrl, c.signature);
        branding.cachetBytes = co_await loadMedia(settings, c.cachetUrl, c.cachet);
    }

    // The signatory as a whole: what it finds replaces the settings' images
    // only once every part of it went through.
    try {
        SignatureCachetApiService &signatures = SignatureCachetApiService::ensureRegistered();
        const std::optional<SignatureCachet> latest = co_await signatures.getLatestForType();
        if (latest) {
            // Both images are awaited into locals before the branding is touched, so an exception
            // up to this point leaves the settings' images as they were.
            const std::optional<QByteArray> signature =
                co_await loadMedia(settings, latest->signatureUrl, latest->signature);
            const std::optional<QByteArray> cachet = co_await loadMedia(settings, latest->cachetUrl, latest->cachet);
            // Each image is replaced separately: with a signature but no stamp found, the
            // signature changes and the settings' stamp stays.
            if (signature)
                branding.signatureBytes = signature;
            if (cachet)
                branding.cachetBytes = cachet;
            // Blank names become none rather than an empty text, and they are set even when
            // neither image was found.
            branding.nomSignataire = brandingNonEmpty(latest->nomCompletSignataire);
            branding.posteSignataire = brandingNonEmpty(latest->posteSignataire);
        }
    } catch (const std::exception &e) {
        qDebug().noquote() << "ReceiptBranding: signataire indisponible -" << e.what();
    }
    co_return branding;
}

} // namespace app
