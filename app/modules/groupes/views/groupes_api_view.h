#pragma once

#include "app/data/models/school.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QBoxLayout;
class QFrame;
class QGridLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class QToolButton;

namespace app {

class DebouncedSearchField;
class GroupeApiController;
class GroupeCard;
class PaginationFooter;
class PermissionPages;
class StateView;
struct Groupe;

// The "/groupes" screen: a spinner until the rights are known, the lock
// without the view right, else the header in the accent colour (title, the
// count and page, the layout switch and refresh), the banner of a failed
// load, the search and the two sorts, the groups as lines or as tiles in
// one to four columns by window width, and the pages. The add button
// floats (the frame shows it) for those allowed to create. Everything it
// shows comes from the controller.
class GroupesApiView : public QWidget
{
    Q_OBJECT
public:
    GroupesApiView(GroupeApiController &controller, std::optional<School> school = std::nullopt,
                   QWidget *parent = nullptr);
    ~GroupesApiView() override;

    // The route's school: a School record, or a map whose "school" entry is one.
    static std::optional<School> schoolFrom(const QVariant &argument);

    GroupeApiController &controller() const { return m_controller; }
    const std::optional<School> &school() const { return m_school; }
    // "loading", "locked" or "content".
    QString pageShown() const;
    // The body: "loading", "empty", "locked" or "groups".
    QString bodyShown() const;
    QLabel *titleLabel() const { return m_title; }
    QLabel *countLabel() const { return m_count; }
    QToolButton *layoutButton() const { return m_layout; }
    QToolButton *refreshButton() const { return m_refresh; }
    QFrame *errorBanner() const { return m_banner; }
    QLabel *errorLabel() const { return m_bannerText; }
    DebouncedSearchField *searchField() const { return m_search; }
    QToolButton *nameSortChip() const { return m_sortName; }
    QToolButton *recentSortChip() const { return m_sortRecent; }
    StateView *emptyState() const { return m_empty; }
    PaginationFooter *footer() const { return m_footer; }
    // The floating add button; the frame takes it over (MainLayout).
    QPushButton *addButton() const { return m_add; }
    const QList<GroupeCard *> &cards() const { return m_cards; }
    // Columns the groups are laid in now.
    int columnCount() const { return m_columns; }
    bool searchRowStacked() const;

    // The group dialog, for a new group or the one being renamed.
    void openForm();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildHeader(QWidget *parent);
    QWidget *buildBanner(QWidget *parent);
    QWidget *buildSearchRow(QWidget *parent);
    void refreshPage();
    void refreshHeader();
    void refreshSorts();
    void refreshBanner();
    void refreshBody();
    void rebuildCards();
    void layCards();
    void applyWidth();
    void applyStyle();
    void placeAddButton();
    void startCreate();
    void startEdit(const Groupe &groupe);
    void askDelete(const Groupe &groupe);
    int wantedColumns() const;

    GroupeApiController &m_controller;
    std::optional<School> m_school;
    PermissionPages *m_pages = nullptr;
    QFrame *m_header = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_count = nullptr;
    QToolButton *m_layout = nullptr;
    QToolButton *m_refresh = nullptr;
    QFrame *m_banner = nullptr;
    QLabel *m_bannerText = nullptr;
    QVBoxLayout *m_column = nullptr;
    QBoxLayout *m_searchRow = nullptr;
    DebouncedSearchField *m_search = nullptr;
    QToolButton *m_sortName = nullptr;
    QToolButton *m_sortRecent = nullptr;
    QStackedWidget *m_body = nullptr;
    QLabel *m_loading = nullptr;
    StateView *m_empty = nullptr;
    StateView *m_locked = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_cardsHolder = nullptr;
    QGridLayout *m_grid = nullptr;
    QList<GroupeCard *> m_cards;
    PaginationFooter *m_footer = nullptr;
    // Held by the frame once it shows it, which may let it go first.
    QPointer<QPushButton> m_add;
    int m_columns = 1;
    bool m_entered = false;
};

} // namespace app
