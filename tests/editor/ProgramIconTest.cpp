/*
 * Checks that the program's window icon is the desktop icon for Kalpen, not for Kalvor.
 */
#include "editor/ProgramIcon.h"
#include "tests/support/DesktopIcon.h"

#include <gtest/gtest.h>

TEST(ProgramIcon, TheWindowIconIsTheDesktopIcon)
{
    EXPECT_TRUE(IsTheDesktopIcon(KalpenIcon(), CAppIcon::Kalpen));
    EXPECT_FALSE(IsTheDesktopIcon(KalpenIcon(), CAppIcon::Kalvor));
}
