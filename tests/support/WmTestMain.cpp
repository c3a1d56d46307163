// The main of the window-manager lane: the tests run on the private X
// server that the lane's fixture started (its display number in
// $KALVOR_WM_DIR/display), under openbox, as RunWidgetTests runs them.
// Listing the tests needs no server.

#include "tests/support/WidgetTestRun.h"
#include "tests/support/XServer.h"

#include <QApplication>
#include <QByteArray>
#include <QFile>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace {

bool Listing(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0)
            return true;
    return false;
}

// ":N" from the lane's folder; empty when the lane is not up.
QByteArray LaneDisplay()
{
    const QByteArray dir = qgetenv("KALVOR_WM_DIR");
    if (dir.isEmpty())
        return {};
    QFile file(QString::fromLocal8Bit(dir) + QStringLiteral("/display"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray number = file.readAll().trimmed();
    return number.isEmpty() ? QByteArray() : ":" + number;
}

// Each test's waits count from its own start.
class TestClockStarter : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { xtest::StartTestClock(); }
};

} // namespace

int main(int argc, char** argv)
{
    const bool listing = Listing(argc, argv);   // before GoogleTest takes its flags out
    testing::InitGoogleTest(&argc, argv);
    if (listing) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        return RUN_ALL_TESTS();
    }
    const QByteArray display = LaneDisplay();
    if (display.isEmpty()) {
        std::fprintf(stderr, "no X server: the window-manager lane's fixture (scripts/wm-lane) did not start one "
                             "(KALVOR_WM_DIR=%s)\n",
                     qgetenv("KALVOR_WM_DIR").constData());
        return 1;
    }
    qputenv("DISPLAY", display);
    qputenv("QT_QPA_PLATFORM", "xcb");
    // The private display has no session bus of its own, and the tests use
    // none of the desktop's (nor start one on this display).
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    if (!xtest::WaitForWindowManager(10000)) {
        std::fprintf(stderr, "no window manager on %s\n", display.constData());
        return 1;
    }
    QApplication app(argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new TestClockStarter);
    return RunWidgetTests(app);
}
