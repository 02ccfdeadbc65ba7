/*
 * Maps school classes to and from variant maps and JSON through one shared field table. Reading,
 * writing and the row shape all use that table, so a field added there reaches all three at once.
 */
#include "app/data/models/classe.h"

#include "app/data/record_fields.h"
#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

namespace {

// The table is built on the first call and kept for the life of the program; later calls return
// the same object. The member pointers tie each key to its field. The instance id is held as text
// in Classe but declared as sent as an integer, while nom is the only field marked required.
const RecordFields<Classe> &classeFields()
{
    static const RecordFields<Classe> fields = RecordFields<Classe>()
                                                   .field("id", &Classe::id)
                                                   .field("nom", &Classe::nom, {.required = true})
                                                   .field("cycle", &Classe::cycle)
                                                   .field("uuid", &Classe::uuid)
                                                   .field("instance_id", &Classe::instanceId,
                                                          {.sentAs = RowShape::Kind::Integer})
                                                   .field("created_at", &Classe::createdAt)
                                                   .field("updated_at", &Classe::updatedAt);
    return fields;
}

} // namespace

Classe Classe::fromMap(const QVariantMap &map)
{
    return classeFields().fromMap(map);
}

Classe Classe::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

RowShape Classe::shape()
{
    return classeFields().shape();
}

QVariantMap Classe::toMap() const
{
    return classeFields().toMap(*this);
}

QJsonObject Classe::toJson() const
{
    return toJsonObject(toMap());
}

} // namespace app
