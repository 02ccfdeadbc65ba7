/*
 * Reads, writes, copies and orders establishments, and holds the rules that interpret their status
 * text. Input reaches fromMap directly or through fromJson, and small local readers there settle
 * the school type, founder, decimals and dates. toMap writes one spelling of each key, although
 * fromMap accepts two for several of them. The status methods work on the stored text as it was
 * read: some trim it and others compare it exactly, so the same text may count as active in one
 * and differ from "active" in another.
 */
#include "app/data/models/school.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

QString schoolTypeText(SchoolType type)
{
    switch (type) {
    case SchoolType::preUniversitaire:
        return QStringLiteral("SchoolType.preUniversitaire");
    case SchoolType::superieur:
        return QStringLiteral("SchoolType.superieur");
    case SchoolType::professionnel:
        return QStringLiteral("SchoolType.professionnel");
    }
    // Reached only when the value matches no enumerator, for instance after a cast from an
    // integer.
    return QString();
}

namespace {

QString schoolTypeName(SchoolType type)
{
    // sizeof counts the closing zero, so 12 - 1 = 11 characters are cut and "SchoolType.superieur"
    // becomes "superieur". The prefix here must stay the same as the one in schoolTypeText.
    return schoolTypeText(type).mid(int(sizeof("SchoolType.")) - 1);
}

// No value stays none, but a text that matches no type becomes preUniversitaire. The match is
// exact, case included, so "Superieur" also ends as preUniversitaire.
std::optional<SchoolType> readSchoolType(const QVariant &v)
{
    if (isNone(v))
        return std::nullopt;
    const QString t = textForm(v);
    for (const SchoolType type : {SchoolType::preUniversitaire, SchoolType::superieur, SchoolType::professionnel})
        if (schoolTypeName(type) == t)
            return type;
    return SchoolType::preUniversitaire;
}

// Finds the founder's account id by trying "user" first, as an integer and then as text, and after
// that "fondateur", as an integer or as an object with an "id". The first usable form wins.
std::optional<qint64> readFounder(const QVariantMap &map)
{
    const QVariant user = at(map, QStringLiteral("user"));
    if (isInteger(user))
        return user.toLongLong();
    if (!isNone(user)) {
        // Text that does not parse is no failure: with user "abc" and fondateur {"id": 7} the
        // search goes on and gives 7.
        if (const auto parsed = parseIntegerText(textForm(user)))
            return parsed;
    }
    const QVariant founder = at(map, QStringLiteral("fondateur"));
    if (isInteger(founder))
        return founder.toLongLong();
    if (const auto m = object(founder)) {
        const QVariant id = at(*m, QStringLiteral("id"));
        if (isInteger(id))
            return id.toLongLong();
        // The id inside the object may be text too. This is the last form tried, so an unreadable
        // one leaves the founder unset.
        return parseIntegerText(textOr(id));
    }
    return std::nullopt;
}

std::optional<double> readReal(const QVariant &v)
{
    if (isNone(v))
        return std::nullopt;
    if (isReal(v))
        return v.toDouble();
    // What isReal does not accept is read from its text form, and text that is no number gives
    // none.
    return parseDecimalText(textForm(v));
}

// Reads ISO text only. A missing, numeric or malformed date gives the current time, because
// createdAt and updatedAt are not optional; a row without dates thus gets a new time at each read.
PreciseDateTime readDate(const QVariantMap &map, std::initializer_list<const char *> keys)
{
    const QVariant v = firstOf(map, keys);
    if (isText(v)) {
        if (const auto d = PreciseDateTime::parseIso(textForm(v)))
            return *d;
    }
    return PreciseDateTime::now();
}

} // namespace

