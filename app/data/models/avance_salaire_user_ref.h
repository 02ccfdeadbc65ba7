#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace app {

// The staff member of a salary advance.
struct AvanceSalaireUserRef
{
    std::optional<qint64> id;
    std::optional<QString> nom;
    std::optional<QString> prenom;
    std::optional<QString> fullName; // as the back end composed it

    static AvanceSalaireUserRef fromMap(const QVariantMap &map);
    // A value that is not an object gives a reference with nothing set.
    static AvanceSalaireUserRef fromVariant(const QVariant &value);
    static AvanceSalaireUserRef fromJson(const QJsonObject &json);

    bool operator==(const AvanceSalaireUserRef &) const = default;
};

} // namespace app
