#pragma once

#include <QString>

namespace app {

// A place in the menu: a group with its own title, or a place where entries
// stand on their own.
struct MenuSection {
    QString id;
    bool grouped = true;
    QString titleKey;
    QString icon;
    QString route; // a group's route keys its activity rule
};

} // namespace app
