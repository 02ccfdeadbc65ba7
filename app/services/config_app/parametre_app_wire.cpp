/*
 * Translates the establishment settings between the local record and the forms they travel in. On
 * the way out, `postBody` alone decides which keys go and in what order; `jsonBody` and
 * `formFields` only render its list, so a JSON push and a multipart push carry the same entries.
 * On the way in, `serverRecord` reads the back end's object, and the two merges lay an answer over
 * what is held locally. Nothing here keeps state, stores or sends: records come in and new ones go
 * back to the caller.
 */
#include "app/services/config_app/parametre_app_wire.h"

#include "app/services/http/ordered_json_object.h"
#include "app/utils/json_reader.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QLocale>

#include <algorithm>

namespace app {

namespace {

using Entries = QList<ParametreAppWire::Entry>;

// The key goes out even when the record holds nothing. The fallback stands in for an absent value
// only: a held "" for "heure_debut" is sent as "", not as "08:00".
void addText(Entries &out, const char *key, const std::optional<QString> &value, const QString &fallback)
{
    out.append({QLatin1String(key), value.value_or(fallback)});
}

// Sent whenever held: an empty text clears the back end's value.
void addHeldText(Entries &out, const char *key, const std::optional<QString> &value, bool trimmed = false)
{
    if (value)
        out.append({QLatin1String(key), trimmed ? value->trimmed() : *value});
}

// An unset flag is sent as false, so the receiver cannot tell it from one switched off. Where that
// difference matters, `addHeldFlag` leaves the key out instead.
void addFlag(Entries &out, const char *key, const std::optional<bool> &value)
{
    out.append({QLatin1String(key), value.value_or(false)});
}

void addHeldFlag(Entries &out, const char *key, const std::optional<bool> &value)
{
    if (value)
        out.append({QLatin1String(key), *value});
}

// Keeps the value's own type inside the QVariant, because `textForm` later chooses the written
// form by that type.
template<typename T>
void addHeld(Entries &out, const char *key, const std::optional<T> &value)
{
    if (value)
        out.append({QLatin1String(key), QVariant::fromValue(*value)});
}

// An absent key, a null and a blank text all end as an empty string, so callers that must tell
// them apart have to look at the map first.
QString trimmedText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    return json::textForm(value).trimmed();
}

} // namespace

QList<ParametreAppWire::Entry> ParametreAppWire::postBody(const ParametreApp &r)
{
    Entries out;
    addText(out, "heure_debut", r.heureDebut, QStringLiteral("08:00"));
    addText(out, "heure_fin", r.heureFin, QStringLiteral("17:00"));
    addText(out, "telephone", r.telephone, QString());
    addText(out, "email", r.email, QString());
    addHeldText(out, "adresse", r.adresse);
    addFlag(out, "prime_responsabilite", r.primeResponsabilite);
    addFlag(out, "prime_logement", r.primeLogement);
    addFlag(out, "prime_transport", r.primeTransport);
    addFlag(out, "prime_anciennete", r.primeAnciennete);
    addFlag(out, "prime_cherte_vie", r.primeCherteVie);
    addHeldText(out, "color_navbar", r.colorNavbar);
    addHeldText(out, "color_text_navbar", r.colorTextNavbar);
    addHeldText(out, "color_sidebar", r.colorSidebar);
    addHeldText(out, "color_text_sidebar", r.colorTextSidebar);
    addText(out, "nom", r.nom, QString());
    addHeldText(out, "sigle", r.sigle);
    addHeldText(out, "devise", r.devise);
    addHeldText(out, "ire", r.ire);
    addHeldText(out, "dce", r.dce);
    addHeldText(out, "telephone2", r.telephone2);
    addHeldText(out, "telephone3", r.telephone3);
    addHeld(out, "region_id", r.regionId);
    addHeld(out, "prefecture_id", r.prefectureId);
    addHeld(out, "commune_id", r.communeId);
    addHeld(out, "latitude", r.latitude);
    addHeld(out, "longitude", r.longitude);
    addHeldFlag(out, "two_fa_enabled", r.twoFaEnabled);
    addHeldFlag(out, "two_fa_otp_sms", r.twoFaOtpSms);
    addHeldFlag(out, "two_fa_otp_email", r.twoFaOtpEmail);
    addHeldFlag(out, "two_fa_biometric_fingerprint", r.twoFaBiometricFingerprint);
    addHeldFlag(out, "two_fa_biometric_face", r.twoFaBiometricFace);
    addText(out, "matricule_mode", r.matriculeMode, QStringLiteral("defaut"));
    addHeldText(out, "matricule_pattern", r.matriculePattern, true);
    addHeldText(out, "recu_numero_pattern", r.recuNumeroPattern, true);
    addHeldText(out, "entete_recu_titre", r.enteteRecuTitre);
    addHeldText(out, "entete_recu_sous_titre", r.enteteRecuSousTitre);
    addHeldText(out, "entete_recu_ligne3", r.enteteRecuLigne3);
    addFlag(out, "remise_annuelle_active", r.remiseAnnuelleActive);
    addFlag(out, "remise_famille_active", r.remiseFamilleActive);
    addFlag(out, "remise_simple_active", r.remiseSimpleActive);
    // Sent even while the family discount is off. An unset number goes as 2, a held 1 is raised to
    // 2 and 120 is lowered to 99.
    out.append({QStringLiteral("remise_famille_nb_enfants"),
                qlonglong(std::clamp<qint64>(r.remiseFamilleNbEnfants.value_or(2), 2, 99))});
    // Holds references into `r`, so these rows must not outlive the record; they are used only
    // within the loop below.
    struct Discount
    {
        const char *key;
        const std::optional<QString> &value;
        const std::optional<bool> &active;
    };
    for (const Discount &d : {Discount{"remise_annuelle", r.remiseAnnuelle, r.remiseAnnuelleActive},
                              Discount{"remise_famille", r.remiseFamille, r.remiseFamilleActive},
                              Discount{"remise_simple", r.remiseSimple, r.remiseSimpleActive}}) {
        // An unset switch counts as off. With `remiseSimple` at "10" and its switch unset, the
        // body carries "remise_simple_active" as false and no "remise_simple" key.
        if (d.active.value_or(false))
            addHeldText(out, d.key, d.value, true);
    }
    addText(out, "regle_calcul_moyenne", r.regleCalculMoyenne, QStringLiteral("total_classe"));
    addFlag(out, "ai_enabled", r.aiEnabled);
    addHeldText(out, "ai_provider", r.aiProvider);
    addHeldText(out, "ai_model", r.aiModel);
    return out;
}

