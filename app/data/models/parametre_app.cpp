/*
 * Converts the establishment settings between struct, map and JSON, and makes modified copies.
 * Tables pair each key with a member, one table per value type, and both fromMap and toMap loop
 * over them, so reading and writing cannot drift apart on a key. Three settings are handled by
 * hand in both methods: instance_id, entete_recu_style and remise_famille_nb_enfants. copyWith
 * doesn't use these tables; it has its own lists of the members it may replace.
 */
#include "app/data/models/parametre_app.h"

#include "app/data/models/finance_json_rules.h"

#include <algorithm>

namespace app {

using namespace app::json;

namespace {

using P = ParametreApp;
using C = ParametreApp::Changes;

// How toMap treats an absent field.
enum class Write { Always, WhenSet };

// One row of a table: T picks the reader used by fromMap, and the member pointer lets one loop
// serve all the rows. Members inherited from ParametreAppChanges fit too, since a pointer to a
// base member converts to one of the derived struct.
template<typename T>
struct Field
{
    const char *key;
    std::optional<T> P::*member;
    // Has no effect on reading; only put looks at it.
    Write write;
};

// A row added here is read and written with no other change. With both fields absent, "logo" is
// written as null because it is Always, while "signature", being WhenSet, leaves no key in the
// map.
const Field<QString> textFields[] = {
    {"logo", &P::logo, Write::Always},
    {"logo_url", &P::logoUrl, Write::Always},
    {"signature", &P::signature, Write::WhenSet},
    {"signature_url", &P::signatureUrl, Write::WhenSet},
    {"cachet", &P::cachet, Write::WhenSet},
    {"cachet_url", &P::cachetUrl, Write::WhenSet},
    {"site", &P::site, Write::Always},
    {"heure_travail", &P::heureTravail, Write::Always},
    {"code", &P::code, Write::Always},
    {"prefex", &P::prefex, Write::Always},
    {"telephone", &P::telephone, Write::Always},
    {"devis", &P::devis, Write::Always},
    {"symbole", &P::symbole, Write::Always},
    {"adresse", &P::adresse, Write::Always},
    {"email", &P::email, Write::Always},
    {"description", &P::description, Write::Always},
    {"heure_debut", &P::heureDebut, Write::Always},
    {"heure_fin", &P::heureFin, Write::Always},
    {"color_navbar", &P::colorNavbar, Write::Always},
    {"color_text_navbar", &P::colorTextNavbar, Write::Always},
    {"color_sidebar", &P::colorSidebar, Write::Always},
    {"color_text_sidebar", &P::colorTextSidebar, Write::Always},
    {"nom", &P::nom, Write::Always},
    {"sigle", &P::sigle, Write::Always},
    {"devise", &P::devise, Write::Always},
    {"ire", &P::ire, Write::Always},
    {"dce", &P::dce, Write::Always},
    {"telephone2", &P::telephone2, Write::Always},
    {"telephone3", &P::telephone3, Write::Always},
    {"uuid", &P::uuid, Write::Always},
    {"fondateur_nom", &P::fondateurNom, Write::Always},
    {"region_nom", &P::regionNom, Write::WhenSet},
    {"prefecture_nom", &P::prefectureNom, Write::WhenSet},
    {"commune_nom", &P::communeNom, Write::WhenSet},
    {"matricule_mode", &P::matriculeMode, Write::WhenSet},
    {"matricule_pattern", &P::matriculePattern, Write::WhenSet},
    {"recu_numero_pattern", &P::recuNumeroPattern, Write::WhenSet},
    {"entete_recu_titre", &P::enteteRecuTitre, Write::WhenSet},
    {"entete_recu_sous_titre", &P::enteteRecuSousTitre, Write::WhenSet},
    {"entete_recu_ligne3", &P::enteteRecuLigne3, Write::WhenSet},
    {"entete_recu_banner", &P::enteteRecuBanner, Write::WhenSet},
    {"entete_recu_banner_url", &P::enteteRecuBannerUrl, Write::WhenSet},
    {"entete_recu_img_gauche", &P::enteteRecuImgGauche, Write::WhenSet},
    {"entete_recu_img_gauche_url", &P::enteteRecuImgGaucheUrl, Write::WhenSet},
    {"entete_recu_img_droite", &P::enteteRecuImgDroite, Write::WhenSet},
    {"entete_recu_img_droite_url", &P::enteteRecuImgDroiteUrl, Write::WhenSet},
    {"entete_carte_label", &P::enteteCarteLabel, Write::WhenSet},
    {"carte_pied_page", &P::cartePiedPage, Write::WhenSet},
    {"remise_annuelle", &P::remiseAnnuelle, Write::WhenSet},
    {"remise_famille", &P::remiseFamille, Write::WhenSet},
    {"remise_simple", &P::remiseSimple, Write::WhenSet},
    {"regle_calcul_moyenne", &P::regleCalculMoyenne, Write::WhenSet},
    {"ai_provider", &P::aiProvider, Write::WhenSet},
    {"ai_model", &P::aiModel, Write::WhenSet},
};

// An absent flag is not the same as false: prime_logement is then written as null and
// two_fa_enabled is left out.
const Field<bool> flagFields[] = {
    {"prime_logement", &P::primeLogement, Write::Always},
    {"prime_anciennete", &P::primeAnciennete, Write::Always},
    {"prime_transport", &P::primeTransport, Write::Always},
    {"prime_responsabilite", &P::primeResponsabilite, Write::Always},
    {"prime_cherte_vie", &P::primeCherteVie, Write::Always},
    {"two_fa_enabled", &P::twoFaEnabled, Write::WhenSet},
    {"two_fa_otp_sms", &P::twoFaOtpSms, Write::WhenSet},
    {"two_fa_otp_email", &P::twoFaOtpEmail, Write::WhenSet},
    {"two_fa_biometric_fingerprint", &P::twoFaBiometricFingerprint, Write::WhenSet},
    {"two_fa_biometric_face", &P::twoFaBiometricFace, Write::WhenSet},
    {"entete_carte_show_ire_dce", &P::enteteCarteShowIreDce, Write::WhenSet},
    {"remise_annuelle_active", &P::remiseAnnuelleActive, Write::WhenSet},
    {"remise_famille_active", &P::remiseFamilleActive, Write::WhenSet},
    {"remise_simple_active", &P::remiseSimpleActive, Write::WhenSet},
    {"ai_enabled", &P::aiEnabled, Write::WhenSet},
};

// instance_id is read apart: it falls back to "id".
const Field<qint64> idFields[] = {
    {"id", &P::id, Write::Always},
    {"region_id", &P::regionId, Write::WhenSet},
    {"prefecture_id", &P::prefectureId, Write::WhenSet},
    {"commune_id", &P::communeId, Write::WhenSet},
};

const Field<double> coordinateFields[] = {
    {"latitude", &P::latitude, Write::WhenSet},
    {"longitude", &P::longitude, Write::WhenSet},
};

// These go out through isoOrNull rather than orNull, as the map holds dates in ISO form.
const Field<PreciseDateTime> dateFields[] = {
    {"created_at", &P::createdAt, Write::Always},
    {"updated_at", &P::updatedAt, Write::Always},
};

// The caller converts the value beforehand, so the same function serves plain values and dates.
// For an absent WhenSet field that value is simply discarded.
template<typename T>
void put(QVariantMap &m, const P &p, const Field<T> &f, QVariant value)
{
    if (f.write == Write::Always || (p.*f.member).has_value())
        m.insert(QString::fromUtf8(f.key), value);
}

// A replaceable field: the same member of the record and of its Changes.
template<typename T>
using Replace = std::optional<T> C::*;

// Copies into mine the listed members that c gives and leaves the others as they are. The same
// member pointer is applied to both objects, so source and target cannot be mismatched. T and N
// are deduced from the list.
template<typename T, std::size_t N>
void apply(C &mine, const C &c, const Replace<T> (&replaces)[N])
{
    // Presence alone decides, not content: an empty string or false replaces the field, but no
    // change can make a field absent again.
    for (const auto &r : replaces)
        if ((c.*r).has_value())
            mine.*r = c.*r;
}

// Both the floor and the default when reading. toMap has its own literal 2 for an absent count, so
// the two must change together.
constexpr qint64 minimumFamilyChildren = 2;

} // namespace

ParametreApp ParametreApp::fromMap(const QVariantMap &map)
{
    // Every table member is assigned, whether or not its key is in the map. The loops don't depend
    // on each other, so their order is free.
    ParametreApp p;
    for (const auto &f : textFields)
        p.*f.member = text(at(map, QString::fromUtf8(f.key)));
    for (const auto &f : flagFields)
        p.*f.member = settingFlag(at(map, QString::fromUtf8(f.key)));
    for (const auto &f : idFields)
        p.*f.member = integerOrText(at(map, QString::fromUtf8(f.key)));
    for (const auto &f : coordinateFields)
        p.*f.member = decimal(at(map, QString::fromUtf8(f.key)));
    for (const auto &f : dateFields)
        p.*f.member = date(at(map, QString::fromUtf8(f.key)));
    // With {"id": 7} and no instance_id, both id and instanceId become 7. toMap then writes both
    // keys, so the fallback is no longer needed when that map is read.
    p.instanceId = integerOrText(firstOf(map, {"instance_id", "id"}));
    // A count of 1 becomes 2, 5 stays 5, and a missing or unreadable one becomes 2. The field is
    // therefore set after any fromMap, but absent in a default-constructed record.
    if (const auto n = integerOrText(at(map, QStringLiteral("remise_famille_nb_enfants"))))
        p.remiseFamilleNbEnfants = std::max(*n, minimumFamilyChildren);
    else
        p.remiseFamilleNbEnfants = minimumFamilyChildren;
    // Kept as a raw map, so keys unknown to this code survive a round trip through toMap.
    p.enteteRecuStyle = object(at(map, QStringLiteral("entete_recu_style")));
    return p;
}

ParametreApp ParametreApp::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QVariantMap ParametreApp::toMap() const
{
    // Uses the same tables as fromMap, then adds the three settings handled by hand.
    QVariantMap m;
    for (const auto &f : textFields)
        put(m, *this, f, orNull(this->*f.member));
    for (const auto &f : flagFields)
        put(m, *this, f, orNull(this->*f.member));
    for (const auto &f : idFields)
        put(m, *this, f, orNull(this->*f.member));
    for (const auto &f : coordinateFields)
        put(m, *this, f, orNull(this->*f.member));
    for (const auto &f : dateFields)
        put(m, *this, f, isoOrNull(this->*f.member));
    // Written even when absent, as an Always row would be; the style below follows the WhenSet
    // rule instead.
    m.insert(QStringLiteral("instance_id"), orNull(instanceId));
    if (enteteRecuStyle)
        m.insert(QStringLiteral("entete_recu_style"), *enteteRecuStyle);
    // The minimum is not applied here: a count of 1 set through copyWith is written as 1, and
    // becomes 2 when read back.
    m.insert(QStringLiteral("remise_famille_nb_enfants"), qlonglong(remiseFamilleNbEnfants.value_or(2)));
    return m;
}

QJsonObject ParametreApp::toJson() const
{
    return toJsonObject(toMap());
}

ParametreApp ParametreApp::copyWith(const Changes &c) const
{
    // Together the five lists name every member of Changes. One added there but not listed here
    // would compile and be silently ignored. They are static, so they are built once and not on
    // each call.
    static const Replace<QString> texts[] = {
        &C::logo,
        &C::logoUrl,
        &C::signature,
        &C::signatureUrl,
        &C::cachet,
        &C::cachetUrl,
        &C::telephone,
        &C::adresse,
        &C::email,
        &C::heureDebut,
        &C::heureFin,
        &C::colorNavbar,
        &C::colorTextNavbar,
        &C::colorSidebar,
        &C::colorTextSidebar,
        &C::nom,
        &C::sigle,
        &C::devise,
        &C::ire,
        &C::dce,
        &C::telephone2,
        &C::telephone3,
        &C::regionNom,
        &C::prefectureNom,
        &C::communeNom,
        &C::matriculeMode,
        &C::matriculePattern,
        &C::recuNumeroPattern,
        &C::remiseAnnuelle,
        &C::remiseFamille,
        &C::remiseSimple,
        &C::regleCalculMoyenne,
        &C::aiProvider,
        &C::aiModel,
    };
    static const Replace<bool> flags[] = {
        &C::primeLogement,
        &C::primeAnciennete,
        &C::primeTransport,
        &C::primeResponsabilite,
        &C::primeCherteVie,
        &C::twoFaEnabled,
        &C::twoFaOtpSms,
        &C::twoFaOtpEmail,
        &C::twoFaBiometricFingerprint,
        &C::twoFaBiometricFace,
        &C::remiseAnnuelleActive,
        &C::remiseFamilleActive,
        &C::remiseSimpleActive,
        &C::aiEnabled,
    };
    // Grouped by C++ type and not by meaning, which is why a number of children sits among the
    // ids.
    static const Replace<qint64> ids[] = {
        &C::id,
        &C::instanceId,
        &C::regionId,
        &C::prefectureId,
        &C::communeId,
        &C::remiseFamilleNbEnfants,
    };
    static const Replace<double> coordinates[] = {
        &C::latitude,
        &C::longitude,
    };
    static const Replace<PreciseDateTime> dates[] = {
        &C::updatedAt,
    };

    // Starting from a full copy keeps the fields that Changes doesn't have, such as createdAt and
    // uuid.
    ParametreApp p = *this;
    // A reference to the base part of p, not a copy: apply writes through it straight into the
    // result. Declared as a value, it would take the changes and leave p untouched.
    C &mine = p;
    apply(mine, c, texts);
    apply(mine, c, flags);
    apply(mine, c, ids);
    apply(mine, c, coordinates);
    apply(mine, c, dates);
    return p;
}

} // namespace app
