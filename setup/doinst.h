#pragma once
// The installation itself: the INF beside setup, the wizard, the files of
// the chosen components, the registry and INI lines, and the refresh of the
// desktop's menus and file types afterwards.

#include "setup/infinst.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

struct MY_INSTALL_DATA {
    void* pDefaultContext = nullptr; // the default queue callback's context
};

// The directory ids setup gives the INF: the installation folder, and the
// desktop's data folder, where menu entries, file types and icons go.
inline constexpr unsigned kDirIdDestination = 65600;
inline constexpr unsigned kDirIdDesktopData = 65601;

BOOL DoInstallation(QWidget* hWnd, INSTALLINFO& info);
unsigned MyQueueCallback(void* context, unsigned notification, uintptr_t param1, uintptr_t param2);
// After a successful installation or removal: the desktop's menu and file
// type databases are brought up to date (with runNow; the tools found on
// the PATH only). Returns 1 when the tools were started.
long InstallFinish(BOOL runNow);

// The desktop's data folder: $XDG_DATA_HOME when it is a full path, else
// /usr/local/share for the administrator and ~/.local/share for a user.
QString DesktopDataFolder();

// Runs a desktop tool by name with its arguments (never through a shell);
// tests put a recorder in its place.
using DesktopToolRunner = std::function<void(const QString& tool, const QStringList& arguments)>;
void SetDesktopToolRunner(DesktopToolRunner runner);
