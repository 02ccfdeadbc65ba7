#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace app {

class ApiExterneController;
class DebouncedSearchField;
class ListScreenHeader;
class PermissionPages;
class ResponsiveList;
class StateView;

// "/api-externes": the header band with the count, refresh, the table or
// cards switch (above the phone width) and the add button (with the right
// to write), the way to the payment provider's screen when it exists, the
// error banner, the search, and the accounts as a table or as cards (in one
// to four columns by window width; cards only on a phone). An account's
// actions (test, edit, delete; with the right to write) in a sheet.
class ApiExterneView : public QWidget
{
    Q_OBJECT
public:
    explicit ApiExterneView(ApiExterneController &controller, QWidget *parent = nullptr);

    ApiExterneController &controller() const { return m_controller; }
    ResponsiveList *list() const { return m_list; }
    ListScreenHeader *header() const { return m_header; }
    // What shows while the list is empty: nothing listed, a failure (with
    // its retry), no right.
    StateView *placeholder() const { return m_state; }
    QPushButton *providerButton() const { return m_provider; }
    void openForm();
    void showRowActions(int row);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refreshPage();
    void refreshHeader();
    void refreshState();
    void applyLayout();
    void applyStyle();
    double windowWidth() const;

    ApiExterneController &m_controller;
    PermissionPages *m_pages = nullptr;
    ListScreenHeader *m_header = nullptr;
    QPushButton *m_provider = nullptr;
    QLabel *m_banner = nullptr;
    DebouncedSearchField *m_search = nullptr;
    ResponsiveList *m_list = nullptr;
    StateView *m_state = nullptr;
    bool m_entered = false;
};

} // namespace app
