#pragma once

#include <QString>

namespace app {

// The folder of the files shipped with the module ("assets" inside the
// engine's project folder).
class AssetsDir {
public:
    // The running engine's assets folder; without an engine (tests, tools),
    // "data/assets" beside the executable.
    static QString path();
    // `relative` inside that folder.
    static QString filePath(const QString &relative);
};

} // namespace app
