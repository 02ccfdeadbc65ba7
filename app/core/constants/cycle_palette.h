#pragma once

#include <QColor>
#include <QString>

#include <optional>

namespace app {

// How a school cycle shows on the classes, class and sections screens: its
// colour and its icon, read from the cycle text in lower case (not
// trimmed). A cycle outside the known ones, or none, takes the fallback
// colour (the screen's accent) and a neutral icon.
class CyclePalette {
public:
    enum class Cycle { Maternelle, Primaire, College, Lycee, Superieur, Other };

    static Cycle of(const std::optional<QString> &cycle);
    static QColor color(const std::optional<QString> &cycle, const QColor &fallback);
    static QString iconName(const std::optional<QString> &cycle);
};

} // namespace app
