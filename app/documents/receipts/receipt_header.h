#pragma once

#include "app/data/models/entete_recu_style.h"

#include <QImage>
#include <QString>

namespace app {

struct ReceiptBranding;

// The header block of a receipt copy, resolved from the branding: the
// default header (national title, ministry, school, motto, logo), the
// banner of an image style, or the lines and side images of a composed
// style. Texts are normalised; images decoded.
struct ReceiptHeader {
    enum class Kind { Default, Image, Composed };

    Kind kind = Kind::Default;
    EnteteRecuStyle style;
    QString titre;
    QString sousTitre;
    QString ligne3;
    QString ecole;
    QString devise;
    bool hasLogo = false; // logo bytes given (its box is kept even if they do not decode)
    QImage logo;
    QImage banner;
    QImage imageGauche; // custom left image
    QImage imageDroite; // custom right image

    static QString defaultTitre();
    static QString defaultSousTitre();
    // Blank gives the default title / subtitle.
    static QString resolveEnteteTitre(const QString &text);
    static QString resolveEnteteSousTitre(const QString &text);

    static ReceiptHeader fromBranding(const ReceiptBranding &branding);
};

} // namespace app
