#pragma once
// The scenario editor's icon (icon 128): the desktop's icon of the program,
// points joined by constructions and the pen that writes them.

#include <QIcon>

QIcon KalpenIcon();
