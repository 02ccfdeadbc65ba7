/*
 * Converts a class with its lists of groups and subjects from and to maps and JSON. Both lists
 * pass through one strict template, so a single bad element rejects the whole form data, while a
 * class that is not an object is just left empty.
 */
#include "app/data/models/note_form_data_model.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

namespace {
// Throws at the first element that is not an object, so a list is never returned with entries
// silently missing. When list() gives none the result is an empty list; the key serves only the
// error message.
template<typename T>
QList<T> strictObjects(const QVariant &v, const char *key)
{
    QList<T> out;
    const auto l = list(v);
    if (!l)
        return out;
    for (const QVariant &item : *l) {
        const auto m = object(item);
        if (!m)
            throw FormatError(QStringLiteral("\"%1\" doit contenir des objets").arg(QString::fromUtf8(key)));
        out << T::fromMap(*m);
    }
    return out;
}
} // namespace

NoteFormDataModel NoteFormDataModel::fromMap(const QVariantMap &map)
{
    NoteFormDataModel d;
    if (const auto c = object(at(map, QStringLiteral("classe"))))
        d.classe = ClasseInfo::fromMap(*c);
    d.groupes = strictObjects<GroupeInfo>(at(map, QStringLiteral("groupes")), "groupes");
    d.matieres = strictObjects<MatiereInfo>(at(map, QStringLiteral("matieres")), "matieres");
    return d;
}

NoteFormDataModel NoteFormDataModel::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

// Lists without elements are written as empty lists and a missing class as an invalid QVariant, so
// the three keys are present in each result.
QVariantMap NoteFormDataModel::toMap() const
{
    QVariantList g;
    for (const GroupeInfo &x : groupes)
        g << x.toMap();
    QVariantList m;
    for (const MatiereInfo &x : matieres)
        m << x.toMap();
    return {{QStringLiteral("classe"), classe ? QVariant(classe->toMap()) : QVariant()},
            {QStringLiteral("groupes"), g},
            {QStringLiteral("matieres"), m}};
}

QJsonObject NoteFormDataModel::toJson() const
{
    return toJsonObject(toMap());
}

} // namespace app
