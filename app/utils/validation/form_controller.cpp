/*
 * Holds form fields by name and shows errors from two sources in the same place: the local checks
 * and the server's answer. Field errors pass through assignError and the form's error through
 * setFormError; both store a change before emitting its signal and stay silent when nothing
 * changed. m_order keeps the order of addition, which the hash lacks, and drives validation and
 * clearing. Values and errors for names not yet added are ignored, so fields have to be added
 * first.
 */
#include "app/utils/validation/form_controller.h"

#include <QSet>

namespace app {

namespace {

// The first message of one entry of a 422's `errors`.
QString firstServerMessage(const QVariant &entry)
{
    // Blank items are passed over, so a list holding "" and "Requis" gives "Requis"; an empty
    // result makes applyServerErrors skip the entry.
    if (entry.typeId() == QMetaType::QVariantList || entry.typeId() == QMetaType::QStringList) {
        for (const QVariant &item : entry.toList()) {
            const QString text = item.toString().trimmed();
            if (!text.isEmpty())
                return text;
        }
        return QString();
    }
    return entry.toString().trimmed();
}

} // namespace

FormController::FormController(QObject *parent)
    : QObject(parent)
{
}

void FormController::addField(const QString &name, QList<FieldValidator> validators)
{
    // The test comes before operator[], which creates a missing field; in the other order a new
    // name would not reach m_order.
    if (!m_fields.contains(name))
        m_order.append(name);
    m_fields[name].validators = std::move(validators);
}

void FormController::addServerAlias(const QString &serverName, const QString &field)
{
    m_aliases.insert(serverName, field);
}

bool FormController::hasField(const QString &name) const
{
    return m_fields.contains(name);
}

QString FormController::value(const QString &name) const
{
    return m_fields.value(name).value;
}

FormValues FormController::values() const
{
    FormValues out;
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
        out.insert(it.key(), it->value);
    return out;
}

void FormController::setValue(const QString &name, const QString &value)
{
    auto it = m_fields.find(name);
    if (it == m_fields.end())
        return;
    const bool changed = it->value != value;
    it->value = value;
    if (changed)
        Q_EMIT valueChanged(name);
    // The error is cleared even when the value is unchanged, and after valueChanged, so direct
    // listeners to that signal still see the old error.
    assignError(name, std::nullopt);
    setFormError(QString());
}

void FormController::load(const FormValues &values)
{
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        auto field = m_fields.find(it.key());
        if (field == m_fields.end() || field->value == it.value())
            continue;
        field->value = it.value();
        Q_EMIT valueChanged(it.key());
    }
}

bool FormController::validateField(const QString &name)
{
    const auto it = m_fields.constFind(name);
    if (it == m_fields.constEnd())
        return true;
    // Each check also receives the values of the whole form, so one field can be compared with
    // another.
    const FormValues form = values();
    std::optional<ValidationMessage> found;
    for (const FieldValidator &check : it->validators) {
        if (!check)
            continue;
        found = check(it->value, form);
        if (found)
            break;
    }
    assignError(name, found);
    return !found;
}

bool FormController::validate()
{
    bool valid = true;
    // validateField stands left of && so that it runs for each field even after one has failed;
    // swapped, later fields would keep outdated errors.
    for (const QString &name : std::as_const(m_order))
        valid = validateField(name) && valid;
    return valid;
}

std::optional<ValidationMessage> FormController::errorOf(const QString &name) const
{
    return m_fields.value(name).error;
}

QString FormController::errorText(const QString &name) const
{
    const auto error = errorOf(name);
    return error ? error->text() : QString();
}

bool FormController::hasErrors() const
{
    // The form's own error is not counted here.
    for (const Field &field : m_fields) {
        if (field.error)
            return true;
    }
    return false;
}

void FormController::setError(const QString &name, const ValidationMessage &message)
{
    assignError(name, message);
}

void FormController::clearErrors()
{
    for (const QString &name : std::as_const(m_order))
        assignError(name, std::nullopt);
    setFormError(QString());
}

QString FormController::fieldForServerKey(const QString &key) const
{
    // The full key is tried before its first part, so an alias for "eleve.nom" wins over a field
    // "eleve". A head has no dot left and equals its own first part, which ends the recursion
    // after one step.
    if (m_fields.contains(key))
        return key;
    if (m_aliases.contains(key))
        return m_aliases.value(key);
    // "eleve.nom" or "tranches.0": the first part when it is a field.
    const QString head = key.section(QLatin1Char('.'), 0, 0);
    if (head != key)
        return fieldForServerKey(head);
    return QString();
}

bool FormController::applyServerErrors(const QVariantMap &errors)
{
    // A new answer replaces what the last one said.
    for (const QString &name : std::as_const(m_order))
        assignError(name, std::nullopt);
    QSet<QString> placed;
    QString unplaced;
    // The map is sorted by name; a field shows the first message it gets.
    for (auto it = errors.cbegin(); it != errors.cend(); ++it) {
        const QString message = firstServerMessage(it.value());
        if (message.isEmpty())
            continue;
        const QString field = fieldForServerKey(it.key());
        if (field.isEmpty()) {
            // The form has room for one message, so the first that finds no field is kept.
            if (unplaced.isEmpty())
                unplaced = message;
            continue;
        }
        // If "classe_id" is an alias of "classe" and both carry messages, "classe" sorts first and
        // its message stays.
        if (placed.contains(field))
            continue;
        assignError(field, ValidationMessage::fromText(message));
        placed.insert(field);
    }
    // Set even when empty, which clears the form error of an earlier answer.
    setFormError(unplaced);
    return !placed.isEmpty();
}

bool FormController::applyServerAnswer(const QVariantMap &result)
{
    const QVariant errors = result.value(QStringLiteral("errors"));
    if (errors.typeId() == QMetaType::QVariantMap && !errors.toMap().isEmpty()) {
        const bool applied = applyServerErrors(errors.toMap());
        // A map of errors may hold nothing but blank messages; the general message then stands in,
        // so the refusal still shows something.
        if (!applied && formError().isEmpty())
            setFormError(result.value(QStringLiteral("message")).toString());
        return applied;
    }
    for (const QString &name : std::as_const(m_order))
        assignError(name, std::nullopt);
    setFormError(result.value(QStringLiteral("message")).toString());
    return false;
}

void FormController::setSubmitting(bool submitting)
{
    if (m_submitting == submitting)
        return;
    m_submitting = submitting;
    Q_EMIT submittingChanged(submitting);
}

void FormController::assignError(const QString &name, const std::optional<ValidationMessage> &message)
{
    auto it = m_fields.find(name);
    if (it == m_fields.end() || it->error == message)
        return;
    it->error = message;
    Q_EMIT errorChanged(name);
}

void FormController::setFormError(const QString &text)
{
    if (m_formError == text)
        return;
    m_formError = text;
    Q_EMIT formErrorChanged();
}

} // namespace app
