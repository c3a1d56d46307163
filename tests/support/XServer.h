#pragma once
// Tests of the window-manager lane: what the X server itself says of the
// programs' windows (where their frames stand, which is above which, whom
// they are transient for, whether they carry an icon, their window type,
// hints and state), read on a connection of the test's own, and clicks made
// as a user's are, through the server.
//
// The window manager works in its own time, later on a loaded machine: a
// test never reads once what it expects, it waits for it (WaitForEqual,
// WaitFor) until a deadline, and fails only there, saying what it expected
// and what it saw last.

#include "tests/support/QtPrinters.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

struct xcb_connection_t;

namespace xtest {

// Waits until a window manager runs on $DISPLAY; false after timeoutMs.
bool WaitForWindowManager(int timeoutMs);

// How long a test waits for what it expects: far beyond what the window
// manager takes, even on a busy machine; reached only when it never comes.
constexpr int kDeadlineMs = 15000;

// All the waits of one test end within kTestWaitingMs of its start, well
// inside the time ctest gives the test (KALVOR_TEST_TIMEOUT_S, which the
// build passes in), with room for the program's start and end: a test whose
// waits all fail still reports each of them before ctest stops it. Once
// that time is spent, a wait reads once and reports what it saw.
constexpr int kTestWaitingMs = (KALVOR_TEST_TIMEOUT_S - 30) * 1000;
static_assert(kTestWaitingMs >= 2 * kDeadlineMs, "the test's time limit leaves too little for its waits");
// Starts the clock of the test's waits (the lane's main, at each test).
void StartTestClock();
// How long the next wait may take: kDeadlineMs, or less when the test's
// time for waiting runs out.
int WaitDeadlineMs();

// The bits of the Motif window manager hints (_MOTIF_WM_HINTS).
enum MotifBits : uint32_t {
    kMwmHintsFunctions = 1u << 0,
    kMwmHintsDecorations = 1u << 1,
    kMwmFuncAll = 1u << 0,
    kMwmFuncResize = 1u << 1,
    kMwmFuncMove = 1u << 2,
    kMwmFuncMinimize = 1u << 3,
    kMwmFuncMaximize = 1u << 4,
    kMwmFuncClose = 1u << 5,
    kMwmDecorAll = 1u << 0,
    kMwmDecorTitle = 1u << 3,
    kMwmDecorMinimize = 1u << 5,
    kMwmDecorMaximize = 1u << 6,
};

struct MotifHints {
    bool present = false;
    uint32_t flags = 0;
    uint32_t functions = 0;
    uint32_t decorations = 0;
};

// WM_STATE's state.
enum class WmState { None = -1, Withdrawn = 0, Normal = 1, Iconic = 3 };

inline void PrintTo(WmState state, std::ostream* os)
{
    switch (state) {
    case WmState::None: *os << "no WM_STATE"; break;
    case WmState::Withdrawn: *os << "withdrawn"; break;
    case WmState::Normal: *os << "normal"; break;
    case WmState::Iconic: *os << "iconic"; break;
    default: *os << "state " << int(state); break;
    }
}

class XServer {
public:
    XServer();
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // The whole window of a top-level widget, its manager's frame included,
    // in screen coordinates.
    QRect Frame(const QWidget* window) const;
    // Its client area (the widget itself), in screen coordinates.
    QRect Client(const QWidget* window) const;
    // Whether a's frame stands above b's in the stacking order.
    bool IsAbove(const QWidget* a, const QWidget* b) const;
    // The window a window is transient for (0 when none).
    uint32_t TransientFor(const QWidget* window) const;
    // Whether the window carries an icon of its own (_NET_WM_ICON).
    bool HasIcon(const QWidget* window) const;
    // The screen's size.
    QRect Screen() const;

    // The names of its window types (_NET_WM_WINDOW_TYPE), in order: the
    // manager takes the first it knows.
    std::vector<std::string> WindowTypes(const QWidget* window) const;
    // What the manager lets the user do with it (_NET_WM_ALLOWED_ACTIONS).
    std::vector<std::string> AllowedActions(const QWidget* window) const;
    MotifHints Motif(const QWidget* window) const;
    // The manager's frame around the client (_NET_FRAME_EXTENTS).
    QMargins FrameExtents(const QWidget* window) const;
    WmState State(const QWidget* window) const;
    // Whether its frame is mapped and shows on the screen.
    bool IsViewable(const QWidget* window) const;
    // The buttons the manager drew on its title bar (square windows of the
    // frame above the client area, the window's icon among them), left to
    // right, in screen coordinates.
    std::vector<QRect> TitleBarButtons(const QWidget* window) const;

