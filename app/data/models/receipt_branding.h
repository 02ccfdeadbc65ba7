#pragma once

#include "app/data/models/entete_recu_style.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace app {

// Everything one receipt print carries of the establishment: its name and
// motto, the three older header texts, the designed header style, and the
// encoded image files (logo, banner, side images, signature, stamp) with
// the signatory's name and post. An absent value is printed without.
struct ReceiptBranding
{
    QString ecoleNom = QStringLiteral("École");
    std::optional<QString> ecoleDevise;
    QString enteteTitre = QStringLiteral("République de Guinée");
    QString enteteSousTitre = QStringLiteral("Ministère de l'enseignement pré-universitaire et de l'Alphabétisation");
    QString enteteLigne3;
    EnteteRecuStyle enteteStyle;
    std::optional<qint64> instanceId;
    std::optional<QByteArray> logoBytes;
    std::optional<QByteArray> bannerBytes;
    std::optional<QByteArray> imgGaucheBytes;
    std::optional<QByteArray> imgDroiteBytes;
    std::optional<QByteArray> signatureBytes;
    std::optional<QByteArray> cachetBytes;
    std::optional<QString> nomSignataire;
    std::optional<QString> posteSignataire;

    bool operator==(const ReceiptBranding &) const = default;
};

} // namespace app
