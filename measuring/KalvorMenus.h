#pragma once
// The measuring program's menu bars and keys: menu 128 while no document
// window is open, menu 129 while one is, and accelerator table 128 for both.

#include "platform/ui/Menu.h"

MenuTable KalvorMenu128();
MenuTable KalvorMenu129();
AcceleratorTable KalvorAccelerators128();
