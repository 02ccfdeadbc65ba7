#pragma once

#include "app/data/models/signature_cachet.h"

#include <QList>
#include <QWidget>

class QGridLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace app {

class DebouncedSearchField;
class ListScreenHeader;
class PermissionPages;
class SignatureCachetController;
class StateView;

// "/signatures-cachets": the header band (count, add with the create
// right), the counters by kind, the search with its filter and refresh
// buttons, the kind chips, and the signatories as cards in one, two or
// three columns by width (kind and certificate badges, signature and stamp
// previews, the date, the actions each behind its right); the form in a
// dialog.
class SignatureCachetView : public QWidget
{
    Q_OBJECT
public:
    explicit SignatureCachetView(SignatureCachetController &controller, QWidget *parent = nullptr);

    SignatureCachetController &controller() const { return m_controller; }
    ListScreenHeader *header() const { return m_header; }
    StateView *stateView() const { return m_state; }
    QWidget *filtersPanel() const { return m_filters; }
    QList<QWidget *> cards() const { return m_cards; }
    int columnCount() const { return m_columns; }
    void openAddForm();
    void openEditForm(const SignatureCachet &record);
    void showCardActions(const SignatureCachet &record);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildCard(const SignatureCachet &record);
    void showFormDialog();
    void refreshPage();
    void refreshHeader();
    void refreshFilters();
    void refreshBody();
    void layoutCards();
    void applyStyle();

    SignatureCachetController &m_controller;
    PermissionPages *m_pages = nullptr;
    ListScreenHeader *m_header = nullptr;
    QWidget *m_stats = nullptr;
    QList<QLabel *> m_statLabels;
    DebouncedSearchField *m_search = nullptr;
    QToolButton *m_filterButton = nullptr;
    QWidget *m_filters = nullptr;
    QPushButton *m_clearFilters = nullptr;
    QList<QPushButton *> m_filterChips;
    QLabel *m_showing = nullptr;
    StateView *m_state = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_grid = nullptr;
    QGridLayout *m_gridLayout = nullptr;
    QList<QWidget *> m_cards;
    int m_columns = 1;
};

} // namespace app
