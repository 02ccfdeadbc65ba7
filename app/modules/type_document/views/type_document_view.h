#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;

namespace app {

class DebouncedSearchField;
class ListScreenHeader;
class PermissionPages;
class ResponsiveList;
class StateView;
class TypeDocumentController;

// "/types-document": the header band with the count, refresh, the
// table or grid switch and the add button (with the create right), the
// error banner, the search, and the types as cards, a list or a table by
// width (grid: tiles in one to four columns); a type's actions (edit,
// delete, each with its right) in a sheet.
class TypeDocumentView : public QWidget
{
    Q_OBJECT
public:
    explicit TypeDocumentView(TypeDocumentController &controller, QWidget *parent = nullptr);

    TypeDocumentController &controller() const { return m_controller; }
    ResponsiveList *list() const { return m_list; }
    ListScreenHeader *header() const { return m_header; }
    QPushButton *addButton() const;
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
    void applyLayout();
    void applyStyle();

    TypeDocumentController &m_controller;
    PermissionPages *m_pages = nullptr;
    ListScreenHeader *m_header = nullptr;
    QLabel *m_banner = nullptr;
    DebouncedSearchField *m_search = nullptr;
    ResponsiveList *m_list = nullptr;
    StateView *m_state = nullptr;
    bool m_entered = false;
};

} // namespace app
