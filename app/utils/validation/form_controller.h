#pragma once

#include "app/utils/validation/validation_message.h"
#include "app/utils/validation/validators.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace app {

// The state of a form as a controller holds it: each field's value, its
// checks and its error, the form's own error and whether it is being sent.
// Errors are kept as translation keys and shown in the current language;
// those of a refused submission (a 422's `errors`) are kept as the back end
// wrote them and land on the field they name. Editing a field clears its
// error. Views show it through AppForm::bind.
class FormController : public QObject {
    Q_OBJECT
public:
    explicit FormController(QObject *parent = nullptr);

    // Fields are checked in the order they were added. Adding a name again
    // replaces its checks and keeps its value.
    void addField(const QString &name, QList<FieldValidator> validators = {});
    // The back end names the field `serverName` (for instance
    // "classe_id" for the field "classe").
    void addServerAlias(const QString &serverName, const QString &field);
    bool hasField(const QString &name) const;
    QStringList fieldNames() const { return m_order; }

    QString value(const QString &name) const;
    FormValues values() const;
    // An edit: the field's error and the form's error are cleared.
    void setValue(const QString &name, const QString &value);
    // Values from a record, without clearing anything.
    void load(const FormValues &values);

    // Runs every field's checks; each field keeps its first failing message.
    bool validate();
    bool validateField(const QString &name);

    std::optional<ValidationMessage> errorOf(const QString &name) const;
    // The text shown under the field; empty when it is fine.
    QString errorText(const QString &name) const;
    bool hasErrors() const;
    void setError(const QString &name, const ValidationMessage &message);
    void clearErrors();
    // A message that belongs to no field (a refusal naming an unknown one).
    QString formError() const { return m_formError; }

    // The field errors of a refused submission: `errors` maps a field name
    // (or an alias, or a dotted path whose first part is a field) to a list
    // of messages or one message; each field shows its first message, and
    // the errors of an earlier answer or check go.
    // Messages for no known field become the form's error. Answers whether a
    // field got one.
    bool applyServerErrors(const QVariantMap &errors);
    // A service's result map: its "errors" when there are any, else its
    // "message" as the form's error (field errors of an earlier answer go).
    bool applyServerAnswer(const QVariantMap &result);

    bool isSubmitting() const { return m_submitting; }
    void setSubmitting(bool submitting);

Q_SIGNALS:
    void valueChanged(const QString &name);
    void errorChanged(const QString &name);
    void formErrorChanged();
    void submittingChanged(bool submitting);

private:
    struct Field {
        QString value;
        QList<FieldValidator> validators;
        std::optional<ValidationMessage> error;
    };
    void assignError(const QString &name, const std::optional<ValidationMessage> &message);
    void setFormError(const QString &text);
    QString fieldForServerKey(const QString &key) const;

    QHash<QString, Field> m_fields;
    QStringList m_order;
    QHash<QString, QString> m_aliases;
    QString m_formError;
    bool m_submitting = false;
};

} // namespace app
