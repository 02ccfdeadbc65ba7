#pragma once

#include "app/data/models/classe.h"
#include "app/data/models/groupe.h"
#include "app/data/models/user.h"
#include "app/modules/users/controllers/users_mode.h"
#include "app/services/users/user_api_service.h"
#include "app/utils/validation/form_controller.h"

#include <QList>

#include <optional>

namespace app {

// The state of the user form of one list: its text fields and their checks
// (the teachers' and parents' forms also check the e-mail's shape and the
// phone's digits; the users' form asks for a role), the role, and the class
// and group assignments with what is known of them. Groups hang on classes:
// no class ticked, no group sent.
class UserForm : public FormController
{
    Q_OBJECT
public:
    static inline const QString kNom = QStringLiteral("nom");
    static inline const QString kPrenom = QStringLiteral("prenom");
    static inline const QString kEmail = QStringLiteral("email");
    static inline const QString kTelephone = QStringLiteral("telephone");
    static inline const QString kAdresse = QStringLiteral("adresse");
    static inline const QString kProfession = QStringLiteral("profession");
    // The users' form only: the chosen role's id as text.
    static inline const QString kRole = QStringLiteral("role");

    explicit UserForm(UsersMode mode, QObject *parent = nullptr);

    UsersMode mode() const { return m_mode; }
    // Whether the form offers a profession, a role choice, the assignments.
    bool hasProfession() const { return m_mode != UsersMode::Enseignants; }
    bool hasRoleChoice() const { return m_mode == UsersMode::Users; }
    bool hasAssignments() const { return m_mode != UsersMode::Parents; }

    qint64 roleId() const { return m_roleId; }
    void setRoleId(qint64 id);

    bool isOpen() const { return m_open; }
    bool isEditing() const { return m_editing.has_value(); }
    const std::optional<User> &editingUser() const { return m_editing; }

    // A new user: everything empty, both selections known (a creation always
    // sends them).
    void openForCreation();
    // An existing user: the fields from the record, the assignments unknown
    // until they are read.
    void openForEdit(const User &user);
    // Closed and emptied.
    void close();
    // A creation the back end refused stays stored under `stored`: the next
    // save goes to that row (still a creation for the back end), with what
    // the form holds.
    void continueAsRetryOf(const User &stored);
    bool retriesCreation() const { return m_retry; }

    // ---- Assignments ----
    const QList<Classe> &availableClasses() const { return m_classes; }
    const QList<Groupe> &availableGroupes() const { return m_groupes; }
    bool loadingClasses() const { return m_loadingClasses; }
    bool loadingGroupes() const { return m_loadingGroupes; }
    const QList<qint64> &selectedClasseIds() const { return m_classeIds; }
    const QList<qint64> &selectedGroupeIds() const { return m_groupeIds; }
    bool classesKnown() const { return m_classesKnown; }
    bool groupesKnown() const { return m_groupesKnown; }

    void setLoadingClasses(bool loading);
    void setAvailableClasses(QList<Classe> classes);
    void setLoadingGroupes(bool loading);
    void setAvailableGroupes(QList<Groupe> groupes);
    // The stored assignments of the edited user (or a failure to read them).
    void setStoredClasses(const std::optional<QList<qint64>> &ids);
    void setStoredGroupes(const std::optional<QList<qint64>> &ids);

    void toggleClasse(qint64 id);
    void toggleGroupe(qint64 id);
    void clearClasses();
    void clearGroupes();
    // Groups take input only while a class is ticked.
    bool groupesEnabled() const { return !m_classeIds.isEmpty(); }

    // What a save sends. An edit sends a class list only when the stored one
    // was read or the user changed it, and a group list only with it.
    UserApiService::UserInput input(std::optional<qint64> instanceId) const;

    // The id of a class or group item; 0 when it has none usable.
    static qint64 itemId(const std::optional<QString> &id);

Q_SIGNALS:
    void openChanged(bool open);
    void roleChanged(qint64 roleId);
    void listsChanged();
    void selectionChanged();

private:
    void emptyAll();

    UsersMode m_mode;
    qint64 m_roleId = 0;
    bool m_open = false;
    bool m_retry = false;
    std::optional<User> m_editing;
    QList<Classe> m_classes;
    QList<Groupe> m_groupes;
    bool m_loadingClasses = false;
    bool m_loadingGroupes = false;
    QList<qint64> m_classeIds;
    QList<qint64> m_groupeIds;
    bool m_classesKnown = false;
    bool m_groupesKnown = false;
};

} // namespace app
