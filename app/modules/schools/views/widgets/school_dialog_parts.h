#pragma once

#include <QString>

class QPushButton;
class QScrollArea;
class QWidget;

namespace app {

// The bands and footer buttons the establishment form and details sheet
// share, so the two dialogs keep one look.
class SchoolDialogParts
{
public:
    // The primary band on top, rounded with the dialog's upper corners.
    // `onPrimaryLabels`: its labels take the text colour of the band.
    static QWidget *headerBand(QWidget *parent, const QString &objectName, bool onPrimaryLabels = false);
    // The muted band at the bottom, under a rule, rounded with the lower corners.
    static QWidget *footerBand(QWidget *parent, const QString &objectName);
    // The body between the bands: scrolls down, never sideways.
    static QScrollArea *scrollBody(QWidget *parent, const QString &objectName);
    // A footer's outlined secondary action.
    static QPushButton *secondaryButton(const QString &text, QWidget *parent, const QString &objectName);
    // A footer's filled main action.
    static QPushButton *primaryButton(const QString &text, QWidget *parent, const QString &objectName,
                                      int sidePadding = 14);
};

} // namespace app
