/*
 * Turns a school's branding into a header that is ready to draw. Texts are normalised and given
 * their fallbacks, image bytes are decoded, and the kind of header is settled last. Whether the
 * style applies to the document decides both which titles are used and which kind is chosen, so
 * the two stay consistent.
 */
#include "app/documents/receipts/receipt_header.h"

#include "app/documents/receipts/inscription_receipt_service.h"
#include "app/data/models/receipt_branding.h"

namespace app {

namespace {

QImage decodeReceiptHeaderImage(const std::optional<QByteArray> &bytes)
{
    // Absent and empty bytes both give a null image, as do bytes that Qt cannot decode, so a
    // caller needs just one isNull test.
    if (!bytes || bytes->isEmpty())
        return {};
    return QImage::fromData(*bytes);
}

bool hasReceiptHeaderBytes(const std::optional<QByteArray> &bytes)
{
    return bytes && !bytes->isEmpty();
}

} // namespace

QString ReceiptHeader::defaultTitre()
{
    return QStringLiteral("République de Guinée");
}

QString ReceiptHeader::defaultSousTitre()
{
    return QStringLiteral("Ministère de l'enseignement pré-universitaire et de l'Alphabétisation");
}

QString ReceiptHeader::resolveEnteteTitre(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? defaultTitre() : trimmed;
}

QString ReceiptHeader::resolveEnteteSousTitre(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? defaultSousTitre() : trimmed;
}

ReceiptHeader ReceiptHeader::fromBranding(const ReceiptBranding &branding)
{
    ReceiptHeader header;
    header.style = branding.enteteStyle;
    const QString ecole = InscriptionReceiptService::normalizeText(branding.ecoleNom);
    header.ecole = ecole.isEmpty() ? QStringLiteral("Ecole") : ecole;
    header.devise = InscriptionReceiptService::normalizeText(branding.ecoleDevise).trimmed();
    // Evaluated once for the titles here and the kind below. When the style does not apply, the
    // custom titles are ignored and the third line stays empty.
    const bool applies = branding.enteteStyle.appliesToDocument();
    if (applies) {
        header.titre = InscriptionReceiptService::normalizeText(resolveEnteteTitre(branding.enteteTitre));
        header.sousTitre = InscriptionReceiptService::normalizeText(resolveEnteteSousTitre(branding.enteteSousTitre));
        header.ligne3 = InscriptionReceiptService::normalizeText(branding.enteteLigne3.trimmed());
    } else {
        header.titre = defaultTitre();
        header.sousTitre = InscriptionReceiptService::normalizeText(defaultSousTitre());
    }
    header.hasLogo = hasReceiptHeaderBytes(branding.logoBytes);
    header.logo = decodeReceiptHeaderImage(branding.logoBytes);
    header.banner = decodeReceiptHeaderImage(branding.bannerBytes);
    header.imageGauche = decodeReceiptHeaderImage(branding.imgGaucheBytes);
    header.imageDroite = decodeReceiptHeaderImage(branding.imgDroiteBytes);
    // The order matters: a style that does not apply gives the default header even in image mode.
    // Image mode without banner bytes falls through to the composed header, so the receipt still
    // gets its text lines.
    if (!applies)
        header.kind = Kind::Default;
    else if (branding.enteteStyle.mode == QLatin1String("image") && hasReceiptHeaderBytes(branding.bannerBytes))
        header.kind = Kind::Image;
    else
        header.kind = Kind::Composed;
    return header;
}

} // namespace app
