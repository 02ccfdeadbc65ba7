#pragma once

#include "app/data/models/entete_recu_style.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace app {

// The school's receipt branding, the same for every receipt it prints:
// header texts and style, images (raw bytes as stored) and the signer.
struct ReceiptBranding {
    std::optional<QByteArray> bannerBytes;
    std::optional<QByteArray> cachetBytes;
    std::optional<QString> ecoleDevise;
    QString ecoleNom;
    QString enteteLigne3;
    QString enteteSousTitre;
    EnteteRecuStyle enteteStyle;
    QString enteteTitre;
    std::optional<QByteArray> imgDroiteBytes;
    std::optional<QByteArray> imgGaucheBytes;
    std::optional<qint64> instanceId;
    std::optional<QByteArray> logoBytes;
    std::optional<QString> nomSignataire;
    std::optional<QString> posteSignataire;
    std::optional<QByteArray> signatureBytes;
};

} // namespace app
