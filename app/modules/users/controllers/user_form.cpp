/*
 * Holds the state of the user form: its field rules, the user being edited, the role, and the
 * chosen classes and groups. Opening empties everything before filling it, so nothing leaks from
 * one user to the next. Beside each selection a flag tells whether it is known; on an edit it
 * stays false until the stored assignments arrive or the user makes a choice. input() reads these
 * flags to decide which lists to send. Throughout, groups depend on classes: without a class there
 * is no group.
 */
#include "app/modules/users/controllers/user_form.h"

#include "app/utils/json_reader.h"

#include <QRegularExpression>

namespace app {

namespace {

// The shape the teachers' and parents' forms accept: text, one "@", text,
// a dot and text after it, no white space.
FieldValidator emailShapeRule()
{
    return [](const QString &value, const FormValues &) -> std::optional<ValidationMessage> {
        static const QRegularExpression shape(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
        const QString text = value.trimmed();
        if (text.isEmpty() || shape.match(text).hasMatch())
            return std::nullopt;
        return ValidationMessage::fromKey(QStringLiteral("users_email_invalid"));
    };
}

// At least 8 digits, whatever else separates them.
FieldValidator phoneDigitsRule()
{
    return [](const QString &value, const FormValues &) -> std::optional<ValidationMessage> {
        const QString text = value.trimmed();
        int digits = 0;
        for (const QChar c : text)
            digits += c.isDigit() ? 1 : 0;
        // "12-34 56.78" has 8 digits and passes; "12 34 567" has 7 and is refused. Blank text is
        // left to the required rule.
        if (text.isEmpty() || digits >= 8)
            return std::nullopt;
        return ValidationMessage::fromKey(QStringLiteral("validation_phone"));
    };
}

FieldValidator roleChosenRule()
{
    return [](const QString &value, const FormValues &) -> std::optional<ValidationMessage> {
        // The role is held as text. Empty or non-numeric text converts to 0 and is refused like
        // any id below 1.
        if (value.trimmed().toLongLong() >= 1)
            return std::nullopt;
        return ValidationMessage::fromKey(QStringLiteral("users_role_required_error"));
    };
}

std::optional<QString> optionalTrimmed(const QString &value)
{
    const QString trimmed = value.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

} // namespace

UserForm::UserForm(UsersMode mode, QObject *parent)
    : FormController(parent)
    , m_mode(mode)
{
    const FieldValidator required = Validators::required();
    addField(kNom, {required});
    addField(kPrenom, {required});
    if (mode == UsersMode::Users) {
        // Any text will do here; the back end judges it.
        addField(kEmail, {required});
        addField(kTelephone, {required});
        addField(kAdresse, {required});
        addField(kProfession);
        addField(kRole, {roleChosenRule()});
        // The server names this field "role_id"; the alias brings its errors to the role field.
        addServerAlias(QStringLiteral("role_id"), kRole);
    } else {
        addField(kEmail, {required, emailShapeRule()});
        addField(kTelephone, {required, phoneDigitsRule()});
        addField(kAdresse);
        if (hasProfession())
            addField(kProfession);
    }
    // Follows the role field when it is edited, and signals only when the number changes, not when
    // the text is merely written differently.
    connect(this, &FormController::valueChanged, this, [this](const QString &name) {
        if (name != kRole)
            return;
        const qint64 id = value(kRole).trimmed().toLongLong();
        if (id != m_roleId) {
            m_roleId = id;
            Q_EMIT roleChanged(id);
        }
    });
}

// Sets the role with or without a role field. An id of 0 or less empties the field, while m_roleId
// keeps the number itself.
void UserForm::setRoleId(qint64 id)
{
    if (hasRoleChoice()) {
        load({{kRole, id > 0 ? QString::number(id) : QString()}});
    }
    // If loading the field has already updated m_roleId through valueChanged, the ids are equal
    // here and roleChanged is not sent twice.
    if (id != m_roleId) {
        m_roleId = id;
        Q_EMIT roleChanged(id);
    }
}

// Returns to a blank form without closing it. Both selections become unknown, which
// openForCreation then overrides.
void UserForm::emptyAll()
{
    FormValues blank;
    for (const QString &name : fieldNames())
        blank.insert(name, QString());
    load(blank);
    clearErrors();
    setRoleId(0);
    m_editing.reset();
    m_retry = false;
    m_classeIds.clear();
    m_groupeIds.clear();
    m_classesKnown = false;
    m_groupesKnown = false;
    Q_EMIT selectionChanged();
}

void UserForm::openForCreation()
{
    emptyAll();
    // A new user has no stored assignments to wait for, so the empty selections are already the
    // true ones.
    m_classesKnown = true;
    m_groupesKnown = true;
    if (!m_open) {
        m_open = true;
        Q_EMIT openChanged(true);
    }
}

// Fills the fields from the user but leaves classes and groups unknown until setStoredClasses and
// setStoredGroupes are called.
void UserForm::openForEdit(const User &user)
{
    emptyAll();
    m_editing = user;
    FormValues values{{kNom, user.nom},
                      {kPrenom, user.prenom},
                      {kEmail, user.email},
                      {kTelephone, user.telephone},
                      {kAdresse, user.adresse.value_or(QString())}};
    if (hasProfession())
        values.insert(kProfession, user.profession.value_or(QString()));
    load(values);
    // emptyAll has set the role to 0, so roleChanged is sent even when the previous user had the
    // same role: from 3 it goes to 0, then to 3 again.
    setRoleId(user.roleId.value_or(0));
    if (!m_open) {
        m_open = true;
        Q_EMIT openChanged(true);
    }
}

// Also ends the submitting state, so the next opening does not start with a form that still counts
// as being sent.
void UserForm::close()
{
    emptyAll();
    setSubmitting(false);
    if (m_open) {
        m_open = false;
        Q_EMIT openChanged(false);
    }
}

// Turns a creation into an edit of the row just stored, keeping the typed values and selections.
// The next input() then takes the edit path and still sends both lists.
void UserForm::continueAsRetryOf(const User &stored)
{
    m_editing = stored;
    m_retry = true;
    // The creation's selections are the stored row's assignments.
    m_classesKnown = true;
    m_groupesKnown = true;
}

// Starting a load empties the list so that old classes are not offered meanwhile; ending one
// leaves the list as it is.
void UserForm::setLoadingClasses(bool loading)
{
    m_loadingClasses = loading;
    if (loading)
        m_classes.clear();
    Q_EMIT listsChanged();
}

void UserForm::setAvailableClasses(QList<Classe> classes)
{
    m_classes = std::move(classes);
    m_loadingClasses = false;
    Q_EMIT listsChanged();
}

void UserForm::setLoadingGroupes(bool loading)
{
    m_loadingGroupes = loading;
    if (loading)
        m_groupes.clear();
    Q_EMIT listsChanged();
}

void UserForm::setAvailableGroupes(QList<Groupe> groupes)
{
    m_groupes = std::move(groupes);
    m_loadingGroupes = false;
    Q_EMIT listsChanged();
}

// Takes the assignments read from the back end. No value means the read gave none: the classes
// become unknown, which is different from an empty list, a user known to have no class.
void UserForm::setStoredClasses(const std::optional<QList<qint64>> &ids)
{
    if (!ids) {
        m_classesKnown = false;
        Q_EMIT selectionChanged();
        return;
    }
    m_classeIds = *ids;
    m_classesKnown = true;
    if (m_classeIds.isEmpty())
        m_groupeIds.clear();
    Q_EMIT selectionChanged();
}

void UserForm::setStoredGroupes(const std::optional<QList<qint64>> &ids)
{
    if (!ids) {
        m_groupesKnown = false;
        Q_EMIT selectionChanged();
        return;
    }
    // A user with no class has no group, whichever read ended first.
    if (m_classesKnown && m_classeIds.isEmpty())
        m_groupeIds.clear();
    else
        m_groupeIds = *ids;
    m_groupesKnown = true;
    Q_EMIT selectionChanged();
}

// A choice by hand makes the selection known, so input() sends it.
void UserForm::toggleClasse(qint64 id)
{
    m_classesKnown = true;
    if (m_classeIds.contains(id))
        m_classeIds.removeAll(id);
    else
        m_classeIds.append(id);
    // Removing the last class drops the groups. They are marked known so that an edit sends the
    // emptied list instead of keeping the stored groups.
    if (m_classeIds.isEmpty() && !m_groupeIds.isEmpty()) {
        m_groupesKnown = true;
        m_groupeIds.clear();
    }
    Q_EMIT selectionChanged();
}

// Ignored while groups are not enabled, so none can be chosen then.
void UserForm::toggleGroupe(qint64 id)
{
    if (!groupesEnabled())
        return;
    m_groupesKnown = true;
    if (m_groupeIds.contains(id))
        m_groupeIds.removeAll(id);
    else
        m_groupeIds.append(id);
    Q_EMIT selectionChanged();
}

// Clears the groups along with the classes, and marks them known only if there were some to clear.
void UserForm::clearClasses()
{
    m_classesKnown = true;
    m_classeIds.clear();
    if (!m_groupeIds.isEmpty()) {
        m_groupesKnown = true;
        m_groupeIds.clear();
    }
    Q_EMIT selectionChanged();
}

void UserForm::clearGroupes()
{
    m_groupesKnown = true;
    m_groupeIds.clear();
    Q_EMIT selectionChanged();
}

// Builds the request from the trimmed fields and the selections. In a mode without a profession,
// or when it is blank, the profession is left unset.
UserApiService::UserInput UserForm::input(std::optional<qint64> instanceId) const
{
    UserApiService::UserInput in;
    in.nom = value(kNom).trimmed();
    in.prenom = value(kPrenom).trimmed();
    in.email = value(kEmail).trimmed();
    in.telephone = value(kTelephone).trimmed();
    in.adresse = value(kAdresse).trimmed();
    in.profession = hasProfession() ? optionalTrimmed(value(kProfession)) : std::nullopt;
    in.roleId = m_roleId;
    in.instanceId = instanceId;
    // This number has no field in the form, so an edit sends back the stored one.
    if (m_editing)
        in.nbreEcole = m_editing->nbreEcole;
    const QList<qint64> groupes = m_classeIds.isEmpty() ? QList<qint64>() : m_groupeIds;
    // A creation always sends both lists, even when empty.
    if (!m_editing) {
        in.classeIds = m_classeIds;
        in.groupeIds = groupes;
        return in;
    }
    // An edit whose stored classes could not be read sends neither list:
    // the stored assignments stay as they are.
    if (m_classesKnown) {
        in.classeIds = m_classeIds;
        // Classes known but groups not: the classes are sent and the groups left unset. With both
        // known and no class chosen, the groups go as an empty list.
        if (m_groupesKnown)
            in.groupeIds = groupes;
    }
    return in;
}

// Turns a text id into a number, with 0 for a missing id, text that does not parse, or a value
// below 1 such as "-3".
qint64 UserForm::itemId(const std::optional<QString> &id)
{
    if (!id)
        return 0;
    const std::optional<qint64> parsed = json::parseIntegerText(id->trimmed());
    return parsed && *parsed >= 1 ? *parsed : 0;
}

} // namespace app
