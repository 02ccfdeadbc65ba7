#pragma once

#include <functional>

namespace app {

struct Eleve;

// How rows and cards show a selection mode: off, or a checkbox per student
// ticked and enabled as the list controller says.
struct EleveSelectionMarks
{
    bool on = false;
    std::function<bool(const Eleve &)> selected;
    std::function<bool(const Eleve &)> enabled;

    bool isSelected(const Eleve &eleve) const { return on && selected && selected(eleve); }
    bool isEnabled(const Eleve &eleve) const { return on && enabled && enabled(eleve); }
};

} // namespace app
