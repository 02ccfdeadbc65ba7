#pragma once

#include <QList>
#include <QWidget>

class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;

namespace app {

class FilterBar;
class PermissionPages;
class RoleApiController;
class RoleTile;
class StateView;

// The "/roles" screen: a spinner until the rights are known, the lock
// without "afficher_role", else the header (title, count, layout switch,
// refresh, and the add button for those allowed), the error banner of a
// failed load, the search and, for the platform's staff, the school
// filter, then the roles as rows or as cards in one to four columns, each
// with the actions the rights allow (permissions, edit, delete).
class RoleApiView : public QWidget
{
    Q_OBJECT
public:
    explicit RoleApiView(RoleApiController &controller, QWidget *parent = nullptr);

    RoleApiController &controller() const { return m_controller; }
    // "loading", "locked" or "content".
    QString pageShown() const;
    // "loading", "empty" or "roles".
    QString bodyShown() const;
    FilterBar *filterBar() const { return m_filters; }
    QComboBox *schoolFilter() const { return m_school; }
    QPushButton *addButton() const { return m_add; }
    QLabel *countLabel() const { return m_count; }
    QLabel *errorBanner() const { return m_error; }
    StateView *emptyState() const { return m_empty; }
    const QList<RoleTile *> &tiles() const { return m_tiles; }
    int columns() const { return m_columns; }

    void openForm();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refreshPage();
    void refreshHeader();
    void refreshBody();
    void refreshSchools();
    void rebuildTiles();
    void sizeCards();
    int columnsFor() const;
    void applyLayoutIcon();
    void applyStyle();

    RoleApiController &m_controller;
    PermissionPages *m_pages = nullptr;
    QLabel *m_count = nullptr;
    QToolButton *m_layout = nullptr;
    QToolButton *m_refresh = nullptr;
    QPushButton *m_add = nullptr;
    QLabel *m_error = nullptr;
    FilterBar *m_filters = nullptr;
    QComboBox *m_school = nullptr;
    QStackedWidget *m_body = nullptr;
    QLabel *m_loading = nullptr;
    StateView *m_empty = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_tilesHolder = nullptr;
    QGridLayout *m_grid = nullptr;
    QList<RoleTile *> m_tiles;
    int m_columns = 1;
    bool m_entered = false;
};

} // namespace app
