#include <gtest/gtest.h>

#include <QApplication>

#include "support/test_environment.h"

// Qt runs offscreen in tests; every test shares one QApplication on the main thread.
int main(int argc, char** argv) {
    const TestEnvironment environment;
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                    : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    startEachTestWithThePointerAtRest();
    return RUN_ALL_TESTS();
}
