/*
 * Converts a student between a keyed map and typed fields, and derives names, current class and
 * parent contact from those fields. fromJson and toJson go through the map forms, so the keys are
 * handled in fromMap and toMap alone. The derived getters cache nothing: they walk the raw account
 * map and enrolment lists again at each call, using the helpers of the unnamed namespace. Class,
 * group and enrolment id look in the singular list first, while the parent values prefer the
 * plural one.
 */
#include "app/data/models/eleve.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

Eleve Eleve::fromMap(const QVariantMap &map)
{
    Eleve e;
    e.id = text(at(map, QStringLiteral("id")));
    e.uuid = text(at(map, QStringLiteral("uuid")));
    e.matricule = text(at(map, QStringLiteral("matricule")));
    e.nom = text(at(map, QStringLiteral("nom")));
    e.prenom = text(at(map, QStringLiteral("prenom")));
    e.telephone = text(at(map, QStringLiteral("telephone")));
    e.telephone2 = text(at(map, QStringLiteral("telephone2")));
    e.email = text(at(map, QStringLiteral("email")));
    e.genre = text(at(map, QStringLiteral("genre")));
    e.pere = text(at(map, QStringLiteral("pere")));
    e.mere = text(at(map, QStringLiteral("mere")));
    e.photo = text(at(map, QStringLiteral("photo")));
    e.adresse = text(at(map, QStringLiteral("adresse")));
    e.dateNaissance = text(at(map, QStringLiteral("date_naissance")));
    e.lieuNaissance = text(at(map, QStringLiteral("lieu_naissance")));
    e.utilisateurId = integer(at(map, QStringLiteral("utilisateur_id")));
    e.instanceId = integer(at(map, QStringLiteral("instance_id")));
    e.isDelete = flagOneOrText(at(map, QStringLiteral("is_delete")));
    e.isTransfert = flagOneOrText(at(map, QStringLiteral("is_transfert")));
    // Two spellings of the key are accepted here, but toMap writes only "isInscrit".
    e.isInscrit = triState(firstOf(map, {"isInscrit", "is_inscrit"}));
    e.createdAt = date(at(map, QStringLiteral("created_at")));
    e.updatedAt = date(at(map, QStringLiteral("updated_at")));
    // Null and blank entries are dropped and the others trimmed, so [" photo ", null, "  "]
    // becomes ["photo"]. hasIncompleteDossier relies on this: it tests only whether the list is
    // empty, and a blank entry would mark the file incomplete.
    if (const auto l = list(at(map, QStringLiteral("missing_fields")))) {
        for (const QVariant &item : *l) {
            if (isNone(item))
                continue;
            const QString t = textForm(item).trimmed();
            if (!t.isEmpty())
                e.missingFields << t;
        }
    }
    e.dossierComplet = triState(at(map, QStringLiteral("dossier_complet")));
    // The account and the enrolment entries stay raw variants; their inner keys are checked only
    // when a getter reads them.
    e.utilisateur = object(at(map, QStringLiteral("utilisateur")));
    e.inscription = list(at(map, QStringLiteral("inscription")));
    e.inscriptions = list(at(map, QStringLiteral("inscriptions")));
    return e;
}

Eleve Eleve::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QVariantMap Eleve::toMap() const
{
    // These keys are present in each result, with null standing for a field that is none.
    QVariantMap m{{QStringLiteral("id"), orNull(id)},
                  {QStringLiteral("uuid"), orNull(uuid)},
                  {QStringLiteral("matricule"), orNull(matricule)},
                  {QStringLiteral("nom"), orNull(nom)},
                  {QStringLiteral("prenom"), orNull(prenom)},
                  {QStringLiteral("telephone"), orNull(telephone)},
                  {QStringLiteral("telephone2"), orNull(telephone2)},
                  {QStringLiteral("email"), orNull(email)},
                  {QStringLiteral("genre"), orNull(genre)},
                  {QStringLiteral("pere"), orNull(pere)},
                  {QStringLiteral("mere"), orNull(mere)},
                  {QStringLiteral("photo"), orNull(photo)},
                  {QStringLiteral("adresse"), orNull(adresse)},
                  {QStringLiteral("date_naissance"), orNull(dateNaissance)},
                  {QStringLiteral("lieu_naissance"), orNull(lieuNaissance)},
                  {QStringLiteral("utilisateur_id"), orNull(utilisateurId)},
                  {QStringLiteral("instance_id"), orNull(instanceId)},
                  {QStringLiteral("is_delete"), isDelete},
                  {QStringLiteral("is_transfert"), isTransfert},
                  {QStringLiteral("isInscrit"), orNull(isInscrit)},
                  {QStringLiteral("created_at"), isoOrNull(createdAt)},
                  {QStringLiteral("updated_at"), isoOrNull(updatedAt)},
                  {QStringLiteral("missing_fields"), missingFields}};
    // From here on a key is left out when its field is none, instead of being written as null.
    if (dossierComplet)
        m.insert(QStringLiteral("dossier_complet"), *dossierComplet);
    if (utilisateur)
        m.insert(QStringLiteral("utilisateur"), *utilisateur);
    if (inscription)
        m.insert(QStringLiteral("inscription"), *inscription);
    if (inscriptions)
        m.insert(QStringLiteral("inscriptions"), *inscriptions);
    return m;
}

