/*
 * Gives the measuring program's window icon from the desktop's icon set.
 */
#include "measuring/ProgramIcon.h"

#include "resources/desktop/Icons.h"

QIcon KalvorIcon()
{
    return AppWindowIcon(CAppIcon::Kalvor);
}
