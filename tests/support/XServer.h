#pragma once
// Tests of the window-manager lane: what the X server itself says of the
// programs' windows (where their frames stand, which is above which, whom
// they are transient for, whether they carry an icon), read on a connection
// of the test's own, and clicks made as a user's are, through the server.

#include <QPoint>
#include <QRect>
#include <QWidget>

#include <cstdint>
#include <vector>

struct xcb_connection_t;

namespace xtest {

// Waits until a window manager runs on $DISPLAY; false after timeoutMs.
bool WaitForWindowManager(int timeoutMs);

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

    // A left click at that screen point, as the user's mouse makes it.
    void Click(QPoint at);

    // Processes the program's events until the server's windows have stood
    // still for a moment (the manager has done its work), or timeoutMs.
    void Settle(int timeoutMs = 3000);

private:
    uint32_t FrameWindow(uint32_t window) const;
    int StackPosition(uint32_t frame) const;
    std::vector<int> Snapshot() const;

    xcb_connection_t* m_conn = nullptr;
    uint32_t m_root = 0;
};

} // namespace xtest
