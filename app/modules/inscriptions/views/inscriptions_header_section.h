#pragma once

#include "app/modules/inscriptions/views/inscriptions_header_panel.h"

#include <QWidget>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QToolButton;

namespace app {

// The top of the enrolment list: the collapsed bar (always on a narrow
// window, else while the panel is hidden), the expanded panel, the error
// box, and the search field with the sort control. It shows the state it
// is given and reports what is asked.
class InscriptionsHeaderSection : public QWidget
{
    Q_OBJECT
public:
    struct State
    {
        InscriptionsHeaderPanel::State panel;
        int total = 0;
        QString errorMessage;
        QString searchQuery;
        QString sortField;
        QString sortDirection;
        bool headerVisible = true;
        bool narrow = false;
        bool veryNarrow = false;
    };

    explicit InscriptionsHeaderSection(QWidget *parent = nullptr);

    void setState(const State &state);
    // The field's text, without reporting it (the controller's text).
    void setSearchText(const QString &text);

    QFrame *collapsedBar() const { return m_bar; }
    QToolButton *toggleButton() const { return m_toggle; }
    QLabel *countLabel() const { return m_count; }
    QToolButton *barFilters() const { return m_barFilters; }
    QLabel *barFiltersDot() const { return m_dot; }
    QToolButton *barView() const { return m_barView; }
    QToolButton *barDrafts() const { return m_barDrafts; }
    QLabel *barDraftsBadge() const { return m_draftsBadge; }
    QToolButton *barRefresh() const { return m_barRefresh; }
    InscriptionsHeaderPanel *panel() const { return m_panel; }
    QFrame *errorBox() const { return m_error; }
    QLabel *errorLabel() const { return m_errorText; }
    QLineEdit *searchField() const { return m_search; }
    QToolButton *clearButton() const { return m_clear; }
    QComboBox *sortControl() const { return m_sort; }

Q_SIGNALS:
    void toggleRequested();
    void filtersRequested();
    void viewModeToggled();
    void draftsRequested();
    void refreshRequested();
    void searchEdited(const QString &text);
    void searchCleared();
    void sortChosen(const QString &field, const QString &direction);

private:
    State m_state;
    bool m_filling = false;
    QFrame *m_bar = nullptr;
    QToolButton *m_toggle = nullptr;
    QLabel *m_count = nullptr;
    QToolButton *m_barFilters = nullptr;
    QLabel *m_dot = nullptr;
    QToolButton *m_barView = nullptr;
    QToolButton *m_barDrafts = nullptr;
    QLabel *m_draftsBadge = nullptr;
    QToolButton *m_barRefresh = nullptr;
    InscriptionsHeaderPanel *m_panel = nullptr;
    QFrame *m_error = nullptr;
    QLabel *m_errorText = nullptr;
    QFrame *m_searchCard = nullptr;
    QLineEdit *m_search = nullptr;
    QToolButton *m_clear = nullptr;
    QComboBox *m_sort = nullptr;
};

} // namespace app