    // A left click at that screen point, as the user's mouse makes it; it
    // returns once the window manager has taken it.
    void Click(QPoint at);
    // The keys (X keysyms: 0xffe3 Control_L, 0xff09 Tab...) pressed in
    // order, as the user's keyboard does, then released the other way
    // round; to the window that has the focus. It returns once the window
    // manager has taken them.
    void PressKeys(const std::vector<uint32_t>& keysyms);
    // Asks the window manager to close the window, as a task bar or a
    // pager does (_NET_CLOSE_WINDOW); it returns once the manager has taken
    // the request.
    void RequestClose(const QWidget* window);
    // Returns once the window manager has handled every event and request
    // that reached the server before (true), or at the wait's deadline
    // (false).
    bool SyncWithWindowManager();

private:
    uint32_t FrameWindow(uint32_t window) const;
    // The key code that gives that keysym (0 when none does).
    uint8_t KeyCode(uint32_t keysym) const;
    int StackPosition(uint32_t frame) const;
    std::vector<std::string> AtomNames(uint32_t window, const char* property) const;

    xcb_connection_t* m_conn = nullptr;
    uint32_t m_root = 0;
};

// Counts the close requests that reach a window from the window system (a
// window manager's close button or menu), as they come to the program.
class CloseRequests : public QObject {
public:
    explicit CloseRequests(QWidget* window) { window->installEventFilter(this); }
    int Count() const { return m_nCount; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Close && event->spontaneous())
            ++m_nCount;
        return QObject::eventFilter(watched, event);
    }

private:
    int m_nCount = 0;
};

// One pause between two readings: the program's events, then a short sleep.
void PauseBetweenReadings();

// What a failure adds when its wait was cut short by the test's time.
inline std::string DeadlineNote(int deadline)
{
    return deadline < kDeadlineMs ? " (the test's time for waiting had run out)" : "";
}

// Reads again and again, with a pause between readings, until the reading
// equals the expected value (a value, or read again each time when it is a
// function) or the deadline passes.
template <class Read, class Expected>
testing::AssertionResult WaitForEqual(Read read, Expected expected)
{
    auto wanted = [&expected] {
        if constexpr (std::is_invocable_v<Expected&>)
            return expected();
        else
            return expected;
    };
    const int deadline = WaitDeadlineMs();
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const auto seen = read();
        const auto want = wanted();
        if (seen == want)
            return testing::AssertionSuccess();
        if (clock.elapsed() >= deadline)
            return testing::AssertionFailure()
                   << "expected " << testing::PrintToString(want) << ", last seen " << testing::PrintToString(seen)
                   << " after " << clock.elapsed() << " ms" << DeadlineNote(deadline);
        PauseBetweenReadings();
    }
}

// The same for a condition, described by what it expects; seen() gives
// what the failure shows of the last reading.
template <class Condition, class Seen>
testing::AssertionResult WaitFor(const std::string& expected, Condition holds, Seen seen)
{
    const int deadline = WaitDeadlineMs();
    QElapsedTimer clock;
    clock.start();
    while (!holds()) {
        if (clock.elapsed() >= deadline)
            return testing::AssertionFailure()
                   << "expected " << expected << ", last seen " << testing::PrintToString(seen()) << " after "
                   << clock.elapsed() << " ms" << DeadlineNote(deadline);
        PauseBetweenReadings();
    }
    return testing::AssertionSuccess();
}

template <class Condition>
testing::AssertionResult WaitFor(const std::string& expected, Condition holds)
{
    return WaitFor(expected, holds, [] { return std::string("otherwise"); });
}

// A dialog as the server holds it: its whole window centred on the screen
// (to a pixel), with the program's icon, and when it has an owner, above it
// and transient for it.
void ExpectCentredDialog(const XServer& x, const QWidget* dialog, const QWidget* owner, const std::string& what);

// A panel as the server holds it (platform/ui/WindowPlacement.h): transient
// for its owner, a toolbar's window type ahead of a utility window's, the
// Motif hints of a title bar without buttons (or of no title bar at all),
// and from the window manager, moving but neither minimising, maximising
// nor resizing among the allowed actions.
void ExpectPanel(const XServer& x, const QWidget* panel, const QWidget* owner, bool titleBar,
                 const std::string& what);

} // namespace xtest