School School::fromMap(const QVariantMap &map)
{
    School s;
    s.id = integer(at(map, QStringLiteral("id")));
    s.uuid = text(at(map, QStringLiteral("uuid")));
    // Both the French and the English key are accepted, as for the address and phone fields below;
    // toMap writes the French one.
    s.nom = textOr(firstOf(map, {"nom", "name"}));
    s.userId = readFounder(map);
    s.devise = text(at(map, QStringLiteral("devise")));
    s.description = text(at(map, QStringLiteral("description")));
    s.adresse = textOr(firstOf(map, {"adresse", "address"}));
    s.telephone = textOr(firstOf(map, {"telephone", "phone"}));
    s.telephone2 = text(firstOf(map, {"telephone2", "phone2"}));
    s.telephone3 = text(at(map, QStringLiteral("telephone3")));
    s.email = textOr(at(map, QStringLiteral("email")));
    s.ire = text(at(map, QStringLiteral("ire")));
    s.dce = text(at(map, QStringLiteral("dce")));
    s.logo = text(at(map, QStringLiteral("logo")));
    s.logoUrl = text(firstOf(map, {"logo_url", "logoUrl"}));
    s.colorNavbar = text(at(map, QStringLiteral("color_navbar")));
    s.colorTextNavbar = text(at(map, QStringLiteral("color_text_navbar")));
    s.colorSidebar = text(at(map, QStringLiteral("color_sidebar")));
    s.colorTextSidebar = text(at(map, QStringLiteral("color_text_sidebar")));
    s.moisScolarite = integer(at(map, QStringLiteral("mois_scolarite")));
    s.avanceScolarite = readReal(at(map, QStringLiteral("avance_scolarite")));
    s.debutScolarite = integer(at(map, QStringLiteral("debut_scolarite")));
    s.statut = text(at(map, QStringLiteral("statut")));
    s.motifRefus = text(at(map, QStringLiteral("motif_refus")));
    s.createdAt = readDate(map, {"created_at", "createdAt"});
    s.updatedAt = readDate(map, {"updated_at", "updatedAt"});
    s.code = text(at(map, QStringLiteral("code")));
    s.typeEcole = readSchoolType(at(map, QStringLiteral("typeEcole")));
    s.website = text(at(map, QStringLiteral("website")));
    s.latitude = text(at(map, QStringLiteral("latitude")));
    s.longitude = text(at(map, QStringLiteral("longitude")));
    // Local rows store flags as 0/1 and the back end may send them as text.
    s.isDeleted = storedFlag(firstOf(map, {"isDeleted", "is_deleted"}), false, "isDeleted");
    s.isActive = storedFlag(firstOf(map, {"isActive", "is_active"}), true, "isActive");
    return s;
}

School School::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

// code, typeEcole, website, latitude, longitude and logoUrl are read by fromMap but not written
// here, so they do not survive a round trip through the map. The founder goes out under "user",
// the key that readFounder looks at first.
QVariantMap School::toMap() const
{
    QVariantMap m{{QStringLiteral("id"), orNull(id)},
                  {QStringLiteral("uuid"), orNull(uuid)},
                  {QStringLiteral("nom"), nom},
                  {QStringLiteral("user"), orNull(userId)},
                  {QStringLiteral("devise"), orNull(devise)},
                  {QStringLiteral("description"), orNull(description)},
                  {QStringLiteral("adresse"), adresse},
                  {QStringLiteral("telephone"), telephone},
                  {QStringLiteral("telephone2"), orNull(telephone2)},
                  {QStringLiteral("telephone3"), orNull(telephone3)},
                  {QStringLiteral("email"), email},
                  {QStringLiteral("ire"), orNull(ire)},
                  {QStringLiteral("dce"), orNull(dce)},
                  {QStringLiteral("logo"), orNull(logo)},
                  {QStringLiteral("color_navbar"), orNull(colorNavbar)},
                  {QStringLiteral("color_text_navbar"), orNull(colorTextNavbar)},
                  {QStringLiteral("color_sidebar"), orNull(colorSidebar)},
                  {QStringLiteral("color_text_sidebar"), orNull(colorTextSidebar)},
                  {QStringLiteral("mois_scolarite"), orNull(moisScolarite)},
                  {QStringLiteral("avance_scolarite"), orNull(avanceScolarite)},
                  {QStringLiteral("debut_scolarite"), orNull(debutScolarite)},
                  {QStringLiteral("statut"), orNull(statut)},
                  {QStringLiteral("motif_refus"), orNull(motifRefus)},
                  {QStringLiteral("created_at"), createdAt.toIso()},
                  {QStringLiteral("updated_at"), updatedAt.toIso()}};
    // The two flags travel too, so that a cached establishment that was
    // deactivated does not come back active.
    m.insert(QStringLiteral("isDeleted"), orNull(isDeleted));
    m.insert(QStringLiteral("isActive"), orNull(isActive));
    return m;
}

