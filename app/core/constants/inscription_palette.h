#pragma once

#include <QColor>
#include <QString>

namespace app {

// The fixed colours of the enrolment list and details page: the avatar
// palette, the accents of the figures, tags and actions, the chips of the
// details page and the paid months. The school's own colour stays the
// theme service's (`ThemeService::schoolColor`).
class InscriptionPalette {
public:
    // Entry c mod 6 of six colours, c the name's first UTF-16 code unit;
    // `avatarEmpty` for no name.
    static QColor avatar(const QString &fullName);
    static QColor avatarEmpty();

    static QColor orange();
    static QColor orangeDark();
    static QColor orangeSoft();
    static QColor blue();
    static QColor green();
    static QColor greenDark();
    static QColor greenSoft();
    static QColor teal();
    static QColor violet();
    static QColor blueGrey();
    static QColor red();
    static QColor redDark();
    static QColor redSoft();
    static QColor redBorder();
    static QColor slate();
    static QColor ink();
    static QColor muted();
    static QColor border();
    static QColor line();
    static QColor fill();
    static QColor footer();

    // A style sheet with "{name}" tokens of the colours above ("{orange}",
    // "{orange-dark}", "{orange-soft}", "{blue}", "{green}", "{green-dark}",
    // "{green-soft}", "{teal}", "{violet}", "{blue-grey}", "{red}",
    // "{red-dark}", "{red-soft}", "{red-border}", "{slate}", "{ink}",
    // "{muted}", "{border}", "{line}", "{fill}", "{footer}") replaced.
    static QString css(QString styleSheet);
};

} // namespace app
