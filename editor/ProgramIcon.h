#pragma once
// The scenario editor's icon (icon 128): a scenario sheet with its points
// and a construction, and the pen that writes it, drawn here at the sizes
// the desktop asks for.

#include <QIcon>

QIcon KalpenIcon();