QJsonObject School::toJson() const
{
    return toJsonObject(toMap());
}

School School::copyWith(const QString &nom_, const QString &adresse_, const QString &telephone_,
                        const QString &email_, const PreciseDateTime &updatedAt_, const Changes &c) const
{
    // Starting from a full copy carries over what has no parameter and no entry in Changes, such
    // as id, statut, logo and the two flags.
    School s = *this;
    s.nom = nom_;
    s.adresse = adresse_;
    s.telephone = telephone_;
    s.email = email_;
    s.updatedAt = updatedAt_;
    // An unset change means "keep the old value", so an optional field can be replaced here but
    // not cleared.
    s.userId = keepOr(c.userId, userId);
    s.devise = keepOr(c.devise, devise);
    s.telephone2 = keepOr(c.telephone2, telephone2);
    s.telephone3 = keepOr(c.telephone3, telephone3);
    s.ire = keepOr(c.ire, ire);
    s.dce = keepOr(c.dce, dce);
    s.colorNavbar = keepOr(c.colorNavbar, colorNavbar);
    s.colorTextNavbar = keepOr(c.colorTextNavbar, colorTextNavbar);
    s.colorSidebar = keepOr(c.colorSidebar, colorSidebar);
    s.colorTextSidebar = keepOr(c.colorTextSidebar, colorTextSidebar);
    s.moisScolarite = keepOr(c.moisScolarite, moisScolarite);
    s.avanceScolarite = keepOr(c.avanceScolarite, avanceScolarite);
    s.debutScolarite = keepOr(c.debutScolarite, debutScolarite);
    s.logoUrl = keepOr(c.logoUrl, logoUrl);
    return s;
}

bool School::isPendingSchool() const
{
    // Exact comparison: an absent status is not pending, nor is one with spaces around it.
    return statut == QStringLiteral("en_attente");
}

bool School::isValidatedSchool() const
{
    // Establishments without a status count as validated; a refused, pending or unknown status
    // does not.
    if (!statut || statut->trimmed().isEmpty())
        return true;
    return statut->trimmed() == QLatin1String("active");
}

// Compares without trimming, so " refusee " ranks 1, together with active and absent statuses.
int School::statusRank(const std::optional<QString> &value)
{
    if (value == QStringLiteral("en_attente"))
        return 0;
    if (value == QStringLiteral("refusee"))
        return 2;
    return 1;
}

bool School::matchesStatutFilter(const std::optional<QString> &filter) const
{
    if (!filter)
        return true;
    // Goes through isValidatedSchool rather than comparing texts, so that establishments without a
    // status appear under "active".
    if (*filter == QLatin1String("active"))
        return isValidatedSchool();
    // An absent status equals neither value, so such an establishment is left out here.
    if (*filter == QLatin1String("en_attente") || *filter == QLatin1String("refusee"))
        return statut == *filter;
    return true;
}

bool School::statutChangeSends(const QString &choice) const
{
    // With no stored status, choosing "active" sends nothing, while "refusee" or "en_attente" is
    // sent.
    if (!statut || statut->trimmed().isEmpty())
        return choice != QLatin1String("active");
    return *statut != choice;
}

// Gives false both ways for equal rank and name, as std::sort requires of a comparison. A pending
// "Zola" comes before an active "Alpha", because the rank decides first.
bool School::sortsBefore(const School &a, const School &b)
{
    const int ra = a.statusRank();
    const int rb = b.statusRank();
    if (ra != rb)
        return ra < rb;
    // Code units, no locale: the order the local table's ORDER BY gives.
    return a.nom < b.nom;
}

// Unlike readDate, which fromMap uses, a failure here does not turn into the current time.
std::optional<PreciseDateTime> School::parseDateTime(const QVariant &value)
{
    return epochAwareDate(value, false, QStringLiteral("⚠️ Erreur lors du parsing de la date School: "));
}

} // namespace app
