#pragma once

#include <QWidget>

class QBoxLayout;
class QFrame;
class QLabel;
class QPushButton;
class QToolButton;

namespace app {

class DebouncedSearchField;
class MatiereApiController;
class PaginationFooter;
class PermissionPages;
class ResponsiveList;
class StateView;

// The "/matieres" screen: a spinner until the rights are known, the lock
// without the view right, else the header (title, count and page, the
// layout switch, refresh, and the add button for those allowed), the
// banner of a failed load, the search beside the two sorts (stacked on a
// phone), the subjects as lines or as tiles in one to four columns, and the
// pages. A subject's edit and delete are offered in a sheet of actions to
// those allowed. The first time it is shown, and each time its route is on
// top again, the controller reads the rights and the list again.
class MatiereApiView : public QWidget
{
    Q_OBJECT
public:
    explicit MatiereApiView(MatiereApiController &controller, QWidget *parent = nullptr);

    MatiereApiController &controller() const { return m_controller; }
    QString pageShown() const;
    ResponsiveList *list() const { return m_list; }
    StateView *emptyState() const { return m_empty; }
    PaginationFooter *footer() const { return m_footer; }
    DebouncedSearchField *searchField() const { return m_search; }
    QPushButton *addButton() const { return m_add; }
    QToolButton *refreshButton() const { return m_refresh; }
    QToolButton *layoutButton() const { return m_layout; }
    QPushButton *nameSortChip() const { return m_nameSort; }
    QPushButton *recentSortChip() const { return m_recentSort; }
    QFrame *errorBanner() const { return m_errorBanner; }
    QLabel *countLabel() const { return m_count; }
    // The search above the sorts (a phone) rather than beside them.
    bool searchStacked() const;

    // The form dialog, once the controller opened the form.
    void openForm();
    void showRowActions(int row);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refreshPage();
    void refreshHeader();
    void refreshEmpty();
    void refreshSortChips();
    void applyLayout();
    void applySearchRow();
    void applyStyle();

    MatiereApiController &m_controller;
    PermissionPages *m_pages = nullptr;
    QLabel *m_count = nullptr;
    QToolButton *m_layout = nullptr;
    QToolButton *m_refresh = nullptr;
    QPushButton *m_add = nullptr;
    QFrame *m_errorBanner = nullptr;
    QLabel *m_errorText = nullptr;
    QBoxLayout *m_searchRow = nullptr;
    DebouncedSearchField *m_search = nullptr;
    QPushButton *m_nameSort = nullptr;
    QPushButton *m_recentSort = nullptr;
    ResponsiveList *m_list = nullptr;
    StateView *m_empty = nullptr;
    QLabel *m_loading = nullptr;
    PaginationFooter *m_footer = nullptr;
    // The banner's close button hides this failure until the next one.
    bool m_errorDismissed = false;
    bool m_entered = false;
};

} // namespace app
