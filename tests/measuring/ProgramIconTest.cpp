/*
 * Checks that the program's window icon is the desktop icon of Kalvor and not the one of Kalpen.
 */
#include "measuring/ProgramIcon.h"
#include "tests/support/DesktopIcon.h"

#include <gtest/gtest.h>

TEST(ProgramIcon, TheWindowIconIsTheDesktopIcon)
{
    EXPECT_TRUE(IsTheDesktopIcon(KalvorIcon(), CAppIcon::Kalvor));
    EXPECT_FALSE(IsTheDesktopIcon(KalvorIcon(), CAppIcon::Kalpen));
}
