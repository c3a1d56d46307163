/*
 * Gives the editor's window icon from the desktop icon set.
 */
#include "editor/ProgramIcon.h"

#include "resources/desktop/Icons.h"

QIcon KalpenIcon()
{
    return AppWindowIcon(CAppIcon::Kalpen);
}
