#pragma once

#include "app/core/navigation/router.h"

namespace app {

// "/emploi-du-temps": the course and class services (registered for good
// when missing) and the timetable controller, made at the screen's first
// lookup and dropped with the route. The menu's reload of the screen on
// display finds it here.
class EmploiDuTempsBinding : public Binding
{
public:
    void dependencies() override;
};

} // namespace app
