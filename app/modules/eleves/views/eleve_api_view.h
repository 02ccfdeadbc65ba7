#pragma once

#include "app/modules/eleves/views/eleve_filter_sheet.h"
#include "app/widgets/list_screen_frame.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QGridLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace app {

class EleveBatchBar;
class EleveCard;
class ElevePaginationFooter;
class EleveTableView;
class ElevesHeaderSection;
class ElevesScreenPort;
class StateView;
struct Eleve;

// The "/eleves" screen. From top to bottom: on a desktop window the header
// pinned above the list; the scrolling body (the header first below the
// desktop width, then the first-load indicator, the table or the card grid
// of one to four columns with the pagination footer, or the empty state,
// and the loading-more line while a page is appended); the batch bar of a
// selection mode. Cards append the next page when the body is scrolled
// near its end. Everything it shows comes from the port.
class EleveApiView : public QWidget, public TypedListScreenFrame<ElevesHeaderSection, EleveTableView, EleveCard>
{
    Q_OBJECT
public:
    explicit EleveApiView(ElevesScreenPort &port, QWidget *parent = nullptr);
    ~EleveApiView() override;

    ElevesScreenPort &port() const { return m_port; }
    // "loading", "items" or "empty".
    QString bodyShown() const;
    int cardsPerRow() const { return m_cardsPerRow; }
    ElevePaginationFooter *footer() const { return m_footer; }
    QLabel *loadingState() const { return m_loading; }
    EleveBatchBar *cardsBar() const { return m_cardsBar; }
    EleveBatchBar *reinscriptionBar() const { return m_reinscriptionBar; }
    // The open filters sheet, if any.
    EleveFilterSheet *filterSheet() const { return m_sheet; }
    bool dataInitialised() const { return m_dataInitialised; }

    // The filters sheet (the header's filter chip and button).
    void openFilters();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    double windowWidth() const;
    void initialiseData();
    void placeHeader();
    void refreshState();
    void rebuildItems();
    void refreshSheet();
    void onScrolled();
    void activate(const Eleve &eleve);
    void runMenu(const Eleve &eleve, const QString &value);
    void toggleSelection(const Eleve &eleve);
    void applyStyle();

    ElevesScreenPort &m_port;
    ElevePaginationFooter *m_footer = nullptr;
    EleveBatchBar *m_cardsBar = nullptr;
    EleveBatchBar *m_reinscriptionBar = nullptr;
    QPointer<EleveFilterSheet> m_sheet;
    int m_cardsPerRow = 1;
    bool m_dataInitialised = false;
};

} // namespace app
