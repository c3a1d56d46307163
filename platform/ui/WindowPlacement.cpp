#include "platform/ui/WindowPlacement.h"

#include <QCoreApplication>
#include <QElapsedTimer>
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

} // namespace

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
