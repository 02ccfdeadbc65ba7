#pragma once

#include "app/utils/precise_date_time.h"

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

// One published build of the application for one operating system.
struct AppVersionModel
{
    std::optional<QString> id;
    QString typeSysteme; // "windows", "macos", "android", "ios"
    QString derniereVersion;
    std::optional<QString> precedentVersion;
    QString statut = QStringLiteral("non_publie"); // or "publie"
    std::optional<QString> fichier;
    std::optional<QString> lienStore;
    std::optional<QString> notes;
    std::optional<PreciseDateTime> createdAt;
    std::optional<PreciseDateTime> updatedAt;

    bool isPublie() const { return statut == QLatin1String("publie"); }
    bool isDesktop() const
    {
        return typeSysteme == QLatin1String("windows") || typeSysteme == QLatin1String("macos");
    }

    static AppVersionModel fromMap(const QVariantMap &map);
    static AppVersionModel fromJson(const QJsonObject &json);
    QVariantMap toMap() const; // no dates
    QJsonObject toJson() const;
};

} // namespace app
