#include "platform/ui/WindowPlacement.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace {

// Platforms where a window stands where it is put, with no manager between.
bool PlacedAtOnce()
{
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

// Once exposed, a window whose frame the manager has not reported after this
// long has none (no manager, or a manager that does not frame it).
constexpr int kFrameGraceMs = 150;

// What a panel's window needs beyond its flags. Its window type goes with
// its native window, once that exists and before it is mapped: the window
// manager reads it when it takes the window on. Close requests that come
// from the window system (a window manager's close button, its window menu
// or its key) are refused; close() from the program is not one of them.
class PanelWindowSetup : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WinIdChange) {
            if (auto* w = qobject_cast<QWidget*>(watched); w && w->internalWinId()) {
                // Listed before the utility type that Qt::Tool brings; set
                // again for a native window made anew.
                w->setAttribute(Qt::WA_X11NetWmWindowTypeToolBar, false);
                w->setAttribute(Qt::WA_X11NetWmWindowTypeToolBar, true);
            }
        } else if (event->type() == QEvent::Close && event->spontaneous()) {
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

Qt::WindowFlags PanelWindowFlags(bool bTitleBar)
{
    // Without WindowMinMaxButtonsHint and WindowCloseButtonHint: nothing
    // but the title on the bar, and no function beyond moving it.
    return bTitleBar ? Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                     : Qt::Tool | Qt::FramelessWindowHint;
}

void SetUpPanelWindow(QWidget* window)
{
    if (!window)
        return;
    window->installEventFilter(new PanelWindowSetup(window));
}

QWidget* DialogOwner()
{
    QWidget* owner = QApplication::activeWindow();
    while (owner && owner->windowType() == Qt::Tool && owner->parentWidget())
        owner = owner->parentWidget()->window();
    return owner;
}

void CentreOnScreen(QWidget* window, const QWidget* owner, bool framed)
{
    QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (!window || !screen)
        return;
    QSize whole = window->size();
    if (framed && window->isVisible())
        whole = window->frameGeometry().size();
    else if (framed && owner && owner->window()->windowHandle())
        whole = whole.grownBy(owner->window()->windowHandle()->frameMargins());
    const QRect area = screen->geometry();
    window->move(area.x() + (area.width() - whole.width()) / 2, area.y() + (area.height() - whole.height()) / 2);
}

bool WaitUntilPlaced(QWidget* window, int timeoutMs)
{
    if (!window)
        return true;
    QWidget* top = window->window();
    QElapsedTimer clock;
    clock.start();
    qint64 exposedAt = -1;
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (!top->isVisible() || PlacedAtOnce())
            return true;
        QWindow* handle = top->windowHandle();
        if (handle && handle->isExposed()) {
            if (exposedAt < 0)
                exposedAt = clock.elapsed();
            const bool frameless = top->windowFlags().testFlag(Qt::FramelessWindowHint);
            const bool framed = frameless || !handle->frameMargins().isNull() ||
                                clock.elapsed() - exposedAt >= kFrameGraceMs;
            bool sized = true;
            if (top->isMaximized()) {
                const QScreen* screen = top->screen();
                sized = !screen || top->frameGeometry().size() == screen->availableGeometry().size() ||
                        clock.elapsed() - exposedAt >= 2 * kFrameGraceMs;
            }
            if (framed && sized)
                return true;
        }
        if (clock.elapsed() >= timeoutMs)
            return false;
    }
}
