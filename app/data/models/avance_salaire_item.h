#pragma once

#include "app/data/models/avance_salaire_user_ref.h"

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

// One salary advance and the workflow actions its state allows. States:
// "brouillon", "soumis", "validé", "refusé", "en_cours_remboursement",
// "soldé" (compared exactly, accents included).
struct AvanceSalaireItem
{
    qint64 id = 0;
    QString montant = QStringLiteral("0"); // as the back end wrote it
    QString montantRestant = QStringLiteral("0");
    std::optional<QString> pourcentageSalaire;
    std::optional<QString> salaireNetRef;
    std::optional<QString> datePret;
    std::optional<QString> description;
    QString statut = QStringLiteral("brouillon");
    std::optional<QString> motifRefus;
    std::optional<QString> moyenDecaissement;
    std::optional<QString> dateDecaissement;
    AvanceSalaireUserRef utilisateur;

    static AvanceSalaireItem fromMap(const QVariantMap &map);
    static AvanceSalaireItem fromJson(const QJsonObject &json);

    bool isEditable() const; // draft or refused
    bool canSubmit() const; // draft
    bool canValidate() const; // submitted
    bool canDecaisser() const; // approved, to be paid out
    // Being repaid and something remains ("150000.00" and "1 500 000 GNF"
    // remain, "0.00" does not).
    bool canRembourser() const;
};

} // namespace app
