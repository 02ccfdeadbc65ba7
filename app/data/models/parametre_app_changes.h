/*
 * Declares the settings that serve both as the base part of a ParametreApp and as a set of
 * replacements for it. Sharing one struct lets copyWith reach source and target through the same
 * member pointer. Absence has two meanings: no value in a record, no change in a set of
 * replacements. A new member also needs a row in the tables of parametre_app.cpp and a place in
 * copyWith's lists.
 */
#pragma once

#include "app/utils/precise_date_time.h"

#include <QString>

#include <optional>

namespace app {

// The establishment settings that ParametreApp::copyWith may replace: the
// record's own fields of those names and, as ParametreApp::Changes, the
// replacements (an absent one keeps the field).
struct ParametreAppChanges
{
    // Also supplies instanceId when a map has no "instance_id".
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
    // Three states: true, false and absent, the last being written as null by toMap.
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
    // The only date that can be replaced; createdAt belongs to ParametreApp and comes from the
    // record copied.
    std::optional<PreciseDateTime> updatedAt;
    std::optional<QString> nom;
    std::optional<QString> sigle;
    std::optional<QString> devise;
    std::optional<QString> ire;
    std::optional<QString> dce;
    std::optional<QString> telephone2;
    std::optional<QString> telephone3;
    // Independent of regionNom: replacing one leaves the other as it was, so a change of region
    // has to give both. The same holds for the prefecture and the commune.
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
    std::optional<QString> remiseAnnuelle; // percentages as text
    std::optional<QString> remiseFamille;
    std::optional<QString> remiseSimple;
    // Separate from the discount's text, so switching a discount off through copyWith keeps its
    // figure.
    std::optional<bool> remiseAnnuelleActive;
    std::optional<bool> remiseFamilleActive;
    std::optional<bool> remiseSimpleActive;
    std::optional<qint64> remiseFamilleNbEnfants; // read as at least 2
    std::optional<QString> regleCalculMoyenne; // "total_classe" or "matieres_composees"
    std::optional<bool> aiEnabled;
    std::optional<QString> aiProvider;
    std::optional<QString> aiModel;};

} // namespace app
