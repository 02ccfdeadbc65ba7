#pragma once

#include <QColor>
#include <QString>

class QFrame;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QWidget;

namespace app {

class TextController;

// The small pieces the fees step's panels share. Texts are always shown as
// plain text.
class InscriptionFeesWidgets {
public:
    // A colour family: its base, its dark (700) and darkest (900) shades.
    struct Family {
        QColor base;
        QColor dark;
        QColor darkest;
    };
    static Family orange();
    static Family red();
    static Family green();
    static Family blue();
    static Family deepOrange();
    static Family teal();
    static Family purple();
    static Family amber();
    static Family grey();

    // `color` with the opacity `alpha` (0..1) as a style-sheet colour.
    static QString rgba(const QColor &color, double alpha);

    // A full-width notice: the family at 8 % behind, its 30 % as border,
    // the icon in its dark shade, the text in its darkest. The text label is
    // returned through `text`.
    static QFrame *notice(const Family &family, const QString &icon, const QString &message, QLabel **text = nullptr);
    // Label at the left in dark grey, value semi-bold at the right.
    static QWidget *snapRow(const QString &label, const QString &value);
    // Label in a 120 wide grey column, the value semi-bold in the rest.
    static QWidget *infoRow(const QString &label, const QString &value);
    static QLabel *plainLabel(const QString &text, QWidget *parent = nullptr);
    // Shows a controller text in a field and sends the user's edits back.
    static void bindField(QLineEdit *field, TextController &text);
    // Removes and deletes (later) every item of a layout.
    static void clearLayout(QLayout *layout);
    // One of two joined segments: selected, it is tinted and outlined in
    // `color` with a bold label.
    static void styleSegment(QPushButton *segment, bool selected, const QColor &color, bool left);
};

} // namespace app
