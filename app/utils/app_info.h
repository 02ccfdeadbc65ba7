#pragma once

#include <QString>

namespace app {

// The product's identity, the same strings the executable carries.
struct AppInfo {
    static QString productName();
    static QString companyName();
    static QString fileDescription();
    static QString version();
};

} // namespace app
