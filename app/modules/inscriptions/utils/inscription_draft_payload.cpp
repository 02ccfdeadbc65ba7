/*
 * Converts an enrolment draft between the form structure and the nested map that is stored, and
 * derives the few texts a list of drafts shows. toMap trims typed text and writes the four blocks
 * along with the step and the re-enrolment flag; fromMap reads the same keys back, replacing what
 * it cannot use by defaults. The two must change together, since a key renamed on one side is
 * silently read as missing on the other. The helpers above them settle what counts as absent, true
 * or a date.
 */
#include "app/modules/inscriptions/utils/inscription_draft_payload.h"

#include "app/database/daos/cache_values.h"

#include <QDate>
#include <QRegularExpression>

#include <algorithm>

namespace app {

namespace {

// An absent value becomes an invalid QVariant, which draftOptionalText reads back as absent, so
// "none" survives the round trip and stays distinct from an empty text.
QVariant draftTextOrNull(const std::optional<QString> &text)
{
    return text ? QVariant(*text) : QVariant();
}

QVariant draftIntOrNull(const std::optional<qint64> &value)
{
    return value ? QVariant(*value) : QVariant();
}

// Missing and null both give none; an empty text is kept as a present value.
std::optional<QString> draftOptionalText(const QVariantMap &map, const char *key)
{
    const QVariant value = map.value(QString::fromLatin1(key));
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toString();
}

// The fallback replaces only a missing or null value. An empty "genre", for instance, stays empty
// and does not become "Masculin".
QString draftTextOf(const QVariantMap &map, const char *key, const QString &fallback = QString())
{
    return draftOptionalText(map, key).value_or(fallback);
}

std::optional<qint64> draftOptionalInt(const QVariantMap &map, const char *key)
{
    return cachevalues::parseInt(map.value(QString::fromLatin1(key)));
}

// Accepts a real boolean only: the number 1 or the text "true" counts as false.
bool draftIsTrue(const QVariant &value)
{
    return value.typeId() == QMetaType::Bool && value.toBool();
}

bool draftIsMap(const QVariant &value)
{
    return value.typeId() == QMetaType::QVariantMap;
}

// Tries the formats from the most to the least precise and keeps the first valid result. Blank or
// unreadable text gives none, never an invalid QDateTime, so callers need only test the optional.
std::optional<QDateTime> draftParseIso(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    QDateTime parsed = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(trimmed, Qt::ISODate);
    if (!parsed.isValid()) {
        // Fractions longer than milliseconds, as some back ends write them.
        static const QRegularExpression fraction(QStringLiteral("^(.{19})\\.\\d+(.*)$"));
        // The first 19 characters are the stamp down to the seconds. "2015-03-04T08:30:00.123456Z"
        // loses ".123456" and is parsed as "2015-03-04T08:30:00Z", keeping its zone suffix.
        const auto match = fraction.match(trimmed);
        if (match.hasMatch())
            parsed = QDateTime::fromString(match.captured(1) + match.captured(2), Qt::ISODate);
    }
    if (!parsed.isValid()) {
        const QDate day = QDate::fromString(trimmed.left(10), QStringLiteral("yyyy-MM-dd"));
        // The length test keeps a date followed by other text from passing as that date alone.
        if (day.isValid() && (trimmed.size() == 10))
            parsed = QDateTime(day, QTime(0, 0));
    }
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

// Leaves out blank parts, so a single name comes back without a stray space and two blank ones
// give an empty text, which label() tests for.
QString draftJoined(const QString &first, const QString &second)
{
    QStringList parts;
    for (const QString &part : {first.trimmed(), second.trimmed()})
        if (!part.isEmpty())
            parts << part;
    return parts.join(QLatin1Char(' '));
}

} // namespace

// Writes each block whatever the form's has... flags say; those only report what fromMap found.
// Optional values are written as null and their keys stay in the map, except for the transaction
// id.
QVariantMap InscriptionDraftPayload::toMap(const InscriptionDraftForm &form)
{
    const auto &p = form.parent;
    const QVariantMap parent{
        {QStringLiteral("id"), draftTextOrNull(p.id)},
        {QStringLiteral("nom"), p.nom.trimmed()},
        {QStringLiteral("prenom"), p.prenom.trimmed()},
        {QStringLiteral("telephone"), p.telephone.trimmed()},
        {QStringLiteral("email"), p.email.trimmed()},
        {QStringLiteral("adresse"), p.adresse.trimmed()},
        {QStringLiteral("profession"), p.profession.trimmed()},
    };
    const auto &e = form.eleve;
    // The birth date is written from its own fields without zone or offset, so no conversion can
    // move it to a neighbouring day. An empty photo is written as null and comes back as an empty
    // text.
    const QVariantMap eleve{
        {QStringLiteral("id"), draftTextOrNull(e.id)},
        {QStringLiteral("nom"), e.nom.trimmed()},
        {QStringLiteral("prenom"), e.prenom.trimmed()},
        {QStringLiteral("matricule"), e.matricule.trimmed()},
        {QStringLiteral("genre"), e.genre},
        {QStringLiteral("pere"), e.pere.trimmed()},
        {QStringLiteral("mere"), e.mere.trimmed()},
        {QStringLiteral("date_naissance"),
         e.dateNaissance ? QVariant(e.dateNaissance->toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")))
                         : QVariant()},
        {QStringLiteral("lieu_naissance"), e.lieuNaissance.trimmed()},
        {QStringLiteral("telephone"), e.telephone.trimmed()},
        {QStringLiteral("telephone2"), e.telephone2.trimmed()},
        {QStringLiteral("adresse"), e.adresse.trimmed()},
        {QStringLiteral("email"), e.email.trimmed()},
        {QStringLiteral("photo_base64"), e.photoBase64.isEmpty() ? QVariant() : QVariant(e.photoBase64)},
    };
    const auto &g = form.programme;
    const QVariantMap programme{
        {QStringLiteral("cycle"), g.cycle},
        {QStringLiteral("classe_id"), draftTextOrNull(g.classeId)},
        {QStringLiteral("groupe_id"), draftTextOrNull(g.groupeId)},
        {QStringLiteral("option"), draftTextOrNull(g.option)},
    };
    const auto &f = form.frais;
    QVariantList fournitures;
    for (qint64 id : f.fraisFournitureIds)
        fournitures << id;
    QVariantMap echeances;
    for (auto it = f.echeanceAmounts.cbegin(); it != f.echeanceAmounts.cend(); ++it)
        echeances.insert(it.key(), it.value());
    // Some values are settled here and not copied: "payer_frais_fourniture" follows from whether
    // the id list holds anything, the form's own flag being unread. Missing dates become an empty
    // list and a missing payment mode becomes "mois", so after a round trip both are present.
    QVariantMap frais{
        {QStringLiteral("remise"), f.remise.trimmed()},
        {QStringLiteral("remise_type"), f.remiseType},
        {QStringLiteral("remise_inscription"), f.remiseInscription.trimmed()},
        {QStringLiteral("avance"), f.avance.trimmed()},
        {QStringLiteral("payer_avance"), f.payerAvance},
        {QStringLiteral("payer_frais_fourniture"), !f.fraisFournitureIds.isEmpty()},
        {QStringLiteral("frais_fourniture_ids"), fournitures},
        {QStringLiteral("nombre_avance_mois"), f.nombreAvanceMois},
        {QStringLiteral("nombre_avance_tranches"), f.nombreAvanceTranches},
        {QStringLiteral("selected_dates"), QVariant(f.selectedDates.value_or(QStringList()))},
        {QStringLiteral("echeance_amounts"), echeances},
        {QStringLiteral("modalite_paiement"), f.modalitePaiement.value_or(QStringLiteral("mois"))},
        {QStringLiteral("appliquer_remise_annuelle"), f.appliquerRemiseAnnuelle},
        {QStringLiteral("compte_journalier_inscription_id"), draftIntOrNull(f.compteJournalierInscriptionId)},
        {QStringLiteral("compte_journalier_scolarite_id"), draftIntOrNull(f.compteJournalierScolariteId)},
        {QStringLiteral("api_externe_inscription_id"), draftIntOrNull(f.apiExterneInscriptionId)},
        {QStringLiteral("api_externe_scolarite_id"), draftIntOrNull(f.apiExterneScolariteId)},
        {QStringLiteral("paiement_manuel_sans_api"), f.paiementManuelSansApi},
        {QStringLiteral("moyen_paiement_direct"), draftTextOrNull(f.moyenPaiementDirect)},
    };
    // The key exists only for a real transaction, so its presence in a payload means there is an
    // id to resume with.
    if (f.djomyTransactionId && !f.djomyTransactionId->trimmed().isEmpty())
        frais.insert(QStringLiteral("djomy_transaction_id"), f.djomyTransactionId->trimmed());
    return QVariantMap{
        {QStringLiteral("currentStep"), form.currentStep},
        {QStringLiteral("parent"), parent},
        {QStringLiteral("eleve"), eleve},
        {QStringLiteral("programme"), programme},
        {QStringLiteral("frais"), frais},
        {QStringLiteral("force_as_reinscription"), form.forceAsReinscription},
    };
}

// Starts from a default form and fills in what the payload holds, so a skipped block or value
// keeps the defaults of InscriptionDraftForm. Malformed content does not make the call fail.
InscriptionDraftForm InscriptionDraftPayload::fromMap(const QVariantMap &payload)
{
    InscriptionDraftForm form;

    const QVariant parentValue = payload.value(QStringLiteral("parent"));
    // Tells an absent block from one with empty fields: both leave the texts empty, and only this
    // flag lets the caller see the difference.
    form.hasParent = draftIsMap(parentValue);
    if (form.hasParent) {
        const QVariantMap p = parentValue.toMap();
        form.parent.id = draftOptionalText(p, "id");
        form.parent.nom = draftTextOf(p, "nom");
        form.parent.prenom = draftTextOf(p, "prenom");
        form.parent.telephone = draftTextOf(p, "telephone");
        form.parent.email = draftTextOf(p, "email");
        form.parent.adresse = draftTextOf(p, "adresse");
        form.parent.profession = draftTextOf(p, "profession");
    }

    const QVariant eleveValue = payload.value(QStringLiteral("eleve"));
    form.hasEleve = draftIsMap(eleveValue);
    if (form.hasEleve) {
        const QVariantMap e = eleveValue.toMap();
        form.eleve.id = draftOptionalText(e, "id");
        form.eleve.nom = draftTextOf(e, "nom");
        form.eleve.prenom = draftTextOf(e, "prenom");
        form.eleve.matricule = draftTextOf(e, "matricule");
        form.eleve.genre = draftTextOf(e, "genre", QStringLiteral("Masculin"));
        form.eleve.pere = draftTextOf(e, "pere");
        form.eleve.mere = draftTextOf(e, "mere");
        // A missing date arrives here as an empty text, which the parser turns into none.
        form.eleve.dateNaissance = draftParseIso(draftTextOf(e, "date_naissance"));
        form.eleve.lieuNaissance = draftTextOf(e, "lieu_naissance");
        form.eleve.telephone = draftTextOf(e, "telephone");
        form.eleve.telephone2 = draftTextOf(e, "telephone2");
        form.eleve.adresse = draftTextOf(e, "adresse");
        form.eleve.email = draftTextOf(e, "email");
        form.eleve.photoBase64 = draftTextOf(e, "photo_base64");
    }

    const QVariant programmeValue = payload.value(QStringLiteral("programme"));
    form.hasProgramme = draftIsMap(programmeValue);
    if (form.hasProgramme) {
        const QVariantMap g = programmeValue.toMap();
        form.programme.cycle = draftTextOf(g, "cycle");
        form.programme.classeId = draftOptionalText(g, "classe_id");
        form.programme.groupeId = draftOptionalText(g, "groupe_id");
        const auto option = draftOptionalText(g, "option");
        // An empty option is treated as no option, whereas the class and group ids above keep an
        // empty text.
        if (option && !option->isEmpty())
            form.programme.option = option;
    }

    const QVariant fraisValue = payload.value(QStringLiteral("frais"));
    form.hasFrais = draftIsMap(fraisValue);
    if (form.hasFrais) {
        const QVariantMap f = fraisValue.toMap();
        auto &out = form.frais;
        out.remise = draftTextOf(f, "remise");
        out.remiseInscription = draftTextOf(f, "remise_inscription");
        out.avance = draftTextOf(f, "avance");
        out.remiseType = draftTextOf(f, "remise_type", QStringLiteral("montant"));
        out.payerAvance = draftTextOf(f, "payer_avance", QStringLiteral("OUI"));
        const QVariant ids = f.value(QStringLiteral("frais_fourniture_ids"));
        // Both list types are accepted because toMap puts a QStringList in the map for the dates,
        // while a map decoded from JSON carries a QVariantList.
        if (ids.typeId() == QMetaType::QVariantList || ids.typeId() == QMetaType::QStringList) {
            for (const QVariant &element : ids.toList()) {
                const auto id = cachevalues::parseInt(element);
                // Entries that are not integers, or are below 1, are dropped: [3, 0, "x", 5]
                // leaves 3 and 5.
                if (id && *id >= 1)
                    out.fraisFournitureIds << *id;
            }
        }
        const QVariant payerFourniture = f.value(QStringLiteral("payer_frais_fourniture"));
        // Any id kept above is enough to set the flag. Failing that, the stored flag decides, and
        // here the integer 1 counts as well as a boolean true.
        out.payerFraisFourniture = !out.fraisFournitureIds.isEmpty() || draftIsTrue(payerFourniture)
                                   || cachevalues::parseInt(payerFourniture) == 1;
        out.nombreAvanceMois = int(draftOptionalInt(f, "nombre_avance_mois").value_or(0));
        // The fallback is 1, unlike the 0 for months, to match the default of the structure.
        out.nombreAvanceTranches = int(draftOptionalInt(f, "nombre_avance_tranches").value_or(1));
        const QVariant dates = f.value(QStringLiteral("selected_dates"));
        if (dates.typeId() == QMetaType::QVariantList || dates.typeId() == QMetaType::QStringList) {
            QStringList texts;
            for (const QVariant &date : dates.toList())
                texts << date.toString();
            out.selectedDates = texts;
        }
        const QVariant amounts = f.value(QStringLiteral("echeance_amounts"));
        if (draftIsMap(amounts)) {
            const QVariantMap map = amounts.toMap();
            for (auto it = map.cbegin(); it != map.cend(); ++it) {
                bool ok = false;
                // The plain conversion comes first and parseDouble only takes over when it fails.
                // An amount that neither can read, or that makes parseDouble throw, becomes 0.0,
                // so one bad entry does not lose the rest of the draft.
                double amount = it.value().toDouble(&ok);
                if (!ok) {
                    try {
                        amount = cachevalues::parseDouble(it.value()).value_or(0.0);
                    } catch (...) {
                        amount = 0.0;
                    }
                }
                // The key is kept even when its amount fell back to 0.0, so no due date vanishes
                // from the map.
                out.echeanceAmounts.insert(it.key(), amount);
            }
        }
        const QString modalite = draftTextOf(f, "modalite_paiement");
        // Other texts leave the mode unset, so the caller can tell "not given" from a real choice.
        if (modalite == QLatin1String("mois") || modalite == QLatin1String("tranche"))
            out.modalitePaiement = modalite;
        out.appliquerRemiseAnnuelle = draftIsTrue(f.value(QStringLiteral("appliquer_remise_annuelle")));
        out.paiementManuelSansApi = draftIsTrue(f.value(QStringLiteral("paiement_manuel_sans_api")));
        out.compteJournalierInscriptionId = draftOptionalInt(f, "compte_journalier_inscription_id");
        out.compteJournalierScolariteId = draftOptionalInt(f, "compte_journalier_scolarite_id");
        out.apiExterneInscriptionId = draftOptionalInt(f, "api_externe_inscription_id");
        out.apiExterneScolariteId = draftOptionalInt(f, "api_externe_scolarite_id");
        out.moyenPaiementDirect = draftOptionalText(f, "moyen_paiement_direct");
        const auto transaction = draftOptionalText(f, "djomy_transaction_id");
        // The same blank test as in toMap: a blank id must not pass for a completed payment.
        if (transaction && !transaction->trimmed().isEmpty())
            out.djomyTransactionId = transaction->trimmed();
    }

    form.forceAsReinscription = draftIsTrue(payload.value(QStringLiteral("force_as_reinscription")));
    const auto step = cachevalues::parseInt(payload.value(QStringLiteral("currentStep")));
    // Limits the step to 0..2: 7 becomes 2, -1 and a missing step become 0. Clamping is done on
    // the 64-bit value, before the cast, so a huge number cannot wrap into the range.
    form.currentStep = int(std::clamp<qint64>(step.value_or(0), 0, 2));
    return form;
}

// First name then surname; one of the two is enough for the student to be chosen over the parent.
QString InscriptionDraftPayload::label(const InscriptionDraftForm &form, const QString &untitled)
{
    const QString eleve = draftJoined(form.eleve.prenom, form.eleve.nom);
    if (!eleve.isEmpty())
        return eleve;
    const QString parent = draftJoined(form.parent.prenom, form.parent.nom);
    if (!parent.isEmpty())
        return parent;
    return untitled;
}

bool InscriptionDraftPayload::holdsMinimum(const InscriptionDraftForm &form)
{
    // One text that is not blank suffices, and spaces alone do not count. Other fields, such as
    // the registration number or an address, do not make a draft worth keeping by themselves.
    for (const QString *text : {&form.eleve.nom, &form.eleve.prenom, &form.parent.nom, &form.parent.prenom,
                                &form.parent.telephone})
        if (!text->trimmed().isEmpty())
            return true;
    return false;
}

// Since 0 stands for "no id", a caller cannot tell a stored 0 from an unreadable value.
qint64 InscriptionDraftPayload::rowId(const QVariant &id)
{
    return cachevalues::parseInt(id).value_or(0);
}

QString InscriptionDraftPayload::formatDate(const QString &iso)
{
    if (iso.trimmed().isEmpty())
        return QStringLiteral("-");
    const auto parsed = draftParseIso(iso);
    // The text is returned as it came, untrimmed, so the user still sees what was stored.
    if (!parsed)
        return iso;
    // "2015-03-04T23:30:00Z" gives "04/03/2015" wherever it is read, because date() returns the
    // day in the stamp's own zone.
    return parsed->date().toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace app