QJsonObject Eleve::toJson() const
{
    return toJsonObject(toMap());
}

Eleve Eleve::copyWith(const Changes &c) const
{
    // Starting from a full copy carries over the fields that Changes does not have, such as id,
    // the flags and the enrolment lists. None in a change means "keep", so a field cannot be set
    // back to none this way; an empty string is a given value and does replace the old one.
    Eleve e = *this;
    e.matricule = keepOr(c.matricule, matricule);
    e.nom = keepOr(c.nom, nom);
    e.prenom = keepOr(c.prenom, prenom);
    e.telephone = keepOr(c.telephone, telephone);
    e.telephone2 = keepOr(c.telephone2, telephone2);
    e.email = keepOr(c.email, email);
    e.genre = keepOr(c.genre, genre);
    e.pere = keepOr(c.pere, pere);
    e.mere = keepOr(c.mere, mere);
    e.photo = keepOr(c.photo, photo);
    e.adresse = keepOr(c.adresse, adresse);
    e.dateNaissance = keepOr(c.dateNaissance, dateNaissance);
    e.lieuNaissance = keepOr(c.lieuNaissance, lieuNaissance);
    // The list itself is not optional in Eleve, so it is replaced only when given; a given empty
    // list clears it.
    if (c.missingFields)
        e.missingFields = *c.missingFields;
    e.dossierComplet = keepOr(c.dossierComplet, dossierComplet);
    return e;
}

QString Eleve::fullName() const
{
    return (prenom.value_or(QString()) + QLatin1Char(' ') + nom.value_or(QString())).trimmed();
}

QString Eleve::displayName() const
{
    // fullName is already trimmed, so names made only of spaces count as empty and the matricule
    // is tried next.
    const QString full = fullName();
    if (!full.isEmpty())
        return full;
    if (matricule && !matricule->isEmpty())
        return *matricule;
    return QStringLiteral("Élève sans nom");
}

namespace {

// The text of entry[objectKey][name] when entry is an object whose
// objectKey is an object with a non-null name.
std::optional<QString> nestedName(const QVariant &entry, const QString &objectKey)
{
    const auto e = object(entry);
    if (!e)
        return std::nullopt;
    const auto inner = object(at(*e, objectKey));
    if (!inner)
        return std::nullopt;
    return text(at(*inner, QStringLiteral("nom")));
}

std::optional<QString> currentName(const std::optional<QVariantList> &inscription,
                                   const std::optional<QVariantList> &inscriptions, const QString &objectKey)
{
    // Only the first entry of the singular list is tried, then the plural list in order until an
    // entry has the name. With inscription [{classe: null}] and inscriptions [{}, {classe: {nom:
    // "CP"}}] the result is "CP".
    if (inscription && !inscription->isEmpty()) {
        if (auto n = nestedName(inscription->first(), objectKey))
            return n;
    }
    if (inscriptions) {
        for (const QVariant &entry : *inscriptions)
            if (auto n = nestedName(entry, objectKey))
                return n;
    }
    return std::nullopt;
}

// The enrolment list the parent values walk.
QVariantList parentEntries(const Eleve &e)
{
    // A plural list that is present wins even when it is empty; the singular list is used only
    // when the plural one is none.
    if (e.inscriptions)
        return *e.inscriptions;
    return e.inscription.value_or(QVariantList());
}

QString personName(const QVariantMap &person)
{
    // Gives an empty string when both names are missing, which firstFromParentUsers takes as "go
    // on to the next user".
    return (textOr(at(person, QStringLiteral("prenom"))) + QLatin1Char(' ') + textOr(at(person, QStringLiteral("nom"))))
        .trimmed();
}

QString trimmedText(const QVariantMap &person, const char *key)
{
    return textOr(at(person, QString::fromLatin1(key))).trimmed();
}

// The first non-empty value read from the student's own user account, then
// from the user of each enrolment entry in turn.
template<typename Read>
std::optional<QString> firstFromParentUsers(const Eleve &e, Read read)
{
    // The read callback must return a QString in which empty means nothing usable. If the account
    // has telephone "  ", trimmedText makes it empty and the search moves on to the enrolment
    // entries.
    if (e.utilisateur) {
        const QString v = read(*e.utilisateur);
        if (!v.isEmpty())
            return v;
    }
    for (const QVariant &entry : parentEntries(e)) {
        const auto en = object(entry);
        // An entry that is not an object and an entry without a user object both end up as none
        // here, so one test skips either.
        const auto user = en ? object(at(*en, QStringLiteral("utilisateur"))) : std::nullopt;
        if (!user)
            continue;
        const QString v = read(*user);
        if (!v.isEmpty())
            return v;
    }
    return std::nullopt;
}

std::optional<QString> nonEmpty(const std::optional<QString> &t)
{
    // Turns a present but empty text into none, so that the fallbacks of parentPhone and
    // parentName move on to the next field. Nothing is trimmed here.
    if (t && !t->isEmpty())
        return t;
    return std::nullopt;
}

} // namespace

