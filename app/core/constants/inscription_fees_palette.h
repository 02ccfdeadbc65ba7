#pragma once

#include <QColor>

namespace app {

// The fixed colours of the enrolment fees step: notices and panels keep
// their colour family whatever the school's theme colour is.
class InscriptionFeesPalette {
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
    // The greys of the panels: 50 (lightest) to 900 (darkest).
    static QColor greyShade(int shade);
};

} // namespace app
