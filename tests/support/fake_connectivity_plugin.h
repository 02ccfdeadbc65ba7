#pragma once

#include <QStringList>

namespace testsupport {

// A stand-in for the connectivity plug-in on the channel
// "tavelo/connectivity": "check" answers `kinds` (or fails), and `report`
// sends the "changed" event to the application.
class FakeConnectivityPlugin {
public:
    explicit FakeConnectivityPlugin(QStringList kinds = {QStringLiteral("wifi")});
    ~FakeConnectivityPlugin();
    FakeConnectivityPlugin(const FakeConnectivityPlugin &) = delete;
    FakeConnectivityPlugin &operator=(const FakeConnectivityPlugin &) = delete;

    QStringList kinds;
    bool failCheck = false;
    int checks = 0;

    void report(const QStringList &newKinds);
    void reportError(const QString &message);
};

} // namespace testsupport
