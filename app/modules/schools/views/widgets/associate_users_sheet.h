#pragma once

#include "app/data/models/school.h"
#include "app/data/models/user.h"
#include "app/shell/kit/request_generation.h"

#include <QCoroTask>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace app {

class WindowOverlay;

// The choice of the users linked to an establishment: validated
// administrators and founders of every establishment or of one, searched
// 350 ms after the last keystroke (the last search asked is the one shown),
// ticked and unticked; the platform's own accounts are never offered. It
// answers the whole selection, or nothing when cancelled.
class AssociateUsersSheet : public QWidget
{
    Q_OBJECT
public:
    enum class RoleFilter { All, Admin, Fondateur };

    explicit AssociateUsersSheet(const QList<User> &linked, QWidget *parent = nullptr);
    ~AssociateUsersSheet() override;

    // Opens it; the confirmed selection, or none.
    static QCoro::Task<std::optional<QList<User>>> choose(QList<User> linked, QWidget *window = nullptr);

    QList<User> selection() const;
    const QList<User> &results() const { return m_results; }
    const QList<School> &schools() const { return m_schools; }
    bool searching() const { return m_searching; }
    QString errorText() const { return m_error; }
    void setSearchDelay(std::chrono::milliseconds delay) { m_timer.setInterval(delay); }

    void onSearchChanged(const QString &text);
    void setRoleFilter(RoleFilter filter);
    void setInstanceFilter(std::optional<qint64> instanceId);
    void toggle(const User &user);
    QCoro::Task<void> search(QString text);
    QCoro::Task<void> loadSchools();

    // The users of an answer the sheet keeps, in order.
    static QList<User> keptUsers(const QList<User> &answered, RoleFilter filter);

Q_SIGNALS:
    void confirmed();

private:
    void show();
    void showSelection();
    void closeWith(bool saved);

    WindowOverlay *m_overlay = nullptr;

    QMap<qint64, User> m_selected;
    QList<qint64> m_order;
    QList<User> m_results;
    QList<School> m_schools;
    std::optional<qint64> m_instance;
    RoleFilter m_role = RoleFilter::All;
    bool m_searching = false;
    bool m_loadingSchools = true;
    QString m_error;
    QTimer m_timer;
    QString m_pending;
    RequestGeneration m_searches;
    QLineEdit *m_search = nullptr;
    QComboBox *m_schoolChoice = nullptr;
    QList<QPushButton *> m_roleChips;
    QWidget *m_chips = nullptr;
    QVBoxLayout *m_list = nullptr;
    QPushButton *m_save = nullptr;
};

} // namespace app
