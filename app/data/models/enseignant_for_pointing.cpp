/*
 * Builds one teacher row of a roll-call from a decoded JSON object. Control runs from fromJson
 * through a map conversion into fromMap, which insists on an integer id, copies the optional name
 * texts and then reads the nested presence map. Both times found there pass through normalizeTime,
 * so a readable time is stored as HH:mm.
 */
#include "app/data/models/enseignant_for_pointing.h"

#include "app/utils/json_reader.h"

#include <QRegularExpression>

namespace app {

using namespace app::json;

std::optional<QString> EnseignantForPointing::normalizeTime(const std::optional<QString> &value)
{
    if (!value)
        return std::nullopt;
    const QString t = value->trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // Anchored at the start only, so seconds after the minutes are ignored. "7:5" has a single
    // minute digit, does not match and comes back as it is.
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2}):(\\d{2})"));
    const QRegularExpressionMatch m = re.match(t);
    if (!m.hasMatch())
        return t;
    const QChar zero(QLatin1Char('0'));
    return QString::number(m.captured(1).toInt()).rightJustified(2, zero) + QLatin1Char(':')
        + QString::number(m.captured(2).toInt()).rightJustified(2, zero);
}

EnseignantForPointing EnseignantForPointing::fromMap(const QVariantMap &map)
{
    EnseignantForPointing e;
    const QVariant id = at(map, QStringLiteral("id"));
    // An id held as text is also accepted when that text parses as an integer; otherwise no row is
    // built.
    if (isInteger(id)) {
        e.id = id.toLongLong();
    } else if (const auto parsed = parseIntegerText(textForm(id))) {
        e.id = *parsed;
    } else {
        throw FormatError(QStringLiteral("\"id\" manquant ou invalide"));
    }
    e.uuid = text(at(map, QStringLiteral("uuid")));
    e.code = text(at(map, QStringLiteral("code")));
    e.nom = text(at(map, QStringLiteral("nom")));
    e.prenom = text(at(map, QStringLiteral("prenom")));
    e.presence = object(at(map, QStringLiteral("presence")));
    // Without a presence map typePresence keeps "present", and the motive and times stay unset.
    if (e.presence) {
        e.typePresence = textOr(at(*e.presence, QStringLiteral("type_presence")), QStringLiteral("present"));
        e.motif = text(at(*e.presence, QStringLiteral("motif")));
        e.heureArrive = normalizeTime(text(at(*e.presence, QStringLiteral("heure_arrive"))));
        e.heureDepart = normalizeTime(text(at(*e.presence, QStringLiteral("heure_depart"))));
    }
    return e;
}

EnseignantForPointing EnseignantForPointing::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QString EnseignantForPointing::fullName() const
{
    // The outer trim removes the joining space when one of the names is missing.
    return (prenom.value_or(QString()) + QLatin1Char(' ') + nom.value_or(QString())).trimmed();
}

} // namespace app
