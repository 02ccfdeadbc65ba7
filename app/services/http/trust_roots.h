#pragma once

#include <QString>
#include <QStringList>

namespace app {

// The two public CA roots shipped in the assets, added once to the
// process-wide TLS configuration so that every HTTP client of the process
// trusts the back end's chain on machines whose store lacks them.
class TrustRoots {
public:
    // "assets/certs/isrgrootx1.pem", "assets/certs/isrg-root-x2.pem", below
    // the data folder.
    static QStringList assetFiles();

    // Adds the roots found below `assetsDir` (empty: the running engine's
    // assets, else "data/assets" beside the executable). Never fails; a
    // missing or unreadable file is logged and skipped. Later calls do
    // nothing once the configuration was extended.
    static void loadExtraRootCertificatesImpl(const QString &assetsDir = {});

    static bool isExtended();
    // Forgets that the roots were loaded (tests).
    static void resetForTests();
};

} // namespace app
