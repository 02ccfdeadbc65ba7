#pragma once

#include <QString>

#include <optional>

namespace app {

// The cycles of the older class record.
enum class Cycle { maternelle, primaire, college, lycee, superieur };

// "Maternelle", "Primaire", "Collège", "Lycée", "Supérieur".
QString cycleLabel(Cycle cycle);
// Lower-cased (not trimmed) names and their accented spellings; anything
// else, none included, is the primary cycle.
Cycle cycleFromString(const std::optional<QString> &text);

} // namespace app
