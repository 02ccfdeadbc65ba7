#pragma once

#include <QColor>
#include <QString>

namespace app {

// The fixed colours of the enrolment form dialog (its frame, steps, recap
// and grades card) by name. The form's own colour is the school's.
class InscriptionFormPalette {
public:
    // By name ("grey300", "green", "gradesFill"...); black for a name it
    // does not know.
    static QColor color(const QString &name);
    // A style sheet whose "~name~" marks are replaced by the colours.
    static QString style(QString sheet);
};

} // namespace app
