#pragma once

#include "app/utils/precise_date_time.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace app {

// Optional changes of Eleve::copyWith: a field given replaces the old one.
struct EleveChanges
{
    std::optional<QString> matricule{};
    std::optional<QString> nom{};
    std::optional<QString> prenom{};
    std::optional<QString> telephone{};
    std::optional<QString> telephone2{};
    std::optional<QString> email{};
    std::optional<QString> genre{};
    std::optional<QString> pere{};
    std::optional<QString> mere{};
    std::optional<QString> photo{};
    std::optional<QString> adresse{};
    std::optional<QString> dateNaissance{};
    std::optional<QString> lieuNaissance{};
    std::optional<QStringList> missingFields{};
    std::optional<bool> dossierComplet{};
};

// One student as the back end's student resource returns it and the local
// student cache keeps it (in the form toJson writes).
struct Eleve
{
    std::optional<QString> id;
    std::optional<QString> uuid;
    std::optional<QString> matricule;
    std::optional<QString> nom;
    std::optional<QString> prenom;
    std::optional<QString> telephone;
    std::optional<QString> telephone2;
    std::optional<QString> email;
    std::optional<QString> genre;
    std::optional<QString> pere;
    std::optional<QString> mere;
    std::optional<QString> photo;
    std::optional<QString> adresse;
    std::optional<QString> dateNaissance; // as sent, not parsed
    std::optional<QString> lieuNaissance;
    std::optional<qint64> utilisateurId; // the parent account
    std::optional<qint64> instanceId;
    bool isDelete = false;
    bool isTransfert = false;
    std::optional<bool> isInscrit;
    std::optional<PreciseDateTime> createdAt;
    std::optional<PreciseDateTime> updatedAt;
    QStringList missingFields;
    std::optional<bool> dossierComplet;
    std::optional<QVariantMap> utilisateur;
    std::optional<QVariantList> inscription;  // enrolment entries (singular key)
    std::optional<QVariantList> inscriptions; // enrolment entries (plural key)

    // Never fails.
    static Eleve fromMap(const QVariantMap &map);
    static Eleve fromJson(const QJsonObject &json);
    QVariantMap toMap() const;
    QJsonObject toJson() const;

    using Changes = EleveChanges;
    Eleve copyWith(const Changes &changes) const;

    QString fullName() const;
    QString displayName() const; // "Élève sans nom" without names or matricule
    std::optional<QString> currentClasse() const;
    std::optional<QString> currentGroupe() const;
    std::optional<qint64> primaryInscriptionId() const;
    bool hasPhotoForCarte() const;
    bool canGenerateCarte() const;
    bool isGarderieOrMaternelleCarte() const;
    bool hasIncompleteDossier() const;
    std::optional<QString> parentPhone() const;
    std::optional<QString> parentName() const;
    std::optional<QString> parentFirstName() const;
};

} // namespace app
