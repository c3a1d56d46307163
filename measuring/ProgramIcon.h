#pragma once
// The measuring program's icon (icons 128 and 129): a bone on a light box
// with a measured axis, drawn here at the sizes the desktop asks for.

#include <QIcon>

QIcon KalvorIcon();
