#pragma once

#include <QString>

class QHBoxLayout;
class QVBoxLayout;
class QWidget;

namespace app {

class AppForm;
class AuthBrandPanel;

// The parts the account pages are built from, so that they look alike.
class AuthPageParts {
public:
    struct Panes
    {
        QHBoxLayout *root;
        AppForm *form;
    };

    // Names the page and gives it the light background of the account pages.
    static void stylePage(QWidget *page, const QString &objectName);
    // The brand panel, then a frameless scrolled form, side by side with equal
    // stretch. The scroll area and the form are named only when a name is given.
    static Panes brandAndForm(QWidget *page, AuthBrandPanel *brand, const QString &scrollName = {},
                              const QString &formName = {});
    // A column in the middle of the form with room on either side.
    static QVBoxLayout *centredColumn(AppForm *form);
    // A heading block: the logo when logoSize is above 0, a title in brand
    // blue of titlePixels and a grey line under it, word-wrapped.
    static QWidget *heading(QWidget *parent, int logoSize, const QString &title, int titlePixels,
                            const QString &subtitle, bool centred);
    // The white bordered card; its style sheet selects it by objectName.
    static QWidget *card(const QString &objectName, QWidget *parent);
};

} // namespace app
