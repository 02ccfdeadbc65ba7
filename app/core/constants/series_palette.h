#pragma once

#include <QColor>
#include <QList>

namespace app {

// Colours that tell the items of one series apart (the instalments of a
// school year), in order; the first is the series' own colour.
class SeriesPalette {
public:
    static const QList<QColor> &colors();
    // The colour of item `index`, the palette taken again from its start.
    static QColor at(int index);
};

} // namespace app
