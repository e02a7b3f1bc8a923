#pragma once
// What a test sees must not follow the caller's environment: a build machine's locale and time
// zone, a developer's home folder, session bus, display and Qt settings, or the stand-ins'
// overrides. Each test main makes one before the application object, for the whole process.
#include <QTemporaryDir>

class TestEnvironment {
public:
    TestEnvironment();
    TestEnvironment(const TestEnvironment&) = delete;
    TestEnvironment& operator=(const TestEnvironment&) = delete;

private:
    QTemporaryDir _home;  // the process's own home folder, removed when it ends
};

// The pointer lasts the whole process: each test finds it where the process did, so that a test's
// first QTest::mouseMove is an event whatever spot the one before left it on (a move to where the
// pointer already rests sends none). Called once the application object exists.
void startEachTestWithThePointerAtRest();
