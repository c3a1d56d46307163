/*
 * Opens a help file taken from the current folder, either through the desktop or through a test
 * hook. The hook is a function-local static that SetHelpHook replaces and CurrentHelpHook returns
 * a copy of.
 */
#include "platform/help/Help.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

namespace {

HelpHook& Hook()
{
    static HelpHook hook;
    return hook;
}

} // namespace

bool OpenHelpFile(const QString& fileName)
{
    if (fileName.isEmpty())
        return false;
    const QFileInfo file(QDir::current().absoluteFilePath(fileName));
    if (!file.isFile())
        return false;
    const QUrl url = QUrl::fromLocalFile(file.absoluteFilePath());
    if (Hook())
        return Hook()(url);
    // qobject_cast also gives null when there is no application object at all.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    return QDesktopServices::openUrl(url);
}

void SetHelpHook(HelpHook hook)
{
    Hook() = std::move(hook);
}

HelpHook CurrentHelpHook()
{
    return Hook();
}
