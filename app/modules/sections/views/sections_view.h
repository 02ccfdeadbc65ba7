#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace app {

class FilterBar;
class PaginationFooter;
class ResponsiveList;
class SectionListController;
class StateView;
class Section;

// The "/sections" screen: a spinner until the rights are known, the lock
// without the view right, else the header (title, count and page, the
// layout switch, refresh, and the add button for those allowed), the
// error banner of a failed load, the search, cycle and sort, the sections
// as cards (one to three columns) or lines, and the pages. A section's
// edit and delete are offered in a sheet of actions to those allowed.
class SectionsView : public QWidget
{
    Q_OBJECT
public:
    explicit SectionsView(SectionListController &controller, QWidget *parent = nullptr);

    SectionListController &controller() const { return m_controller; }
    FilterBar *filterBar() const { return m_filters; }
    ResponsiveList *list() const { return m_list; }
    StateView *emptyState() const { return m_empty; }
    PaginationFooter *footer() const { return m_footer; }
    QPushButton *addButton() const { return m_add; }
    QString pageShown() const;

    void openForm();
    void showRowActions(int row);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refreshPage();
    void refreshHeader();
    void refreshEmpty();
    void applyLayout();
    void applyStyle();

    SectionListController &m_controller;
    QStackedWidget *m_pages = nullptr;
    QLabel *m_count = nullptr;
    QToolButton *m_layout = nullptr;
    QToolButton *m_refresh = nullptr;
    QPushButton *m_add = nullptr;
    QLabel *m_error = nullptr;
    FilterBar *m_filters = nullptr;
    ResponsiveList *m_list = nullptr;
    StateView *m_empty = nullptr;
    PaginationFooter *m_footer = nullptr;
    bool m_entered = false;
};

} // namespace app
