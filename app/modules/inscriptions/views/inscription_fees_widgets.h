#pragma once

#include "app/core/constants/inscription_fees_palette.h"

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

// The small widgets the fees step's panels share. Texts are always shown as
// plain text.
class InscriptionFeesWidgets {
public:
    using Family = InscriptionFeesPalette::Family;
    static Family orange() { return InscriptionFeesPalette::orange(); }
    static Family red() { return InscriptionFeesPalette::red(); }
    static Family green() { return InscriptionFeesPalette::green(); }
    static Family blue() { return InscriptionFeesPalette::blue(); }
    static Family deepOrange() { return InscriptionFeesPalette::deepOrange(); }
    static Family teal() { return InscriptionFeesPalette::teal(); }
    static Family purple() { return InscriptionFeesPalette::purple(); }
    static Family amber() { return InscriptionFeesPalette::amber(); }
    static Family grey() { return InscriptionFeesPalette::grey(); }
    static QColor greyShade(int shade) { return InscriptionFeesPalette::greyShade(shade); }
    // A colour as a style-sheet value.
    static QString css(const QColor &color);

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
    // Lets a button or field narrow below its text (a phone's width): the
    // layout gives it its share, the text may be cut.
    static void letShrink(QWidget *widget);
    // One of two joined segments: selected, it is tinted and outlined in
    // `color` with a bold label.
    static void styleSegment(QPushButton *segment, bool selected, const QColor &color, bool left);
};

} // namespace app
