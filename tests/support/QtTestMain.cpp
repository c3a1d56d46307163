// The main of the test programs that use widgets: a QApplication on the
// offscreen platform (unless the environment names another), then every
// test as RunWidgetTests runs them.

#include "tests/support/WidgetTestRun.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Also when ctest lists the tests, outside the tests' own environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RunWidgetTests(app);
}
