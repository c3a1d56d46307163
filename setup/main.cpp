// The installer's entry point.

#include "setup/infinst.h"

int main(int argc, char** argv)
{
    return WinMain(argc, argv);
}
