#pragma once

#include <QColor>

namespace app {

// The fixed colours of the enrolment panels: each kind of discount and fee
// keeps its colour whatever the school's theme colour is.
class InscriptionPanelPalette {
public:
    static QColor remiseAnnuelle();  // blue
    static QColor remiseFamille();   // purple
    static QColor remiseSaisie();    // green
    static QColor inscription();     // teal: the registration fee card
    static QColor fourniture();      // orange: the supplies card
    static QColor discountText();    // the green of a discount line
    static QColor infoBand();        // light blue band of the annual discount
    static QColor infoBandText();
    // The dark shade of a colour, for text on its light tint.
    static QColor darkShade(const QColor &color);
    // `color` at `alpha` (0..1) as a style-sheet value "rgba(r,g,b,a)".
    static QString rgba(const QColor &color, double alpha);
};

} // namespace app
