#pragma once

#include "app/data/models/salaire_personnel_banque_info.h"
#include "app/data/models/salaire_personnel_prime_line.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

// The salary sheet of a staff member. The back end computes the figures;
// they are kept as the texts it sent (1500000, 1500000.00...).
struct SalairePersonnelFiche
{
    std::optional<QString> id;
    std::optional<QString> typeSalaire; // "Mensuel" or "Horaire"
    std::optional<QString> salaireBase;
    std::optional<QString> salaireNet;
    std::optional<QString> total; // gross pay
    std::optional<QString> prime; // total of the bonuses
    QList<SalairePersonnelPrimeLine> primes;
    std::optional<QString> primeLogement;
    std::optional<QString> primeTransport;
    std::optional<QString> primeFonction;
    std::optional<QString> primeCherteVie;
    std::optional<QString> primeResponsabilite;
    std::optional<QString> primeAnciennete;
    std::optional<QString> cnss;
    bool isCnss = false;
    std::optional<QString> rts;
    std::optional<QString> deduction;
    std::optional<QString> rib;
    std::optional<QString> banqueId;
    std::optional<SalairePersonnelBanqueInfo> banque;

    static SalairePersonnelFiche fromMap(const QVariantMap &map);
    static SalairePersonnelFiche fromJson(const QJsonObject &json);
};

} // namespace app
