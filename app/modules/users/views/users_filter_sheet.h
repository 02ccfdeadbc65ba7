#pragma once

#include "app/widgets/bottom_sheet_frame.h"

#include <QList>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace app {

class UsersApiController;
class WindowOverlay;

// The filters of a users list in a sheet from the bottom edge: the state
// chips, the role (the all-users list only), the establishment (a platform
// administrator only) and the deleted users. Each choice goes to the
// controller at once, so the rows follow; "Appliquer" asks the back end
// again and closes, "Réinitialiser" empties the criteria and stays open.
class UsersFilterSheet : public BottomSheetFrame
{
    Q_OBJECT
public:
    static UsersFilterSheet *open(UsersApiController &controller, QWidget *host = nullptr);

    WindowOverlay *overlay() const { return m_overlay; }
    const QList<QPushButton *> &statusChips() const { return m_chips; }
    QComboBox *roleChoice() const { return m_role; }
    QLineEdit *schoolField() const { return m_school; }
    QCheckBox *deletedOption() const { return m_deleted; }
    QPushButton *applyButton() const { return m_apply; }
    QPushButton *resetButton() const { return m_reset; }

    // The status values of the chips, in order ("" is every state).
    static QStringList statusValues();

private:
    UsersFilterSheet(UsersApiController &controller, WindowOverlay *overlay);
    void place(const QSize &window);
    void sync();
    void fillRoles();
    void applyStyle();

    QPointer<UsersApiController> m_controller;
    WindowOverlay *m_overlay;
    QList<QPushButton *> m_chips;
    QComboBox *m_role = nullptr;
    QLineEdit *m_school = nullptr;
    QCheckBox *m_deleted = nullptr;
    QPushButton *m_apply = nullptr;
    QPushButton *m_reset = nullptr;
    bool m_syncing = false;
};

} // namespace app
