#pragma once

#include "app/utils/precise_date_time.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace app {

// A division of the school year of one cycle (or one class) into sessions,
// with the ordered session codes that marks and report cards refer to.
class Section
{
public:
    std::optional<QString> id;
    QString nom;
    std::optional<QString> cycle;
    std::optional<QString> code; // session kind, e.g. "trimetre"
    std::optional<qint64> nombreSessions;
    std::optional<QString> classeId;
    std::optional<QString> uuid;
    std::optional<QString> instanceId;
    std::optional<QString> classeNom;
    PreciseDateTime createdAt;
    PreciseDateTime updatedAt;

    // Without codes, they are generated from `code` and `nombreSessions`.
    Section(std::optional<QString> id, QString nom, std::optional<QString> cycle, std::optional<QString> code,
            std::optional<qint64> nombreSessions, std::optional<QStringList> codesSessions,
            std::optional<QString> classeId, std::optional<QString> uuid, std::optional<QString> instanceId,
            std::optional<QString> classeNom = std::nullopt,
            std::optional<PreciseDateTime> createdAt = std::nullopt,
            std::optional<PreciseDateTime> updatedAt = std::nullopt);

    // The session codes, fixed at construction.
    const QStringList &codesSessions() const { return m_codesSessions; }

    // Never fails.
    static Section fromMap(const QVariantMap &map);
    static Section fromJson(const QJsonObject &json);
    // "classe_id" and "instance_id" written as integers (null when not
    // numeric); the class name is not written.
    QVariantMap toMap() const;
    QJsonObject toJson() const;

private:
    QStringList m_codesSessions;
};

} // namespace app
