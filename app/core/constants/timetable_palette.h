#pragma once

#include <QColor>
#include <QtGlobal>

#include <optional>

namespace app {

// The ten colour pairs of the timetable: a class keeps its pair in the
// picker and the chips, a subject its pair on the course cards. An id of 1
// or more takes pair id modulo 10; none, 0 or a negative id pair 0. The
// strong colour draws text, borders and accents, the light one fills.
struct TimetablePalette
{
    QColor strong;
    QColor light;

    static constexpr int kCount = 10;
    static int indexOf(std::optional<qint64> id);
    static TimetablePalette of(std::optional<qint64> id);
    static TimetablePalette at(int index);
};

} // namespace app
