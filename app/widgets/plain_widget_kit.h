#pragma once

#include <QString>

class QLabel;
class QLayout;
class QLineEdit;
class QWidget;

namespace app {

class TextController;

// Small widgets the payment panels share, whatever their look.
class PlainWidgetKit {
public:
    // A plain-text label (never read as markup).
    static QLabel *plainLabel(const QString &text, QWidget *parent = nullptr);
    // Shows a controller text in a field and sends the user's edits back.
    static void bindField(QLineEdit *field, TextController &text);
    // "Label  value": the label in a column `captionWidth` wide at the top,
    // the value selectable in the rest, both wrapping; the caller styles them.
    struct LabelValueRow {
        QWidget *row = nullptr;
        QLabel *caption = nullptr;
        QLabel *value = nullptr;
    };
    static LabelValueRow labelValueRow(const QString &label, const QString &value, int captionWidth,
                                       int verticalMargin);
    // Removes every item of a layout; its widgets are hidden now and deleted
    // later. A null layout is left alone.
    static void clearLayout(QLayout *layout);
};

} // namespace app
