/*
 * Converts the signature and stamp record between JSON and its fields, and derives two things from
 * them for callers: whether a certificate is present and which label to show for the kind of
 * document. Reading fills in a default kind and the current time where values are missing. The
 * object forms pass through the map forms, so the key names are kept in one place for each
 * direction.
 */
#include "app/data/models/signature_cachet.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

namespace {
// An empty string counts as missing, but spaces do not: "" gives false and " " gives true.
bool hasText(const std::optional<QString> &t)
{
    return t && !t->isEmpty();
}
} // namespace

// Either form is enough, the address or the stored value; neither is checked beyond being
// non-empty.
bool SignatureCachet::hasCertificat() const
{
    return hasText(certificatUrl) || hasText(certificat);
}

// An empty label from the back end is passed over, so the names below still apply. A kind not
// listed here is returned as its raw code, which means that a new kind shows up untranslated until
// it gets a branch.
QString SignatureCachet::typeLabel() const
{
    if (hasText(typeSignatureLabel))
        return *typeSignatureLabel;
    if (typeSignature == QLatin1String("recu"))
        return QStringLiteral("Reçu");
    if (typeSignature == QLatin1String("bulletin_note"))
        return QStringLiteral("Bulletin de notes");
    if (typeSignature == QLatin1String("bulletin_salaire"))
        return QStringLiteral("Bulletin de salaire");
    if (typeSignature == QLatin1String("attestation"))
        return QStringLiteral("Attestation");
    if (typeSignature == QLatin1String("diplome"))
        return QStringLiteral("Diplôme");
    if (typeSignature == QLatin1String("certificat"))
        return QStringLiteral("Certificat");
    return typeSignature;
}

SignatureCachet SignatureCachet::fromMap(const QVariantMap &map)
{
    SignatureCachet s;
    s.id = text(at(map, QStringLiteral("id")));
    s.uuid = text(at(map, QStringLiteral("uuid")));
    s.instanceId = text(at(map, QStringLiteral("instance_id")));
    s.nomCompletSignataire = textOr(at(map, QStringLiteral("nom_complet_signataire")));
    s.posteSignataire = text(at(map, QStringLiteral("poste_signataire")));
    // The fallback matches the default of the field, so a record without a kind is labelled "Reçu"
    // either way.
    s.typeSignature = textOr(at(map, QStringLiteral("type_signature")), QStringLiteral("recu"));
    s.typeSignatureLabel = text(at(map, QStringLiteral("type_signature_label")));
    s.signature = text(at(map, QStringLiteral("signature")));
    s.signatureUrl = text(at(map, QStringLiteral("signature_url")));
    s.cachet = text(at(map, QStringLiteral("cachet")));
    s.cachetUrl = text(at(map, QStringLiteral("cachet_url")));
    s.certificat = text(at(map, QStringLiteral("certificat")));
    s.certificatUrl = text(at(map, QStringLiteral("certificat_url")));
    s.isDeleted = flagOne(at(map, QStringLiteral("is_deleted")));
    // The date fields have no empty state, so a missing date becomes the time of reading; reading
    // the same map twice can then give different times.
    s.createdAt = dateOrNow(at(map, QStringLiteral("created_at")));
    s.updatedAt = dateOrNow(at(map, QStringLiteral("updated_at")));
    return s;
}

SignatureCachet SignatureCachet::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QVariantMap SignatureCachet::toMap() const
{
    // The label is written as stored, not as typeLabel() gives it, so a name derived here is not
    // later mistaken for one sent by the back end.
    return {{QStringLiteral("id"), orNull(id)},
            {QStringLiteral("uuid"), orNull(uuid)},
            {QStringLiteral("instance_id"), orNull(instanceId)},
            {QStringLiteral("nom_complet_signataire"), nomCompletSignataire},
            {QStringLiteral("poste_signataire"), orNull(posteSignataire)},
            {QStringLiteral("type_signature"), typeSignature},
            {QStringLiteral("type_signature_label"), orNull(typeSignatureLabel)},
            {QStringLiteral("signature"), orNull(signature)},
            {QStringLiteral("signature_url"), orNull(signatureUrl)},
            {QStringLiteral("cachet"), orNull(cachet)},
            {QStringLiteral("cachet_url"), orNull(cachetUrl)},
            {QStringLiteral("certificat"), orNull(certificat)},
            {QStringLiteral("certificat_url"), orNull(certificatUrl)},
            {QStringLiteral("is_deleted"), isDeleted},
            {QStringLiteral("created_at"), createdAt.toIso()},
            {QStringLiteral("updated_at"), updatedAt.toIso()}};
}

QJsonObject SignatureCachet::toJson() const
{
    return toJsonObject(toMap());
}

} // namespace app
