#pragma once

#include <QMargins>
#include <QString>

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QSize;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace app {

class WindowOverlay;

// The frame shared by the list screens' filters sheets: the drag handle, the
// title row with its reload (hidden) and reset buttons, then a scrolling
// column for the sheet's own fields. Every part is named "<prefix>_sheet_..."
// (handle, title, reload, reset, scroll, body) so each screen keeps its names.
struct FilterSheetFrame
{
    struct Look
    {
        QString prefix;
        QString title;
        QString reloadTip;
        QString resetText;
        QMargins margins;
        int spacing = 0;
        int bodyRightInset = 0;
        int bodySpacing = 0;
    };

    QVBoxLayout *outer = nullptr;
    QToolButton *reload = nullptr;
    QPushButton *reset = nullptr;
    QScrollArea *scroll = nullptr;
    QWidget *body = nullptr;
    QVBoxLayout *column = nullptr;

    // Lays the frame out on `sheet`; the caller fills `column`, then calls finish().
    static FilterSheetFrame build(QWidget *sheet, const Look &look);
    // Ends the column with a stretch and puts the scroll view in the sheet.
    void finish();

    // One labelled choice of the column: an icon and a label above the box.
    static QComboBox *choice(const QString &name, const QString &labelName, const QString &icon, QLabel **labelOut,
                             QVBoxLayout *column, QWidget *parent);

    // The overlay a sheet opens on, over the host's window (null without one).
    static WindowOverlay *overlayFor(QWidget *host, const QString &name);
    // Keeps the sheet placed on its overlay, then shows both.
    static void show(WindowOverlay *overlay, QWidget *sheet, const std::function<void(const QSize &)> &place);
    // Closes the sheet's overlay unless it is already closed.
    static void close(WindowOverlay *overlay);

    // Bottom-centred: the whole width on a phone, at most `maxWidth` elsewhere.
    static void place(QWidget *sheet, const QSize &window, double heightShare, int maxWidth);
};

} // namespace app
