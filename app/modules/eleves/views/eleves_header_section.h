#pragma once

#include <QFrame>
#include <QString>

class QBoxLayout;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace app {

class EleveFilterBar;
class EleveKpiCard;

// The header of the students list: the collapsed bar (below the phone
// width, or while the panel is hidden), the title panel in the accent
// colour with its five chips and three figures, the error banner, the
// search field with the sort choice, and the filter bar while it is asked
// for. It holds the panel's shown flag, set once from the first width; all
// else comes from setState.
class ElevesHeaderSection : public QFrame
{
    Q_OBJECT
public:
    struct State
    {
        int totalEleves = 0;
        int totalInscrits = 0;
        int totalNonInscrits = 0;
        bool loading = false;
        bool isTableView = false;
        int activeFiltersCount = 0;
        bool canAfficher = false;
        bool exportingPdf = false;
        bool exportingExcel = false;
        QString errorMessage;
        QString searchQuery;
        QString sortField = QStringLiteral("created_at");
        QString sortDirection = QStringLiteral("DESC");
        bool showFilterBar = false;
    };

    explicit ElevesHeaderSection(QWidget *parent = nullptr);

    // The window width: the first call sets whether the panel shows.
    void applyWidth(double windowWidth);
    void setState(const State &state);
    void toggleVisibility();

    bool isPanelVisible() const { return m_panelVisible; }
    bool collapsedBarShown() const;
    QFrame *collapsedBar() const { return m_bar; }
    QToolButton *toggleButton() const { return m_toggle; }
    QLabel *collapsedTitle() const { return m_barTitle; }
    QToolButton *collapsedFilterButton() const { return m_barFilter; }
    QToolButton *collapsedViewButton() const { return m_barView; }
    QToolButton *collapsedRefreshButton() const { return m_barRefresh; }
    QFrame *panel() const { return m_panel; }
    QToolButton *filterChip() const { return m_chipFilter; }
    QLabel *filterDot() const { return m_filterDot; }
    QToolButton *viewChip() const { return m_chipView; }
    QToolButton *excelChip() const { return m_chipExcel; }
    QToolButton *pdfChip() const { return m_chipPdf; }
    QToolButton *refreshChip() const { return m_chipRefresh; }
    EleveKpiCard *totalCard() const { return m_total; }
    EleveKpiCard *inscritsCard() const { return m_inscrits; }
    EleveKpiCard *nonInscritsCard() const { return m_nonInscrits; }
    // "compact", "regular" or "wide".
    QString panelLayoutName() const;
    QFrame *errorBanner() const { return m_banner; }
    QLabel *errorText() const { return m_bannerText; }
    QLineEdit *searchField() const { return m_search; }
    QToolButton *searchClear() const { return m_searchClear; }
    QComboBox *sortChoice() const { return m_sort; }
    QLabel *sortLabel() const { return m_sortLabel; }
    EleveFilterBar *filterBar() const { return m_filterBar; }

Q_SIGNALS:
    void filtersRequested();
    void viewModeToggled();
    void refreshRequested();
    void exportExcelRequested();
    void exportPdfRequested();
    void searchEdited(const QString &text);
    void searchCleared();
    void sortChosen(const QString &field, const QString &direction);
    void visibilityToggled();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QFrame *buildBar();
    QFrame *buildPanel();
    QFrame *buildBanner();
    QWidget *buildSearchRow();
    void layPanel();
    void refresh();
    void applyStyle();

    State m_state;
    double m_windowWidth = 0;
    bool m_initialised = false;
    bool m_panelVisible = true;
    int m_panelLayout = -1;
    QVBoxLayout *m_column = nullptr;
    QFrame *m_bar = nullptr;
    QToolButton *m_toggle = nullptr;
    QLabel *m_barTitle = nullptr;
    QToolButton *m_barFilter = nullptr;
    QToolButton *m_barView = nullptr;
    QToolButton *m_barRefresh = nullptr;
    QFrame *m_panel = nullptr;
    QGridLayout *m_panelGrid = nullptr;
    QWidget *m_titleBlock = nullptr;
    QScrollArea *m_chips = nullptr;
    QWidget *m_kpis = nullptr;
    QGridLayout *m_kpiGrid = nullptr;
    QToolButton *m_chipFilter = nullptr;
    QLabel *m_filterDot = nullptr;
    QToolButton *m_chipView = nullptr;
    QToolButton *m_chipExcel = nullptr;
    QToolButton *m_chipPdf = nullptr;
    QToolButton *m_chipRefresh = nullptr;
    EleveKpiCard *m_total = nullptr;
    EleveKpiCard *m_inscrits = nullptr;
    EleveKpiCard *m_nonInscrits = nullptr;
    QFrame *m_banner = nullptr;
    QLabel *m_bannerText = nullptr;
    QWidget *m_searchRow = nullptr;
    QLineEdit *m_search = nullptr;
    QToolButton *m_searchClear = nullptr;
    QLabel *m_sortLabel = nullptr;
    QComboBox *m_sort = nullptr;
    EleveFilterBar *m_filterBar = nullptr;
};

} // namespace app
