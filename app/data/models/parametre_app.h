#pragma once

#include "app/utils/precise_date_time.h"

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
struct ParametreApp
{
    std::optional<qint64> id;
    std::optional<QString> logo;
    std::optional<QString> logoUrl;
    std::optional<QString> signature;
    std::optional<QString> signatureUrl;
    std::optional<QString> cachet;
    std::optional<QString> cachetUrl;
    std::optional<QString> site;
    std::optional<QString> heureTravail;
    std::optional<QString> code;
    std::optional<QString> prefex;
    std::optional<QString> telephone;
    std::optional<QString> devis;
    std::optional<QString> symbole;
    std::optional<QString> adresse;
    std::optional<QString> email;
    std::optional<QString> description;
    std::optional<bool> primeLogement;
    std::optional<bool> primeAnciennete;
    std::optional<bool> primeTransport;
    std::optional<bool> primeResponsabilite;
    std::optional<bool> primeCherteVie;
    std::optional<QString> heureDebut;
    std::optional<QString> heureFin;
    std::optional<QString> colorNavbar;
    std::optional<QString> colorTextNavbar;
    std::optional<QString> colorSidebar;
    std::optional<QString> colorTextSidebar;
    std::optional<qint64> instanceId;
    std::optional<PreciseDateTime> createdAt;
    std::optional<PreciseDateTime> updatedAt;
    std::optional<QString> nom;
    std::optional<QString> sigle;
    std::optional<QString> devise;
    std::optional<QString> ire;
    std::optional<QString> dce;
    std::optional<QString> telephone2;
    std::optional<QString> telephone3;
    std::optional<QString> uuid;
    std::optional<QString> fondateurNom;
    std::optional<qint64> regionId;
    std::optional<qint64> prefectureId;
    std::optional<qint64> communeId;
    std::optional<QString> regionNom;
    std::optional<QString> prefectureNom;
    std::optional<QString> communeNom;
    std::optional<double> latitude;
    std::optional<double> longitude;
    std::optional<bool> twoFaEnabled;
    std::optional<bool> twoFaOtpSms;
    std::optional<bool> twoFaOtpEmail;
    std::optional<bool> twoFaBiometricFingerprint;
    std::optional<bool> twoFaBiometricFace;
    std::optional<QString> matriculeMode; // "defaut" or "manuel"
    std::optional<QString> matriculePattern;
    std::optional<QString> recuNumeroPattern;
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
    std::optional<QString> remiseAnnuelle; // percentages as text
    std::optional<QString> remiseFamille;
    std::optional<QString> remiseSimple;
    std::optional<bool> remiseAnnuelleActive;
    std::optional<bool> remiseFamilleActive;
    std::optional<bool> remiseSimpleActive;
    std::optional<qint64> remiseFamilleNbEnfants; // read as at least 2
    std::optional<QString> regleCalculMoyenne; // "total_classe" or "matieres_composees"
    std::optional<bool> aiEnabled;
    std::optional<QString> aiProvider;
    std::optional<QString> aiModel;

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
    struct Changes
    {
        std::optional<qint64> id;
        std::optional<QString> logo;
        std::optional<QString> logoUrl;
        std::optional<QString> signature;
        std::optional<QString> signatureUrl;
        std::optional<QString> cachet;
        std::optional<QString> cachetUrl;
        std::optional<QString> telephone;
        std::optional<QString> adresse;
        std::optional<QString> email;
        std::optional<bool> primeLogement;
        std::optional<bool> primeAnciennete;
        std::optional<bool> primeTransport;
        std::optional<bool> primeResponsabilite;
        std::optional<bool> primeCherteVie;
        std::optional<QString> heureDebut;
        std::optional<QString> heureFin;
        std::optional<QString> colorNavbar;
        std::optional<QString> colorTextNavbar;
        std::optional<QString> colorSidebar;
        std::optional<QString> colorTextSidebar;
        std::optional<qint64> instanceId;
        std::optional<PreciseDateTime> updatedAt;
        std::optional<QString> nom;
        std::optional<QString> sigle;
        std::optional<QString> devise;
        std::optional<QString> ire;
        std::optional<QString> dce;
        std::optional<QString> telephone2;
        std::optional<QString> telephone3;
        std::optional<qint64> regionId;
        std::optional<qint64> prefectureId;
        std::optional<qint64> communeId;
        std::optional<QString> regionNom;
        std::optional<QString> prefectureNom;
        std::optional<QString> communeNom;
        std::optional<double> latitude;
        std::optional<double> longitude;
        std::optional<bool> twoFaEnabled;
        std::optional<bool> twoFaOtpSms;
        std::optional<bool> twoFaOtpEmail;
        std::optional<bool> twoFaBiometricFingerprint;
        std::optional<bool> twoFaBiometricFace;
        std::optional<QString> matriculeMode;
        std::optional<QString> matriculePattern;
        std::optional<QString> recuNumeroPattern;
        std::optional<QString> remiseAnnuelle;
        std::optional<QString> remiseFamille;
        std::optional<QString> remiseSimple;
        std::optional<bool> remiseAnnuelleActive;
        std::optional<bool> remiseFamilleActive;
        std::optional<bool> remiseSimpleActive;
        std::optional<qint64> remiseFamilleNbEnfants;
        std::optional<QString> regleCalculMoyenne;
        std::optional<bool> aiEnabled;
        std::optional<QString> aiProvider;
        std::optional<QString> aiModel;
    };
    // A change given replaces the field; an absent one keeps it.
    ParametreApp copyWith(const Changes &changes) const;
};

} // namespace app