QByteArray ParametreAppWire::jsonBody(const QList<Entry> &entries)
{
    // A plain QJsonObject sorts its keys, which would lose the order `postBody` gave them.
    OrderedJsonObject body;
    for (const Entry &entry : entries)
        body.insert(entry.first, QJsonValue::fromVariant(entry.second));
    return body.toJson();
}

QString ParametreAppWire::textForm(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // Writes the fewest digits that read back to the same double, so a coordinate such as 9.6412
    // loses nothing and gains no trailing digits.
    case QMetaType::Double: return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    default: return json::textForm(value);
    }
}

// Makes text fields only, in the order of the entries; parts for image files are not built here.
QList<MultipartPart> ParametreAppWire::formFields(const QList<Entry> &entries)
{
    QList<MultipartPart> parts;
    for (const Entry &entry : entries)
        parts.append(MultipartPart::field(entry.first, textForm(entry.second)));
    return parts;
}

ParametreApp ParametreAppWire::serverRecord(QJsonObject data, std::optional<qint64> instanceId)
{
    const QJsonValue named = data.value(QStringLiteral("instance_id"));
    // QJsonObject answers Undefined for a missing key and Null for a JSON null; both count as "not
    // named". With `instanceId` 3, {"id": 7} gives establishment 7, while an object with neither
    // key gives 3. `data` is a copy, so the caller's object stays unchanged.
    if (named.isNull() || named.isUndefined()) {
        const QJsonValue id = data.value(QStringLiteral("id"));
        if (!id.isNull() && !id.isUndefined())
            data.insert(QStringLiteral("instance_id"), id);
        else if (instanceId)
            data.insert(QStringLiteral("instance_id"), *instanceId);
    }
    ParametreApp record = ParametreApp::fromJson(data);
    // Looks again after parsing, in case the record still came out without an establishment. A
    // record that already has an id keeps it.
    if (!record.instanceId && instanceId) {
        record.instanceId = instanceId;
        if (!record.id)
            record.id = instanceId;
    }
    return record;
}

ParametreApp ParametreAppWire::mergeAfterPush(const ParametreApp &server, const ParametreApp &pushed)
{
    ParametreApp merged = server;
    // Tests whether the optional holds something, not what it holds: an `aiEnabled` answered as
    // false stays false even if true was pushed. Fields not listed below come from the back end
    // alone.
    auto keep = [&](auto member) {
        if (!(merged.*member))
            merged.*member = pushed.*member;
    };
    keep(&ParametreApp::regionId);
    keep(&ParametreApp::prefectureId);
    keep(&ParametreApp::communeId);
    keep(&ParametreApp::regionNom);
    keep(&ParametreApp::prefectureNom);
    keep(&ParametreApp::communeNom);
    keep(&ParametreApp::aiEnabled);
    keep(&ParametreApp::aiProvider);
    keep(&ParametreApp::aiModel);
    keep(&ParametreApp::latitude);
    keep(&ParametreApp::longitude);
    return merged;
}

