#include "measuring/panels/PanelPlacement.h"

#include "platform/ui/Dialog.h"

#include <QMainWindow>
#include <QMenuBar>

MainFrameGeometry FrameGeometry(const QWidget* frame)
{
    MainFrameGeometry f;
    if (!frame)
        return f;
    f.window = frame->frameGeometry();
    f.clientHeight = frame->geometry().height();
    // A menu bar drawn inside the window is not part of the client area.
    if (auto* main = qobject_cast<const QMainWindow*>(frame)) {
        QWidget* menu = main->menuWidget();
        auto* bar = qobject_cast<QMenuBar*>(menu);
        if (menu && menu->isVisible() && !(bar && bar->isNativeMenuBar()))
            f.clientHeight -= menu->height();
    }
    return f;
}

// The panels have no frame of the window manager (no caption, a drawn
// border): their window rectangle is their own geometry, known before they
// are shown.
QSize PanelSize(const CDialog& panel)
{
    const QDialog* w = panel.GetWindow();
    return w ? w->size() : QSize();
}

void PlaceAtRightEdge(CDialog& panel, const MainFrameGeometry& frame, int top)
{
    QDialog* w = panel.GetWindow();
    if (!w)
        return;
    const int right = frame.window.x() + frame.window.width() - 4;   // exclusive, as the frame's own
    w->move(right - PanelSize(panel).width(), top);
}
