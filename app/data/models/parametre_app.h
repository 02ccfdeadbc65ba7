#pragma once

#include "app/data/models/parametre_app_changes.h"

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

// The settings of one establishment ("/config-app"): identity, contacts,
// images, hours, colours, bonus kinds, locality, two-factor policy,
// numbering, receipt header, identity-card texts, enrolment discounts,
// average rule and assistant options. Every field may be absent; the local
// settings cache keeps the map form as JSON text.
struct ParametreApp : ParametreAppChanges
{
    std::optional<QString> site;
    std::optional<QString> heureTravail;
    std::optional<QString> code;
    std::optional<QString> prefex;
    std::optional<QString> devis;
    std::optional<QString> symbole;
    std::optional<QString> description;
    std::optional<PreciseDateTime> createdAt;
    std::optional<QString> uuid;
    std::optional<QString> fondateurNom;
    std::optional<QString> enteteRecuTitre;
    std::optional<QString> enteteRecuSousTitre;
    std::optional<QString> enteteRecuLigne3;
    std::optional<QVariantMap> enteteRecuStyle; // read by EnteteRecuStyle
    std::optional<QString> enteteRecuBanner;
    std::optional<QString> enteteRecuBannerUrl;
    std::optional<QString> enteteRecuImgGauche;
    std::optional<QString> enteteRecuImgGaucheUrl;
    std::optional<QString> enteteRecuImgDroite;
    std::optional<QString> enteteRecuImgDroiteUrl;
    std::optional<QString> enteteCarteLabel;
    std::optional<bool> enteteCarteShowIreDce;
    std::optional<QString> cartePiedPage;

    // Never fails on a wrongly typed value: the field stays absent (2 for
    // remiseFamilleNbEnfants).
    static ParametreApp fromMap(const QVariantMap &map);
    static ParametreApp fromJson(const QJsonObject &json);
    // The "always" keys are written also when absent (null); the others only
    // when set; "remise_famille_nb_enfants" is 2 when absent.
    QVariantMap toMap() const;
    QJsonObject toJson() const;

    // What copyWith may replace; the other fields always come from the
    // record copied.
    using Changes = ParametreAppChanges;
    // A change given replaces the field; an absent one keeps it.
    ParametreApp copyWith(const Changes &changes) const;
};

} // namespace app
