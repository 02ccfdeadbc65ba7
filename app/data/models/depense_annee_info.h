#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app::depense {

// The school year of a expense.
struct AnneeInfo
{
    std::optional<qint64> id;
    std::optional<QString> nom;

    // Throws json::FormatError when "nom" is not text.
    static AnneeInfo fromMap(const QVariantMap &map);
    static AnneeInfo fromJson(const QJsonObject &json);
    QVariantMap toMap() const;
    QJsonObject toJson() const;

    bool operator==(const AnneeInfo &) const = default;
};

} // namespace app::depense
