#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace app {
class DebouncedSearchField;
class PaginationFooter;
class ResponsiveList;
class StateView;
} // namespace app

namespace example {

class MentionListController;

// The list screen, from the UI kit only: a title with the create button
// (shown with the create right), the search field, the responsive list with
// its state view, and the pagination footer. It reads the controller and
// never talks to a service.
class MentionListScreen : public QWidget
{
    Q_OBJECT
public:
    explicit MentionListScreen(MentionListController &controller, QWidget *parent = nullptr);

    QPushButton *createButton() const { return m_create; }
    app::DebouncedSearchField *searchField() const { return m_search; }
    app::ResponsiveList *list() const { return m_list; }
    app::StateView *stateView() const { return m_state; }
    app::PaginationFooter *footer() const { return m_footer; }

Q_SIGNALS:
    void createRequested();

private:
    void showState(int state);
    void showPermissions();

    MentionListController &m_controller;
    QPushButton *m_create = nullptr;
    app::DebouncedSearchField *m_search = nullptr;
    app::ResponsiveList *m_list = nullptr;
    app::StateView *m_state = nullptr;
    app::PaginationFooter *m_footer = nullptr;
};

} // namespace example
