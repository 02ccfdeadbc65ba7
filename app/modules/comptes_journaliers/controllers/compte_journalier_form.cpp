/*
 * Keeps the entries for one daily account, checks them and turns them into the map given to the
 * service. The base form holds the fields as text, so the type id is stored as digits and parsed
 * again when read, while the ticked payment accounts live apart in m_externes. startCreate or
 * startEdit fills the form, the rules registered in the constructor judge it, and payload reads it
 * out.
 */
#include "app/modules/comptes_journaliers/controllers/compte_journalier_form.h"

#include "app/services/comptes_journaliers/compte_journalier_statistics.h"

#include <QVariantList>

namespace app {

namespace {

FieldValidator compteRequired(const char *key)
{
    // The rule captures its own copy of the key, so it stays usable after this function has
    // returned.
    const QString k = QString::fromLatin1(key);
    return [k](const QString &value, const FormValues &) -> std::optional<ValidationMessage> {
        if (value.trimmed().isEmpty())
            return ValidationMessage::fromKey(k);
        return std::nullopt;
    };
}

} // namespace

CompteJournalierForm::CompteJournalierForm(QObject *parent)
    : FormController(parent)
{
    addField(kNom, {compteRequired("compte_journalier_nom_required")});
    addField(kNumero);
    // A blank balance passes because payload sends it as "0"; other text has to be accepted by
    // wholeFrancs.
    addField(kSolde, {[](const QString &value, const FormValues &) -> std::optional<ValidationMessage> {
                 if (value.trimmed().isEmpty() || CompteJournalierStatistics::wholeFrancs(value))
                     return std::nullopt;
                 return ValidationMessage::fromKey(QStringLiteral("compte_journalier_solde_invalid"));
             }});
    addField(kType, {compteRequired("compte_journalier_type_required")});
}

void CompteJournalierForm::startCreate()
{
    clear();
}

void CompteJournalierForm::startEdit(const CompteJournalier &compte)
{
    clearErrors();
    // The whole account is kept because its id is not a form field; edited() gives it back when
    // the form is submitted.
    m_editing = compte;
    setValue(kNom, compte.nomCompte);
    setValue(kNumero, compte.numeroCompte.value_or(QString()));
    setValue(kSolde, compte.montantSolde.value_or(QStringLiteral("0")));
    setSelectedTypeId(compte.typeCompteJournalierId);
    m_externes.reset(compte.apiExterneIds(), compte.defaultApiExterneId());
    Q_EMIT externesChanged();
    Q_EMIT modeChanged();
}

void CompteJournalierForm::clear()
{
    // isEditing() looks at m_editing alone, so this reset is what puts the form back in creation
    // mode.
    m_editing.reset();
    for (const QString &field : {kNom, kNumero, kSolde, kType})
        setValue(field, QString());
    m_externes.reset();
    clearErrors();
    Q_EMIT externesChanged();
    Q_EMIT modeChanged();
}

std::optional<qint64> CompteJournalierForm::selectedTypeId() const
{
    bool ok = false;
    const qint64 id = value(kType).toLongLong(&ok);
    // With no type chosen the text is empty and fails to parse, which gives no id; "12" gives 12.
    if (!ok)
        return std::nullopt;
    return id;
}

void CompteJournalierForm::setSelectedTypeId(std::optional<qint64> id)
{
    setValue(kType, id ? QString::number(*id) : QString());
}

void CompteJournalierForm::toggleApiExterne(qint64 id)
{
    m_externes.toggle(id);
    Q_EMIT externesChanged();
}

void CompteJournalierForm::setDefaultApiExterne(qint64 id)
{
    m_externes.setDefault(id);
    Q_EMIT externesChanged();
}

QVariantMap CompteJournalierForm::payload(const QString &typeNom) const
{
    QVariantList ids;
    for (qint64 id : m_externes.ticked())
        ids << id;
    const QString solde = value(kSolde).trimmed();
    const auto typeId = selectedTypeId();
    const auto defaultId = m_externes.defaultId();
    // A missing type or default account keeps its key with an invalid QVariant rather than being
    // left out. A balance of only spaces is trimmed to nothing and goes out as "0".
    return {{kNom, value(kNom).trimmed()},
            {kNumero, value(kNumero).trimmed()},
            {kSolde, solde.isEmpty() ? QStringLiteral("0") : solde},
            {kType, typeId ? QVariant(*typeId) : QVariant()},
            {QStringLiteral("methode_paiement"), typeNom.trimmed()},
            {QStringLiteral("api_externe_ids"), ids},
            {QStringLiteral("default_api_externe_id"), defaultId ? QVariant(*defaultId) : QVariant()}};
}

} // namespace app
