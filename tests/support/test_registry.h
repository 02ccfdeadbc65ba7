#pragma once

#include <QObject>

#include <functional>

// Several Qt Test classes share one executable per area. Each test file
// registers its class with TAVELO_TEST(Class); the shared main runs them all,
// or only the classes named on the command line.
namespace testsupport {

using TestFactory = std::function<QObject *()>;

bool registerTest(const char *name, TestFactory factory);
int runRegisteredTests(int argc, char **argv);

} // namespace testsupport

#define TAVELO_TEST(Class)                                                                                             \
    static const bool Class##_registered =                                                                             \
        ::testsupport::registerTest(#Class, []() -> QObject * { return new Class(); });