// None and an empty map mean different things to `mergeEnteteRecu`: none keeps the old style,
// while the text "{}" gives an empty map that replaces it. Malformed JSON and a JSON array such as
// "[1]" both give none.
std::optional<QVariantMap> ParametreAppWire::asStyle(const QVariant &value)
{
    if (value.typeId() == QMetaType::QVariantMap)
        return value.toMap();
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        if (text.trimmed().isEmpty())
            return std::nullopt;
        const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
        if (doc.isObject())
            return doc.object().toVariantMap();
    }
    return std::nullopt;
}

ParametreApp ParametreAppWire::mergeEnteteRecu(ParametreApp base, const QVariantMap &header, const PreciseDateTime &now)
{
    // The style is replaced as a whole; keys of the old style that the new one lacks are gone.
    if (const auto style = asStyle(header.value(QStringLiteral("entete_recu_style"))))
        base.enteteRecuStyle = *style;
    struct Line
    {
        const char *key;
        std::optional<QString> ParametreApp::*member;
    };
    for (const Line &line : {Line{"entete_recu_titre", &ParametreApp::enteteRecuTitre},
                             Line{"entete_recu_sous_titre", &ParametreApp::enteteRecuSousTitre},
                             Line{"entete_recu_ligne3", &ParametreApp::enteteRecuLigne3}}) {
        // Since blank text keeps the base's line, a header cannot clear a line through this merge.
        // A line that is taken is stored trimmed.
        const QString text = trimmedText(header.value(QLatin1String(line.key)));
        if (!text.isEmpty())
            base.*line.member = text;
    }
    struct Image
    {
        const char *key;
        const char *urlKey;
        std::optional<QString> ParametreApp::*reference;
        std::optional<QString> ParametreApp::*url;
    };
    for (const Image &image :
         {Image{"entete_recu_banner", "entete_recu_banner_url", &ParametreApp::enteteRecuBanner,
                &ParametreApp::enteteRecuBannerUrl},
          Image{"entete_recu_img_gauche", "entete_recu_img_gauche_url", &ParametreApp::enteteRecuImgGauche,
                &ParametreApp::enteteRecuImgGaucheUrl},
          Image{"entete_recu_img_droite", "entete_recu_img_droite_url", &ParametreApp::enteteRecuImgDroite,
                &ParametreApp::enteteRecuImgDroiteUrl}}) {
        // The test on `contains` is what separates an absent key, which keeps the old value, from
        // a null or blank one, which clears it; `trimmedText` alone gives "" for both.
        auto given = [&header](const char *key, const std::optional<QString> &kept) -> std::optional<QString> {
            if (!header.contains(QLatin1String(key)))
                return kept;
            const QString text = trimmedText(header.value(QLatin1String(key)));
            return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
        };
        const std::optional<QString> reference = given(image.key, base.*image.reference);
        std::optional<QString> url = given(image.urlKey, base.*image.url);
        // An address never stays without its reference. A header holding only
        // {"entete_recu_banner": null} clears both, even though the address key is absent and
        // `given` had kept the old one.
        if (!reference || reference->isEmpty())
            url.reset();
        base.*image.reference = reference;
        base.*image.url = url;
    }
    // Set even when the header changed none of the fields above.
    base.updatedAt = now;
    return base;
}

QString ParametreAppWire::formatFieldName(const QString &key)
{
    QString spaced = key;
    spaced.replace(QLatin1Char('_'), QLatin1Char(' '));
    QStringList words;
    // Skipping empty parts absorbs leading and doubled underscores: "_heure__debut" gives "Heure
    // Debut". Only the first letter is touched, so "two_FA" gives "Two FA".
    for (const QString &word : spaced.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        words << word.left(1).toUpper() + word.mid(1);
    return words.join(QLatin1Char(' '));
}

std::optional<QString> ParametreAppWire::formatValidationErrors(const QMap<QString, QStringList> &errors)
{
    QStringList lines;
    // QMap iterates in key order, so the lines are sorted by field key, whatever order the
    // messages arrived in. Fields with an empty list are skipped, and of several messages only the
    // first is shown.
    for (auto it = errors.cbegin(); it != errors.cend(); ++it) {
        if (!it.value().isEmpty())
            lines << formatFieldName(it.key()) + QStringLiteral(": ") + it.value().first();
    }
    if (lines.isEmpty())
        return std::nullopt;
    return lines.join(QLatin1Char('\n'));
}

} // namespace app
