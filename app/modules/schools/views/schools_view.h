#pragma once

#include "app/data/models/school.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class QGridLayout;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace app {

class SchoolCard;
class SchoolsController;
class SchoolsHeroHeader;
class StateView;

// The establishments screen: the banner, the search field, the status
// chips and the cards (a grid of tiles at most 600 wide on a wide window,
// two a row on a tablet, one on a phone), or the loading, empty and
// no-result states. It reads everything from its controller and opens the
// form, the details sheet and the delete and status dialogs.
class SchoolsView : public QWidget
{
    Q_OBJECT
public:
    explicit SchoolsView(SchoolsController &controller, QWidget *parent = nullptr);
    ~SchoolsView() override;

    SchoolsController *controller() const { return m_controller; }
    SchoolsHeroHeader *hero() const { return m_hero; }
    QLineEdit *searchField() const { return m_search; }
    QToolButton *clearButton() const { return m_clear; }
    QList<QPushButton *> statusChips() const { return m_chips; }
    QList<SchoolCard *> cards() const { return m_cards; }
    // "loading", "empty", "no_results", "list".
    QString bodyShown() const;
    int columns() const { return m_columns; }
    // The number of card columns for a window and the list's width.
    static int columnsFor(int windowWidth, int listWidth);

    void openAddForm();
    void openEditForm(const School &school);
    void openDetails(const School &school);
    void openYears(const School &school);
    QCoro::Task<void> confirmDelete(School school);
    QCoro::Task<void> performDelete(School school);
    QCoro::Task<void> changeStatut(School school);
    // The refusal reason; none when cancelled.
    static QCoro::Task<std::optional<QString>> askMotifRefus(QWidget *window = nullptr);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildHero();
    QWidget *buildFilters();
    void showBody();
    void rebuildCards();
    void showFilters();
    int windowWidth() const;

    QPointer<SchoolsController> m_controller;
    QVBoxLayout *m_top = nullptr;
    SchoolsHeroHeader *m_hero = nullptr;
    QWidget *m_filters = nullptr;
    QLineEdit *m_search = nullptr;
    QToolButton *m_clear = nullptr;
    QList<QPushButton *> m_chips;
    QStackedWidget *m_body = nullptr;
    QWidget *m_loading = nullptr;
    StateView *m_empty = nullptr;
    StateView *m_noResults = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_grid = nullptr;
    QGridLayout *m_gridLayout = nullptr;
    QList<SchoolCard *> m_cards;
    int m_columns = 0;
    int m_cardLayout = -1;
};

} // namespace app
