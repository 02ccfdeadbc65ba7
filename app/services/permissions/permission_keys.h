#pragma once

#include <QString>

namespace app {

// Permission keys: a verb, an underscore and a resource ("afficher_classe").
namespace permission {

inline constexpr const char *kView = "afficher_";
inline constexpr const char *kCreate = "créer_";
inline constexpr const char *kEdit = "modifier_";
inline constexpr const char *kDelete = "supprimer_";

// The single keys that name no resource.
inline constexpr const char *kActivateUtilisateur = "activate_utilisateur";
inline constexpr const char *kValiderAvanceSalaire = "valider_avance_salaire";
inline constexpr const char *kImprimerRecu = "imprimer_recu";
inline constexpr const char *kAssigner = "assigner";

// "afficher_" + "classe".
inline QString key(const char *verb, const QString &resource)
{
    return QString::fromUtf8(verb) + resource;
}

} // namespace permission

} // namespace app
