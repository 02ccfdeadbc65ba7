#pragma once

#include "app/modules/inscriptions/views/inscription_filters_sheet.h"
#include "app/widgets/list_screen_frame.h"

#include <QList>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>

#include <QCoroTask>

#include <functional>

class QGridLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace app {

class InscriptionApiController;
class InscriptionFormOpener;
class InscriptionListCard;
class InscriptionListTable;
class InscriptionsHeaderSection;
class StateView;

// The "/inscriptions" screen: the header section (pinned above the list on a
// desktop window), then the list region (loading view, empty view, the table
// or the cards, the loading-more line) in one scroll view that appends the
// next page near its end. Everything it shows comes from the controller;
// every action is one of its operations. Without the view right it shows
// its locked state and asks nothing.
class InscriptionsApiView : public QWidget,
                            public TypedListScreenFrame<InscriptionsHeaderSection, InscriptionListTable, InscriptionListCard>
{
    Q_OBJECT
public:
    explicit InscriptionsApiView(InscriptionApiController &controller, QWidget *parent = nullptr);
    ~InscriptionsApiView() override;

    InscriptionApiController &controller() const { return m_controller; }
    // "loading", "empty", "items" or "locked".
    QString bodyShown() const;
    bool headerVisible() const { return m_headerVisible; }
    bool showsTable() const { return m_showsTable; }
    int cardColumns() const { return m_cardColumns; }
    bool dataInitialized() const { return m_dataInitialized; }
    QPushButton *emptyAddButton() const { return m_emptyAdd; }
    StateView *lockedState() const { return m_locked; }
    InscriptionFiltersSheet *filtersSheet() const { return m_sheet; }
    // The ways into the form dialog: new, drafts, edit.
    InscriptionFormOpener *opener() const { return m_opener; }
    // The floating buttons (the frame places them); none without the create right.
    QWidget *floatingButtons() const { return m_fab; }
    QToolButton *multipleButton() const { return m_fabMultiple; }
    QToolButton *addButton() const { return m_fabAdd; }

    void openFilters();
    void toggleHeaderVisibility();
    // The start-up data step (once, after the first frame).
    QCoro::Task<void> initializeData();
    // The details of a row: the view right, then the page of its uuid.
    void showInscriptionDetails(const QVariantMap &item);
    // The filters sheet's reset: one reload in all.
    void resetFilters();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    double windowWidth() const;
    double windowHeight() const;
    void scheduleRefresh(bool items);
    void refreshNow();
    void refreshHeader();
    void refreshBody();
    void rebuildItems();
    void refreshSheet();
    void refreshFloating();
    void placeHeader();
    void onScrolled();
    QVariantMap itemAt(int index) const;
    void openEdit(const QVariantMap &item);
    void printReceipt(const QVariantMap &item);

    InscriptionApiController &m_controller;
    QPushButton *m_emptyAdd = nullptr;
    StateView *m_locked = nullptr;
    QWidget *m_fab = nullptr;
    QToolButton *m_fabMultiple = nullptr;
    QToolButton *m_fabAdd = nullptr;
    QPointer<InscriptionFiltersSheet> m_sheet;
    InscriptionFormOpener *m_opener = nullptr;

    bool m_dataInitialized = false;
    bool m_headerVisibilityInitialized = false;
    bool m_headerVisible = true;
    bool m_permissionsRead = false;
    bool m_showsTable = false;
    int m_cardColumns = 1;
    bool m_refreshQueued = false;
    bool m_itemsQueued = false;
    quint64 m_rowsGeneration = 0;
};

} // namespace app
