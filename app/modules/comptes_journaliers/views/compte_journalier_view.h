#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace app {

class CompteJournalierController;
class DebouncedSearchField;
class KpiTile;
class ListScreenHeader;
class PermissionPages;
class ResponsiveList;
class StateView;

// "/comptes-journalier": the header band (count, refresh, table or grid,
// add with the create right), the three figures of every account (total
// balance, number of accounts, most used means), the error banner, the
// search, and the accounts as cards, a list or a table by width; an
// account's actions (its journal, edit, delete, each with its right) in a
// sheet.
class CompteJournalierView : public QWidget
{
    Q_OBJECT
public:
    explicit CompteJournalierView(CompteJournalierController &controller, QWidget *parent = nullptr);

    CompteJournalierController &controller() const { return m_controller; }
    ResponsiveList *list() const { return m_list; }
    QPushButton *addButton() const;
    KpiTile *totalTile() const { return m_total; }
    KpiTile *countTile() const { return m_count; }
    KpiTile *methodTile() const { return m_method; }
    void openForm();
    void showRowActions(int row);

protected:
    void showEvent(QShowEvent *event) override;
    // Below the tablet width the layout switch is not offered.
    void resizeEvent(QResizeEvent *event) override;

private:
    void refreshPage();
    void refreshHeader();
    void refreshState();
    void refreshStatistics();
    void applyLayout();
    void applyStyle();

    CompteJournalierController &m_controller;
    PermissionPages *m_pages = nullptr;
    ListScreenHeader *m_header = nullptr;
    KpiTile *m_total = nullptr;
    KpiTile *m_count = nullptr;
    KpiTile *m_method = nullptr;
    QLabel *m_banner = nullptr;
    DebouncedSearchField *m_search = nullptr;
    ResponsiveList *m_list = nullptr;
    StateView *m_state = nullptr;
    bool m_entered = false;
};

} // namespace app
