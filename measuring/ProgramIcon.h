#pragma once
// The measuring program's icon (icons 128 and 129): the desktop's icon of
// the program, a bone on a radiograph with a measured line.

#include <QIcon>

QIcon KalvorIcon();
