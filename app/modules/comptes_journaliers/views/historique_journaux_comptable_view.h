#pragma once

#include <QWidget>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace app {

class HistoriqueJournauxComptableController;
class KpiTile;
class PermissionPages;
class ResponsiveList;
class StateView;

// "/historiques-journaux-comptables": the header (title, count, the four
// figures, the filter, layout, export and refresh actions), the error
// banner with its retry, the banner of the account filtered on, the filter
// panel (search, account, two dates picked on a calendar from 2020 to a year
// ahead, the date presets, reset), the type chips, the movements as cards
// below the desktop width and as a table from it (pages of 50 appended as
// the list scrolls), the footer, and a movement's detail sheet.
class HistoriqueJournauxComptableView : public QWidget
{
    Q_OBJECT
public:
    explicit HistoriqueJournauxComptableView(HistoriqueJournauxComptableController &controller,
                                             QWidget *parent = nullptr);

    HistoriqueJournauxComptableController &controller() const { return m_controller; }
    ResponsiveList *list() const { return m_list; }
    QFrame *filterPanel() const { return m_filters; }
    QLabel *footerLabel() const { return m_footer; }
    void showDetail(int row);
    // The account filter's choices (all, then each account).
    QComboBox *compteBox() const { return m_compte; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildHeader(QWidget *parent);
    QWidget *buildFilterPanel(QWidget *parent);
    QWidget *buildTypeChips(QWidget *parent);
    void pickDate(bool start, QPushButton *anchor);
    void refreshPage();
    void refreshHeader();
    void refreshFilters();
    void refreshList();
    void refreshStats();
    void refreshExporting();
    void applyListMode();
    void applyHeaderVisibility();
    void applyStyle();

    HistoriqueJournauxComptableController &m_controller;
    PermissionPages *m_pages = nullptr;
    QLabel *m_count = nullptr;
    KpiTile *m_operations = nullptr;
    KpiTile *m_entrees = nullptr;
    KpiTile *m_sorties = nullptr;
    KpiTile *m_net = nullptr;
    QToolButton *m_filterToggle = nullptr;
    QToolButton *m_viewToggle = nullptr;
    QToolButton *m_export = nullptr;
    QLabel *m_exporting = nullptr;
    QToolButton *m_refresh = nullptr;
    QToolButton *m_headerToggle = nullptr;
    QWidget *m_stats = nullptr;
    // Set from the width the screen is first shown at (open from the tablet
    // width), then only by the toggle.
    bool m_headerVisible = true;
    bool m_headerInitialized = false;
    QFrame *m_error = nullptr;
    QLabel *m_errorText = nullptr;
    QFrame *m_compteBanner = nullptr;
    QLabel *m_compteText = nullptr;
    QFrame *m_filters = nullptr;
    QLineEdit *m_search = nullptr;
    QComboBox *m_compte = nullptr;
    QPushButton *m_dateFrom = nullptr;
    QPushButton *m_dateTo = nullptr;
    QPushButton *m_reset = nullptr;
    QList<QPushButton *> m_typeChips;
    ResponsiveList *m_list = nullptr;
    StateView *m_empty = nullptr;
    QLabel *m_footer = nullptr;
};

} // namespace app
