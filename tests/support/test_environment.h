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

// The mouse that QTest drives lasts the whole process: each test starts with it as the process found
// it, no button held (QTest's double click on a widget presses without letting go) and the pointer
// where it was (QTest's move to where the pointer already rests sends no event). Called once the
// application object exists.
void startEachTestWithAFreshMouse();
