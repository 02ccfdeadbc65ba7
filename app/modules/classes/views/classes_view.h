#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace app {

class ClasseListController;
class FilterBar;
class KpiTile;
class PaginationFooter;
class ResponsiveList;
class StateView;
struct Classe;

// The "/classes" screen: a spinner until the rights are known, the lock
// without the view right, else the header (title, count, figures and the
// toolbar; a slim bar on a phone or when it is folded), the search and
// cycle filter, the classes as cards, lines or a table, and the pages. A
// class opens on "/classe-detail"; its edit and delete are offered in a
// sheet of actions to those allowed. Everything it shows comes from the
// controller.
class ClassesView : public QWidget
{
    Q_OBJECT
public:
    explicit ClassesView(ClasseListController &controller, QWidget *parent = nullptr);
    ~ClassesView() override;

    ClasseListController &controller() const { return m_controller; }
    QWidget *headerPanel() const { return m_header; }
    QWidget *collapsedBar() const { return m_collapsed; }
    FilterBar *filterBar() const { return m_filters; }
    ResponsiveList *list() const { return m_list; }
    StateView *emptyState() const { return m_empty; }
    PaginationFooter *footer() const { return m_footer; }
    const QList<KpiTile *> &figures() const { return m_tiles; }
    // The header's and the slim bar's add and import buttons.
    QList<QAbstractButton *> createButtons() const;
    // Which page shows: "loading", "locked" or "content".
    QString pageShown() const;
    bool headerVisible() const { return m_headerVisible; }
    void toggleHeader();

    // The class form in its dialog (after `addClasse`/`editClasse`).
    void openClasseForm();
    void openImportDialog();
    void openDetail(const Classe &classe);
    // The actions on the class of a row: open, and edit or delete when allowed.
    void showRowActions(int row);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildCollapsedBar();
    QToolButton *toolChip(const QString &objectName, const QString &icon, QWidget *parent);
    void refreshPage();
    void refreshHeader();
    void refreshToolbar();
    void refreshEmpty();
    void refreshCycles();
    void applyLayout();
    void applyStyle();

    ClasseListController &m_controller;
    QStackedWidget *m_pages = nullptr;
    QWidget *m_header = nullptr;
    QWidget *m_collapsed = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_count = nullptr;
    QLabel *m_collapsedCount = nullptr;
    QToolButton *m_hideHeader = nullptr;
    QToolButton *m_showHeader = nullptr;
    QList<KpiTile *> m_tiles;
    QWidget *m_toolbar = nullptr;
    QToolButton *m_filtersChip = nullptr;
    QToolButton *m_layoutChip = nullptr;
    QToolButton *m_refreshChip = nullptr;
    QToolButton *m_addChip = nullptr;
    QToolButton *m_importChip = nullptr;
    QToolButton *m_barFilters = nullptr;
    QToolButton *m_barLayout = nullptr;
    QToolButton *m_barRefresh = nullptr;
    QToolButton *m_barAdd = nullptr;
    QToolButton *m_barImport = nullptr;
    FilterBar *m_filters = nullptr;
    ResponsiveList *m_list = nullptr;
    StateView *m_empty = nullptr;
    PaginationFooter *m_footer = nullptr;
    bool m_headerVisible = false;
    bool m_headerDecided = false;
    bool m_entered = false;
};

} // namespace app
