#pragma once

#include <QWidget>

class QPushButton;

namespace app {

class ClasseListController;

// The import dialog's content: what the spreadsheet must hold, the
// template to save first, and the file to choose (the dialog closes, then
// the import runs).
class ClassesImportPanel : public QWidget
{
    Q_OBJECT
public:
    explicit ClassesImportPanel(ClasseListController &controller, QWidget *parent = nullptr);

    QPushButton *templateButton() const { return m_template; }
    QPushButton *chooseButton() const { return m_choose; }

private:
    void refresh();
    void applyStyle();

    ClasseListController &m_controller;
    QPushButton *m_template = nullptr;
    QPushButton *m_choose = nullptr;
};

} // namespace app
