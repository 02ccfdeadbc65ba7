#pragma once

#include <QString>

#include <optional>

namespace app {

// The canonical cycle of a loosely written one: "Maternelle", "Primaire",
// "Collège", "Lycée", "Supérieur", the empty text, or the text re-cased.
QString normalizePedagogicalCycle(const std::optional<QString> &value);
bool isLyceePedagogicalCycle(const std::optional<QString> &value);
// The nursery cycle counts as primary (marks out of 10).
bool isPrimairePedagogicalCycle(const std::optional<QString> &value);

} // namespace app
