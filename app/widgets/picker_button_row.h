#pragma once

#include <QString>

class QPushButton;
class QToolButton;
class QWidget;

namespace app {

// The row of a picker field: the button that shows the value and opens the
// picker (calendar icon), and the clear button beside it.
class PickerButtonRow
{
public:
    static void build(QWidget *field, QPushButton *button, const QString &buttonName, QToolButton *clear,
                      const QString &clearName);
    // The field's style sheet for its button, empty when no value is set
    // (property "empty").
    static QString styleSheet(const QString &buttonName);
};

} // namespace app
