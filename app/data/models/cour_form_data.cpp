/*
 * Reads the reference lists of the course form; the conversion goes one way, with no map or JSON
 * output.
 */
#include "app/data/models/cour_form_data.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

namespace {
// A value that is not a list gives an empty result. An element that is not an object becomes an
// empty map instead of being dropped, so two received elements always give two maps in the same
// order.
QList<QVariantMap> objects(const QVariant &v)
{
    QList<QVariantMap> out;
    if (const auto l = list(v)) {
        for (const QVariant &item : *l)
            out << object(item).value_or(QVariantMap());
    }
    return out;
}
} // namespace

CourFormData CourFormData::fromMap(const QVariantMap &map)
{
    CourFormData d;
    d.annee = object(at(map, QStringLiteral("annee")));
    d.classes = objects(at(map, QStringLiteral("classes")));
    d.groupes = objects(at(map, QStringLiteral("groupes")));
    d.matieres = objects(at(map, QStringLiteral("matieres")));
    d.enseignants = objects(at(map, QStringLiteral("enseignants")));
    if (const auto l = list(at(map, QStringLiteral("jours")))) {
        for (const QVariant &item : *l)
            d.jours << textOr(item);
    }
    return d;
}

CourFormData CourFormData::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

} // namespace app
