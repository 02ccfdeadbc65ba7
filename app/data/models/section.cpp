/*
 * Builds a section from loosely typed data and writes it back as a map. fromMap() gathers the
 * values, readCodes() looks for usable session codes, and the constructor generates them when it
 * gets none. The constructor also fills in missing dates, so a finished section needs no further
 * setup.
 */
#include "app/data/models/section.h"

#include "app/utils/json_reader.h"
#include "app/utils/section_session_codes.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace app {

using namespace app::json;

// The generated codes depend on the members code and nombreSessions, not on the parameters, since
// code_ has already been moved from. This works because m_codesSessions is declared last in the
// class and is therefore initialised last; keep it there. A given but empty list is kept as it is:
// only none triggers generation.
Section::Section(std::optional<QString> id_, QString nom_, std::optional<QString> cycle_,
                 std::optional<QString> code_, std::optional<qint64> nombreSessions_,
                 std::optional<QStringList> codesSessions_, std::optional<QString> classeId_,
                 std::optional<QString> uuid_, std::optional<QString> instanceId_,
                 std::optional<QString> classeNom_, std::optional<PreciseDateTime> createdAt_,
                 std::optional<PreciseDateTime> updatedAt_)
    : id(std::move(id_)),
      nom(std::move(nom_)),
      cycle(std::move(cycle_)),
      code(std::move(code_)),
      nombreSessions(nombreSessions_),
      classeId(std::move(classeId_)),
      uuid(std::move(uuid_)),
      instanceId(std::move(instanceId_)),
      classeNom(std::move(classeNom_)),
      createdAt(createdAt_.value_or(PreciseDateTime::now())),
      updatedAt(updatedAt_.value_or(PreciseDateTime::now())),
      m_codesSessions(codesSessions_ ? *codesSessions_ : SectionSessionCodes::generate(code, nombreSessions))
{
}

namespace {

// Keeps the order and drops null and blank items: [" T1 ", "", null, "T2"] gives T1, T2. The null
// test is separate so that a null is dropped whatever its text form is.
QStringList trimmedTexts(const QVariantList &items)
{
    QStringList out;
    for (const QVariant &item : items) {
        const QString t = textForm(item).trimmed();
        if (!t.isEmpty() && !isNone(item))
            out << t;
    }
    return out;
}

// Returns none, not an empty list, when nothing usable is found, because the constructor generates
// codes only for none.
std::optional<QStringList> readCodes(const QVariant &v)
{
    if (const auto l = list(v)) {
        const QStringList codes = trimmedTexts(*l);
        if (!codes.isEmpty())
            return codes;
        return std::nullopt;
    }
    // The codes may also come as text that itself holds a JSON array, such as "[\"T1\", \"T2\"]".
    // Text that does not parse, or parses to an object, gives none.
    if (isText(v) && !textForm(v).trimmed().isEmpty()) {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(textForm(v).toUtf8(), &error);
        if (error.error == QJsonParseError::NoError && doc.isArray()) {
            const QStringList codes = trimmedTexts(doc.array().toVariantList());
            if (!codes.isEmpty())
                return codes;
        }
    }
    return std::nullopt;
}

} // namespace

Section Section::fromMap(const QVariantMap &map)
{
    const auto code = text(at(map, QStringLiteral("code")));
    const auto nombre = integer(at(map, QStringLiteral("nombre_sessions")));
    // The top-level key wins; the id inside "classe" is used only when that key gives no text.
    auto classeId = text(at(map, QStringLiteral("classe_id")));
    if (!classeId)
        classeId = text(nested(map, QStringLiteral("classe"), QStringLiteral("id")));
    std::optional<QString> classeNom;
    if (object(at(map, QStringLiteral("classe"))))
        classeNom = text(nested(map, QStringLiteral("classe"), QStringLiteral("nom")));
    return Section(text(at(map, QStringLiteral("id"))), textOr(at(map, QStringLiteral("nom"))),
                   text(at(map, QStringLiteral("cycle"))), code, nombre,
                   readCodes(at(map, QStringLiteral("codes_sessions"))), classeId,
                   text(at(map, QStringLiteral("uuid"))), text(at(map, QStringLiteral("instance_id"))), classeNom,
                   dateOrNow(at(map, QStringLiteral("created_at"))), dateOrNow(at(map, QStringLiteral("updated_at"))));
}

Section Section::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QVariantMap Section::toMap() const
{
    // The class and instance ids are held as text but written as numbers: classeId "12" becomes
    // 12, while the section's own id "12" stays text.
    auto asInteger = [](const std::optional<QString> &t) -> QVariant {
        if (!t)
            return QVariant();
        return orNull(parseIntegerText(*t));
    };
    return {{QStringLiteral("id"), orNull(id)},
            {QStringLiteral("nom"), nom},
            {QStringLiteral("cycle"), orNull(cycle)},
            {QStringLiteral("code"), orNull(code)},
            {QStringLiteral("nombre_sessions"), orNull(nombreSessions)},
            {QStringLiteral("codes_sessions"), m_codesSessions},
            {QStringLiteral("classe_id"), asInteger(classeId)},
            {QStringLiteral("uuid"), orNull(uuid)},
            {QStringLiteral("instance_id"), asInteger(instanceId)},
            {QStringLiteral("created_at"), createdAt.toIso()},
            {QStringLiteral("updated_at"), updatedAt.toIso()}};
}

QJsonObject Section::toJson() const
{
    return toJsonObject(toMap());
}

} // namespace app
