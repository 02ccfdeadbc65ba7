#include "tests/support/test_registry.h"

#include <QStringList>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

namespace {
std::vector<std::pair<std::string, TestFactory>> &registry()
{
    static std::vector<std::pair<std::string, TestFactory>> tests;
    return tests;
}
} // namespace

bool registerTest(const char *name, TestFactory factory)
{
    registry().emplace_back(name, std::move(factory));
    return true;
}

int runRegisteredTests(int argc, char **argv)
{
    // "exe [Class ...] [-- qtest options]": the named classes only, if any.
    std::vector<std::string> selected;
    std::vector<char *> qtestArgs{argv[0]};
    bool options = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (options || arg.rfind("-", 0) == 0) {
            if (arg == "--") {
                options = true;
                continue;
            }
            options = true;
            qtestArgs.push_back(argv[i]);
        } else {
            selected.push_back(arg);
        }
    }

    // Qt's crash handler attaches a debugger, which can hang a headless run
    // until the suite's time-out: a crash must end the run at once.
    static char noCrashHandler[] = "-nocrashhandler";
    qtestArgs.push_back(noCrashHandler);

    int failedClasses = 0;
    int ran = 0;
    for (auto &[name, factory] : registry()) {
        if (!selected.empty() && std::find(selected.begin(), selected.end(), name) == selected.end())
            continue;
        std::unique_ptr<QObject> test(factory());
        ++ran;
        if (QTest::qExec(test.get(), static_cast<int>(qtestArgs.size()), qtestArgs.data()) != 0)
            ++failedClasses;
    }
    std::printf("%d test classes run, %d failed\n", ran, failedClasses);
    // Naming a class that does not exist is a mistake; an area without tests yet is not.
    if (ran == 0 && !selected.empty())
        return 1;
    return failedClasses == 0 ? 0 : 1;
}

} // namespace testsupport
