/*
 * Plain record that carries the user's name, contact details, role label and establishment name
 * beside the two ids, so a listing can be shown from one row.
 */
#pragma once

#include "app/utils/precise_date_time.h"

#include <QString>

#include <optional>

namespace app {

// A user of an establishment as the establishment screens list it.
struct UtilisateurInstance
{
    std::optional<qint64> id;
    std::optional<QString> uuid;
    qint64 utilisateurId = 0;
    qint64 instanceId = 0;
    bool isActive = false;
    std::optional<QString> utilisateurNom;
    std::optional<QString> utilisateurPrenom;
    std::optional<QString> utilisateurEmail;
    std::optional<QString> utilisateurTelephone;
    std::optional<QString> roleLabel;
    std::optional<QString> instanceName;
    std::optional<PreciseDateTime> createdAt;
    std::optional<PreciseDateTime> updatedAt;
    // Filled on reads; a write derives the stored status from its synced argument instead.
    QString syncStatus = QStringLiteral("pending");
};

} // namespace app
