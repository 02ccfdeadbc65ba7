#pragma once

#include "app/data/models/user.h"

#include <QCoroTask>
#include <QFrame>

#include <optional>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace app {

// The founders and administrators of one establishment, read-only: the
// establishment's users that are staff, plus its owner when the answer
// leaves him out, founders first. Shown to the platform role only.
class SchoolDetailsUsersSection : public QFrame
{
    Q_OBJECT
public:
    struct Row
    {
        User user;
        bool fondateur = false;
        bool admin = false;
    };

    SchoolDetailsUsersSection(qint64 instanceId, std::optional<qint64> ownerId, bool wide, QWidget *parent = nullptr);

    const QList<Row> &rows() const { return m_rows; }
    bool loading() const { return m_loading; }
    QString errorText() const { return m_error; }
    QCoro::Task<void> load();

    // The rows of an answer: staff only, one per id (the later in place of
    // the first), founders first then by full name.
    static QList<Row> staffRows(const QList<User> &users, std::optional<qint64> ownerId);

private:
    void show();

    qint64 m_instanceId;
    std::optional<qint64> m_ownerId;
    bool m_loading = true;
    QString m_error;
    QList<Row> m_rows;
    QLabel *m_count = nullptr;
    QToolButton *m_refresh = nullptr;
    QVBoxLayout *m_body = nullptr;
};

} // namespace app
