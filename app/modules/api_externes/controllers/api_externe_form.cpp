/*
 * Holds the account form's fields, their checks and the state of an edit. startEdit shows the list
 * record and enters Loading; applyDetails or detailsFailed then ends that state and emits
 * detailsSettled, which a pending save waits for. Token and secret start blank on an edit, and
 * fields() reports them only when something was typed.
 */
#include "app/modules/api_externes/controllers/api_externe_form.h"

#include <QUrl>

namespace app {

namespace {

std::optional<ValidationMessage> apiExterneRequired(const QString &value, const char *key)
{
    if (value.trimmed().isEmpty())
        return ValidationMessage::fromKey(QString::fromLatin1(key));
    return std::nullopt;
}

// Blank input becomes no value instead of an empty string, so an untouched credential can be told
// from a typed one.
std::optional<QString> apiExterneTyped(const QString &value)
{
    const QString trimmed = value.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

} // namespace

QStringList ApiExterneForm::methods()
{
    return {QStringLiteral("GET"), QStringLiteral("POST"), QStringLiteral("PUT"), QStringLiteral("PATCH"),
            QStringLiteral("DELETE")};
}

ApiExterneForm::ApiExterneForm(QObject *parent)
    : FormController(parent)
{
    addField(kNom, {[](const QString &value, const FormValues &) {
                 return apiExterneRequired(value, "api_externe_nom_required");
             }});
    addField(kType);
    // Emptiness is tested first, so a blank address gets the "required" message and not the
    // "invalid" one.
    addField(kUrl, {[](const QString &value, const FormValues &) -> std::optional<ValidationMessage> {
                 if (auto missing = apiExterneRequired(value, "api_externe_url_required"))
                     return missing;
                 // Any scheme will do (ftp too); a bare host name will not.
                 const QUrl url(value.trimmed(), QUrl::StrictMode);
                 if (!url.isValid() || url.scheme().isEmpty())
                     return ValidationMessage::fromKey(QStringLiteral("api_externe_url_invalid"));
                 return std::nullopt;
             }});
    addField(kMethod);
    addField(kPort);
    addField(kTimeout);
    addField(kToken);
    addField(kSecret);
    // Must come after the fields are added, since it resets them by walking fieldNames().
    startCreate();
}

void ApiExterneForm::startCreate()
{
    m_editing.reset();
    m_details = Details::None;
    m_filled.clear();
    for (const QString &name : fieldNames())
        setValue(name, QString());
    setValue(kMethod, kDefaultMethod);
    setValue(kTimeout, kDefaultTimeout);
    clearErrors();
    Q_EMIT modeChanged();
}

void ApiExterneForm::startEdit(const ApiExterne &account)
{
    clearErrors();
    ApiExterne shown = ApiExterneApiService::withoutSecrets(account);
    m_editing = shown;
    m_details = Details::Loading;
    m_filled.clear();
    fill(shown, false);
    // fill does not touch the two credentials, so without this they would keep what was typed for
    // the previous account.
    setValue(kToken, QString());
    setValue(kSecret, QString());
    Q_EMIT modeChanged();
}

// m_filled remembers what was last put in each field by code. With onlyUntouched, a field that
// differs from it was changed by the user and is kept: filled with "A" and edited to "B", it stays
// "B" when the details bring "C".
void ApiExterneForm::fill(const ApiExterne &account, bool onlyUntouched)
{
    const QMap<QString, QString> values{
        {kNom, account.nom},
        {kType, account.type.value_or(QString())},
        {kUrl, account.url},
        {kMethod, account.method.value_or(QString()).isEmpty() ? kDefaultMethod : *account.method},
        {kPort, account.portApi.value_or(QString())},
        {kTimeout, account.timeout.value_or(QString()).isEmpty() ? kDefaultTimeout : *account.timeout},
    };
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (onlyUntouched && value(it.key()) != m_filled.value(it.key()))
            continue;
        setValue(it.key(), it.value());
        m_filled.insert(it.key(), it.value());
    }
}

// Details for an account no longer being edited are dropped.
void ApiExterneForm::applyDetails(const ApiExterne &details)
{
    if (!m_editing || m_editing->id != details.id)
        return;
    ApiExterne shown = ApiExterneApiService::withoutSecrets(details);
    fill(shown, true);
    m_editing = shown;
    // Set before the signal, because the save it wakes reads this state.
    m_details = Details::Ready;
    Q_EMIT detailsSettled();
}

void ApiExterneForm::detailsFailed(const QString &id)
{
    if (!m_editing || m_editing->id.value_or(QString()) != id)
        return;
    m_details = Details::Failed;
    Q_EMIT detailsSettled();
}

bool ApiExterneForm::editedHasToken() const
{
    return m_editing && m_editing->hasToken.value_or(false);
}

bool ApiExterneForm::editedHasSecret() const
{
    return m_editing && m_editing->hasSecretKey.value_or(false);
}

// Gives trimmed values; a blank method falls back to the default, while a blank timeout or port
// stays empty.
ApiExterneApiService::Fields ApiExterneForm::fields() const
{
    ApiExterneApiService::Fields fields;
    fields.nom = value(kNom).trimmed();
    fields.url = value(kUrl).trimmed();
    fields.type = value(kType).trimmed();
    const QString method = value(kMethod).trimmed();
    fields.method = method.isEmpty() ? kDefaultMethod : method;
    fields.portApi = value(kPort).trimmed();
    fields.timeout = value(kTimeout).trimmed();
    fields.token = apiExterneTyped(value(kToken));
    fields.secretKey = apiExterneTyped(value(kSecret));
    return fields;
}

} // namespace app
