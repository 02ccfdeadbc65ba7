#pragma once

#include "app/data/models/user.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QToolButton;

namespace app {

class UsersApiController;
class WindowOverlay;

// One user's account, read-only: a header in the primary colour (red for a
// deleted user) with the avatar, name, code and badges; the contact, the
// other information and the account; the identity-card button where the
// program has that screen, "Modifier" with the edit right (the form opens
// once this dialog is gone) and "Fermer". Built once from the record and
// the rights as they are when it opens.
class UserDetailsDialog : public QWidget
{
    Q_OBJECT
public:
    using EditCallback = std::function<void(const User &)>;

    static void open(UsersApiController &controller, const User &user, EditCallback onEdit, QWidget *window = nullptr);

    UserDetailsDialog(UsersApiController &controller, const User &user, EditCallback onEdit, QWidget *overlay);

    QLabel *statusBadge() const { return m_status; }
    QPushButton *cardButton() const { return m_card; }
    QPushButton *editButton() const { return m_edit; }
    QPushButton *closeButton() const { return m_close; }
    // The titles of the sections shown, in order.
    QStringList sectionTitles() const { return m_sections; }
    // The value of a row by its label; empty when the row is not shown.
    QString rowValue(const QString &label) const;

    static QString statusText(const User &user);
    static QString genderText(const User &user);
    static QString createdText(const User &user);

private:
    QWidget *section(const QString &title, const QList<QPair<QString, QString>> &rows);
    void closeOwn();
    void applyStyle();

    QPointer<WindowOverlay> m_overlay;
    bool m_deleted;
    QLabel *m_status = nullptr;
    QPushButton *m_card = nullptr;
    QPushButton *m_edit = nullptr;
    QPushButton *m_close = nullptr;
    QStringList m_sections;
    QHash<QString, QString> m_values;
};

} // namespace app
