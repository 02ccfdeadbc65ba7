#pragma once

#include "app/utils/json_reader.h"

namespace app::json {

// "id", "nom", "prenom" and "matricule" of a student reference embedded in a
// payment record. Throws FormatError when one of the three texts is neither
// text nor null.
template<typename Ref>
void readEleveRef(Ref &ref, const QVariantMap &map)
{
    ref.id = integer(at(map, QStringLiteral("id")));
    ref.nom = plainText(at(map, QStringLiteral("nom")), "nom");
    ref.prenom = plainText(at(map, QStringLiteral("prenom")), "prenom");
    ref.matricule = plainText(at(map, QStringLiteral("matricule")), "matricule");
}

template<typename Ref>
QVariantMap eleveRefMap(const Ref &ref)
{
    return {{QStringLiteral("id"), orNull(ref.id)},
            {QStringLiteral("nom"), orNull(ref.nom)},
            {QStringLiteral("prenom"), orNull(ref.prenom)},
            {QStringLiteral("matricule"), orNull(ref.matricule)}};
}

// The text trimmed; none when absent or blank.
inline std::optional<QString> trimmedOrNone(const std::optional<QString> &t)
{
    if (!t)
        return std::nullopt;
    const QString v = t->trimmed();
    if (v.isEmpty())
        return std::nullopt;
    return v;
}

} // namespace app::json
