#pragma once
// The installation itself: the INF beside setup, the wizard, the files of
// the chosen components, the registry and INI lines, and the refresh of the
// desktop's menus and file types afterwards. An uninstallation leaves the
// desktop's data folder and the machine's settings as the first
// installation found them.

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

bool DoInstallation(QWidget* hWnd, INSTALLINFO& info);
unsigned MyQueueCallback(void* context, unsigned notification, uintptr_t param1, uintptr_t param2);

// The desktop's data folder of an installation, and what of setup's work
// there it held before the first installation: the folder itself ("."),
// the folders the menu entries, file types and icons go into, and the two
// databases the desktop tools generate (kMenuDatabase, kMimeDatabase), as
// paths below it.
struct DESKTOP_DATA {
    QString folder;
    QStringList found;
};
inline constexpr const char* kMenuDatabase = "applications/mimeinfo.cache";
inline constexpr const char* kMimeDatabase = "mime/mime.cache"; // stands for the whole generated database

// After a successful installation or removal (with runNow): the folders
// that were there before are kept, and the desktop's menu and file type
// databases are brought up to date. A database that was there before, or
// that other programs' entries still feed, is generated again by its tool
// (found on the PATH), so that it knows exactly what is left; one that only
// setup's files fed is removed, with the folders it leaves empty that were
// not there before. 1 when done; 0 without runNow or when a tool could not
// do its work (why in *failure).
long InstallFinish(bool runNow, const DESKTOP_DATA& desktop, QString* failure = nullptr);

// The desktop's data folder: $XDG_DATA_HOME when it is a full path, else
// /usr/local/share for the administrator and ~/.local/share for a user.
QString DesktopDataFolder();

// Desktop tools run by name with their arguments (never through a shell):
// empty when the tool did its work, else why not. A hook set by tests runs
// in their place.
using DesktopToolHook = std::function<QString(const QString& tool, const QStringList& arguments)>;
void SetDesktopToolHook(DesktopToolHook hook);
