#pragma once

#include "app/data/models/user.h"
#include "app/modules/users/controllers/users_mode.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QFrame;
class QLabel;
class QStackedWidget;
class QToolButton;

namespace app {

class DebouncedSearchField;
class KpiTile;
class PaginationFooter;
class StateView;
class UsersApiController;
class UsersListView;

// The users, teachers or parents screen: the header panel (title, figures,
// tools; hidden on a phone, where a slim bar stands instead), the search
// bar with the filters, then the list as cards or a table with the footer
// of its pages, or the loading, empty or locked state. It asks for data when
// first shown and each time the user comes back to it, and turns the row
// actions into menus and dialogs; the controller does the rest.
class UsersView : public QWidget
{
    Q_OBJECT
public:
    explicit UsersView(UsersMode mode, QWidget *parent = nullptr);
    ~UsersView() override;

    UsersMode mode() const { return m_mode; }
    UsersApiController *controller() const { return m_controller; }

    QFrame *headerPanel() const { return m_panel; }
    QFrame *collapsedBar() const { return m_bar; }
    bool headerVisible() const { return m_headerVisible; }
    void toggleHeader();
    QLabel *titleLabel() const { return m_title; }
    QLabel *countLabel() const { return m_count; }
    const QList<KpiTile *> &kpiTiles() const { return m_kpis; }
    DebouncedSearchField *searchField() const { return m_search; }
    UsersListView *list() const { return m_list; }
    StateView *stateView() const { return m_state; }
    PaginationFooter *footer() const { return m_footer; }
    QLabel *endOfList() const { return m_end; }
    QToolButton *addTool() const { return m_addTool; }
    QToolButton *filtersTool() const { return m_filtersTool; }
    // Which body shows: "loading", "list", "empty", "locked".
    QString bodyShown() const;

    void openFilters();
    void openAddForm();
    void openEditForm(const User &user);
    // The card's or row's menu of `row` (what a press on "more" opens).
    void openMenu(int row);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void build();
    QFrame *buildPanel();
    QFrame *buildBar();
    QFrame *buildSearch();
    QWidget *buildBody();
    void refresh();
    void refreshPanel();
    void refreshBody();
    void layOutForWidth();
    void onAction(int row, const QString &action);
    void applyStyle();
    int windowWidth() const;

    UsersMode m_mode;
    QPointer<UsersApiController> m_controller;
    bool m_headerVisible = false;
    bool m_headerDecided = false;
    bool m_firstShown = false;
    bool m_narrowPanel = false;

    QFrame *m_panel = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QToolButton *m_hide = nullptr;
    QList<QToolButton *> m_tools;
    QToolButton *m_filtersTool = nullptr;
    QToolButton *m_cardsTool = nullptr;
    QToolButton *m_tableTool = nullptr;
    QToolButton *m_refreshTool = nullptr;
    QToolButton *m_addTool = nullptr;
    QWidget *m_kpiBox = nullptr;
    QList<KpiTile *> m_kpis;

    QFrame *m_bar = nullptr;
    QToolButton *m_barArrow = nullptr;
    QLabel *m_count = nullptr;
    QToolButton *m_barFilters = nullptr;
    QToolButton *m_barView = nullptr;
    QToolButton *m_barRefresh = nullptr;
    QToolButton *m_barAdd = nullptr;

    QFrame *m_searchBar = nullptr;
    DebouncedSearchField *m_search = nullptr;
    QToolButton *m_searchFilters = nullptr;

    QStackedWidget *m_body = nullptr;
    QWidget *m_loading = nullptr;
    QWidget *m_listPage = nullptr;
    QLabel *m_offline = nullptr;
    UsersListView *m_list = nullptr;
    QLabel *m_more = nullptr;
    QLabel *m_end = nullptr;
    PaginationFooter *m_footer = nullptr;
    StateView *m_state = nullptr;
};

} // namespace app
