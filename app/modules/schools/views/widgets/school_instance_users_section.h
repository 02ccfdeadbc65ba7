#pragma once

#include "app/data/models/user.h"

#include <QCoroTask>
#include <QFrame>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace app {

// The users linked to one establishment (who may switch to it), for the
// platform role: the list, removal after a question, and the association
// sheet whose confirmed choice becomes the whole new set.
class SchoolInstanceUsersSection : public QFrame
{
    Q_OBJECT
public:
    SchoolInstanceUsersSection(qint64 instanceId, bool wide, QWidget *parent = nullptr);

    const QList<User> &users() const { return m_users; }
    bool loading() const { return m_loading; }
    bool saving() const { return m_saving; }
    QString errorText() const { return m_error; }

    QCoro::Task<void> load();
    QCoro::Task<void> removeUser(User user);
    QCoro::Task<void> saveIds(QList<qint64> ids, QList<User> users);
    QCoro::Task<void> openAssociatePicker();

private:
    void show();

    qint64 m_instanceId;
    bool m_loading = true;
    bool m_saving = false;
    QString m_error;
    QList<User> m_users;
    QLabel *m_count = nullptr;
    QToolButton *m_refresh = nullptr;
    QToolButton *m_add = nullptr;
    QVBoxLayout *m_body = nullptr;
};

} // namespace app
