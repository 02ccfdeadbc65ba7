#pragma once

#include <QColor>
#include <QString>

namespace app {

// The fixed colours of the students list: the avatar palette, the status
// and gender marks, the figure and action accents. The accent colour of the
// establishment stays in the theme tokens.
class ElevePalette {
public:
    // Six avatar colours; a student's is chosen by the first UTF-16 code unit
    // of its display name, modulo 6, so the table and the cards agree.
    static QColor avatar(const QString &displayName);
    static int avatarIndex(const QString &displayName);

    // The table's status pill: enrolled, else (also unknown) not enrolled.
    static QColor tableEnrolled();
    static QColor tableNotEnrolled();
    // The card's status pill: text and fill.
    static QColor cardEnrolledText();
    static QColor cardEnrolledFill();
    static QColor cardNotEnrolledText();
    static QColor cardNotEnrolledFill();

    static QColor genderMale();
    static QColor genderFemale();

    // Figures of the header.
    static QColor kpiTotal();
    static QColor kpiEnrolled();
    static QColor kpiNotEnrolled();

    static QColor exportSpreadsheet();
    static QColor exportPdf();
    // The identity-card tools, and the re-enrolment bar's button.
    static QColor cardTools();
    static QColor reenrolment();
    // The filter button with filters on; the table's edit button.
    static QColor filtersOn();
    static QColor tableEdit();
    // The cards' view and edit buttons, parent line and incomplete chip.
    static QColor cardView();
    static QColor cardEdit();
    static QColor cardParent();
    static QColor incompleteChip();
    // The student page's header chips: enrolled, not enrolled, matricule.
    static QColor detailEnrolledText();
    static QColor detailNotEnrolledText();
    static QColor detailMatriculeText();
    // The photo viewer's image area.
    static QColor viewerBackdrop();
    // The base the compact page's accent tint lies on.
    static QColor compactPageBase();
    // `accent` at `alpha` over `base`.
    static QColor blend(const QColor &base, const QColor &accent, double alpha);
};

} // namespace app
