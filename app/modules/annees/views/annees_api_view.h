#pragma once

#include <QPointer>
#include <QVariantMap>
#include <QWidget>

#include <optional>

class QGridLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;

namespace app {

class AnneeApiController;
class AnneeCard;
class DebouncedSearchField;
class KpiTile;
class PaginationFooter;
class StateView;

// The academic years screen: a header (back, title, the establishment's
// name when opened for one, refresh, search), four figures of the page
// shown, the year cards, the page controls and the button that opens the
// dialog for a new year. It shows what its controller holds; the controls
// that change a year follow the controller's rights.
class AnneesApiView : public QWidget {
    Q_OBJECT
public:
    // `school`: the establishment it was opened for ("id", "nom"), if any.
    AnneesApiView(AnneeApiController &controller, std::optional<QVariantMap> school = std::nullopt,
                  QWidget *parent = nullptr);
    ~AnneesApiView() override;

    AnneeApiController &controller() const { return m_controller; }
    DebouncedSearchField *searchField() const { return m_search; }
    QLabel *subtitleLabel() const { return m_subtitle; }
    QWidget *currentBody() const;
    QWidget *loadingView() const { return m_loading; }
    StateView *emptyView() const { return m_empty; }
    QWidget *contentView() const { return m_content; }
    QList<KpiTile *> figureTiles() const { return m_tiles; }
    QList<AnneeCard *> cards() const { return m_cards; }
    PaginationFooter *footer() const { return m_footer; }
    QPushButton *addButton() const { return m_add; }
    QPushButton *refreshButton() const { return m_refresh; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *header(const std::optional<QVariantMap> &school);
    QWidget *figures();
    void showBody();
    void showFigures();
    void rebuildCards();
    void placeAddButton();
    void openNewYear();
    int columnsFor(int width) const;

    AnneeApiController &m_controller;
    // Leaving the route drops the controller before this page.
    QPointer<AnneeApiController> m_live;
    DebouncedSearchField *m_search = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QPushButton *m_refresh = nullptr;
    QStackedWidget *m_body = nullptr;
    QWidget *m_loading = nullptr;
    StateView *m_empty = nullptr;
    QWidget *m_content = nullptr;
    QScrollArea *m_scroll = nullptr;
    QGridLayout *m_figuresGrid = nullptr;
    QList<KpiTile *> m_tiles;
    QWidget *m_cardsHolder = nullptr;
    QGridLayout *m_cardsGrid = nullptr;
    QList<AnneeCard *> m_cards;
    PaginationFooter *m_footer = nullptr;
    QPushButton *m_add = nullptr;
    int m_widthClass = -1;
    bool m_wideFigures = true;
};

} // namespace app