std::optional<QString> Eleve::currentClasse() const
{
    return currentName(inscription, inscriptions, QStringLiteral("classe"));
}

std::optional<QString> Eleve::currentGroupe() const
{
    return currentName(inscription, inscriptions, QStringLiteral("groupe"));
}

std::optional<qint64> Eleve::primaryInscriptionId() const
{
    // Only the first singular entry is considered, and its id decides as soon as it is not null.
    // An id such as "abc" therefore ends the search with none, without a look at the plural list;
    // a null id lets the search continue.
    if (inscription && !inscription->isEmpty()) {
        if (const auto first = object(inscription->first())) {
            const QVariant id = at(*first, QStringLiteral("id"));
            if (!isNone(id))
                return parseIntegerText(textForm(id));
        }
    }
    if (inscriptions) {
        // The same rule holds here: entries that are not objects or have a null id are passed
        // over, and the first other id is the answer, parsed or none.
        for (const QVariant &entry : *inscriptions) {
            if (const auto e = object(entry)) {
                const QVariant id = at(*e, QStringLiteral("id"));
                if (!isNone(id))
                    return parseIntegerText(textForm(id));
            }
        }
    }
    return std::nullopt;
}

bool Eleve::hasPhotoForCarte() const
{
    return photo && !photo->trimmed().isEmpty();
}

bool Eleve::canGenerateCarte() const
{
    // Needs both a photo that is not blank and an enrolment id that parses as an integer.
    return hasPhotoForCarte() && primaryInscriptionId().has_value();
}

bool Eleve::isGarderieOrMaternelleCarte() const
{
    const auto c = currentClasse();
    if (!c)
        return false;
    const QString n = c->trimmed().toLower();
    if (n.isEmpty())
        return false;
    // The long labels may stand anywhere in the name, so "Petite Section A" matches. The short
    // codes must be the whole name, which keeps "ps" or "gs" from matching inside a longer word:
    // "PS" matches, "PS A" does not.
    return n == QLatin1String("garderie") || n == QLatin1String("maternelle") || n.contains(QLatin1String("petite section"))
        || n.contains(QLatin1String("moyenne section")) || n.contains(QLatin1String("grande section"))
        || n == QLatin1String("tps") || n == QLatin1String("ps") || n == QLatin1String("ms") || n == QLatin1String("gs");
}

bool Eleve::hasIncompleteDossier() const
{
    // Comparing the optional with false is true only when the flag is present and false, so an
    // unknown flag alone does not make the file incomplete.
    return !missingFields.isEmpty() || dossierComplet == false;
}

std::optional<QString> Eleve::parentPhone() const
{
    // The order is the student's linked account, the users of the enrolment entries, telephone2,
    // and telephone last.
    if (auto t = firstFromParentUsers(*this, [](const QVariantMap &u) { return trimmedText(u, "telephone"); }))
        return t;
    if (auto t = nonEmpty(telephone2))
        return t;
    return nonEmpty(telephone);
}

std::optional<QString> Eleve::parentName() const
{
    // The account and enrolment users come first; pere is used before mere when none of them has a
    // name.
    if (auto n = firstFromParentUsers(*this, personName))
        return n;
    if (auto p = nonEmpty(pere))
        return p;
    return nonEmpty(mere);
}

std::optional<QString> Eleve::parentFirstName() const
{
    // There is no fallback to pere or mere, since each is a single text with no separate first
    // name.
    return firstFromParentUsers(*this, [](const QVariantMap &u) { return trimmedText(u, "prenom"); });
}

} // namespace app
