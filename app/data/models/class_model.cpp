/*
 * Reads and writes the older class record, filling gaps so that a partial map still gives a usable
 * class. Colours and dates go through local helpers that log certain unreadable values and hand
 * back a fallback or nothing. JSON passes through the map form in both directions. toMap writes
 * the camel-case keys, which fromMap accepts beside several snake-case ones.
 */
#include "app/data/models/class_model.h"

#include "app/utils/json_reader.h"

#include <QDateTime>
#include <QDebug>
#include <QUuid>

#include <cmath>

namespace app {

using namespace app::json;

namespace {

// Reads one colour component and wraps it into 0 to 255 instead of clamping: 300 becomes 44, and
// -1 leaves a remainder of -1, which becomes 255. A missing component is 0; a value that is not an
// integer throws, and readColor catches it.
int channel(const QVariantMap &m, const char *key)
{
    const QVariant v = at(m, QString::fromUtf8(key));
    if (isNone(v))
        return 0;
    if (!isInteger(v))
        throw FormatError(QStringLiteral("\"%1\" doit être un entier").arg(QString::fromUtf8(key)));
    const qint64 x = v.toLongLong() % 256;
    return int(x < 0 ? x + 256 : x);
}

// Accepts an object with r, g, b and an optional opacity, or a packed integer. Other kinds of
// value, null included, give the default colour without a warning.
QColor readColor(const QVariant &v)
{
    try {
        if (const auto m = object(v)) {
            const int r = channel(*m, "r");
            const int g = channel(*m, "g");
            const int b = channel(*m, "b");
            double opacity = 1.0;
            const QVariant o = at(*m, QStringLiteral("opacity"));
            if (!isNone(o)) {
                // Whole opacities arrive as integers once JSON is parsed.
                if (!isNumber(o))
                    throw FormatError(QStringLiteral("\"opacity\" doit être un nombre"));
                opacity = o.toDouble();
            }
            QColor c(r, g, b);
            // Out-of-range opacities are clamped, unlike the components, because setAlphaF expects
            // 0 to 1: 1.5 becomes 1.
            c.setAlphaF(float(qBound(0.0, opacity, 1.0)));
            return c;
        }
        // An integer is taken as 32-bit ARGB. The mask keeps the low 32 bits, so -16738680 and
        // 4278228616 both give 0xFF009688, the opaque default teal.
        if (isInteger(v))
            return QColor::fromRgba(QRgb(quint32(v.toLongLong() & 0xFFFFFFFFLL)));
    } catch (const FormatError &e) {
        qWarning().noquote() << QStringLiteral("Erreur lors de la conversion de la couleur: ") + e.message();
    }
    return ClassModel::defaultColor();
}

// Returns nothing when no date can be read, and fromMap then puts the current time. Only
// unreadable text is logged; a missing value or another kind passes silently.
std::optional<PreciseDateTime> readDate(const QVariant &v, const char *field)
{
    switch (kindOf(v)) {
    case Kind::Text: {
        const QString t = textForm(v);
        if (auto d = PreciseDateTime::parseIso(t))
            return d;
        qWarning().noquote() << QStringLiteral("Erreur lors de la conversion de %1: Invalid date format: %2")
                                    .arg(QString::fromUtf8(field), t);
        return std::nullopt;
    }
    case Kind::DateTime:
        return date(v);
    default:
        return std::nullopt;
    }
}

} // namespace

QColor ClassModel::defaultColor()
{
    return QColor(0x00, 0x96, 0x88);
}

QString ClassModel::generatedCode()
{
    // Dropping the first seven of the thirteen digits leaves six: 1700000123456 gives
    // "CLS-123456".
    return QStringLiteral("CLS-") + QString::number(QDateTime::currentMSecsSinceEpoch()).mid(7);
}

QString ClassModel::newUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

ClassModel ClassModel::fromMap(const QVariantMap &map)
{
    ClassModel c;
    c.id = text(at(map, QStringLiteral("id")));
    // The uuid and code generated when c was built stay unless the map gives others. Two reads of
    // one map without a uuid therefore give different uuids.
    if (auto u = text(at(map, QStringLiteral("uuid"))))
        c.uuid = *u;
    if (auto code = text(at(map, QStringLiteral("code"))))
        c.code = *code;
    c.nom = textOr(at(map, QStringLiteral("nom")));
    c.description = textOr(at(map, QStringLiteral("description")));
    c.capacite = integerOrText(at(map, QStringLiteral("capacite"))).value_or(30);
    c.anneeScolaireId = text(firstOf(map, {"anneeScolaireId", "annee_id", "annee_scolaire_id"}));
    c.schoolId = text(firstOf(map, {"schoolId", "instance_id", "school_id"}));
    c.couleur = readColor(at(map, QStringLiteral("couleur")));
    c.iconName = textOr(at(map, QStringLiteral("iconName")), QStringLiteral("class"));
    c.cycle = cycleFromString(text(at(map, QStringLiteral("cycle"))));
    c.isDeleted = flagOne(at(map, QStringLiteral("isDeleted")));
    c.createdAt = readDate(at(map, QStringLiteral("createdAt")), "createdAt").value_or(PreciseDateTime::now());
    c.updatedAt = readDate(at(map, QStringLiteral("updatedAt")), "updatedAt").value_or(PreciseDateTime::now());
    return c;
}

ClassModel ClassModel::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QVariantMap ClassModel::toMap() const
{
    // The colour goes through quint32 before widening, so it is stored as a positive number that
    // readColor can unpack.
    return {{QStringLiteral("id"), orNull(id)},
            {QStringLiteral("uuid"), uuid},
            {QStringLiteral("code"), code},
            {QStringLiteral("nom"), nom},
            {QStringLiteral("description"), description},
            {QStringLiteral("capacite"), qlonglong(capacite)},
            {QStringLiteral("anneeScolaireId"), orNull(anneeScolaireId)},
            {QStringLiteral("schoolId"), orNull(schoolId)},
            {QStringLiteral("couleur"), qlonglong(quint32(couleur.rgba()))},
            {QStringLiteral("iconName"), iconName},
            {QStringLiteral("cycle"), cycleLabel(cycle)},
            {QStringLiteral("isDeleted"), isDeleted},
            {QStringLiteral("createdAt"), createdAt.toIso()},
            {QStringLiteral("updatedAt"), updatedAt.toIso()}};
}

QJsonObject ClassModel::toJson() const
{
    return toJsonObject(toMap());
}

QString ClassModel::toString() const
{
    return QStringLiteral("ClassModel{id: %1, nom: %2, capacite: %3, cycle: %4}")
        .arg(id.value_or(QStringLiteral("null")), nom, QString::number(capacite), cycleLabel(cycle));
}

} // namespace app
