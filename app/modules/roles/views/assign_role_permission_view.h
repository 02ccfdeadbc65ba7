#pragma once

#include <QList>
#include <QWidget>

class QGridLayout;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QToolButton;

namespace app {

class AssignRolePermissionController;
class PermissionGroupCard;
class StateView;

// The "/assign-role-permission" screen: the header band (the role's name,
// the granted count over the total, the count of changes waiting, and the
// push, select-all, deselect-all and back buttons), the error banner, then
// the groups of keys as cards in one to four columns, or the loading or
// empty state. Everything it shows is the controller's.
class AssignRolePermissionView : public QWidget
{
    Q_OBJECT
public:
    explicit AssignRolePermissionView(AssignRolePermissionController &controller, QWidget *parent = nullptr);

    AssignRolePermissionController &controller() const { return m_controller; }
    // "loading", "empty" or "groups".
    QString bodyShown() const;
    QLabel *titleLabel() const { return m_title; }
    QLabel *summaryChip() const { return m_summary; }
    QLabel *pendingChip() const { return m_pending; }
    QLabel *errorBanner() const { return m_error; }
    StateView *emptyState() const { return m_empty; }
    QToolButton *pushButton() const { return m_push; }
    QToolButton *selectAllButton() const { return m_selectAll; }
    QToolButton *deselectAllButton() const { return m_deselectAll; }
    const QList<PermissionGroupCard *> &cards() const { return m_cards; }
    int columns() const { return m_columns; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refreshHeader();
    void refreshBody();
    void rebuildCards();
    void placeCards();
    void applyStyle();

    AssignRolePermissionController &m_controller;
    QLabel *m_title = nullptr;
    QLabel *m_summary = nullptr;
    QLabel *m_pending = nullptr;
    QToolButton *m_push = nullptr;
    QToolButton *m_selectAll = nullptr;
    QToolButton *m_deselectAll = nullptr;
    QToolButton *m_back = nullptr;
    QLabel *m_error = nullptr;
    QStackedWidget *m_body = nullptr;
    QLabel *m_loading = nullptr;
    StateView *m_empty = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_cardsHolder = nullptr;
    QGridLayout *m_grid = nullptr;
    QList<PermissionGroupCard *> m_cards;
    int m_columns = 1;
    bool m_entered = false;
};

} // namespace app
