#pragma once
// Icons drawn in code: the drawing is made on a square of 64 by 64 units,
// once for each size the desktop asks for (16 to 64 pixels).

#include <QIcon>

#include <functional>

class QPainter;

QIcon DrawnIcon(const std::function<void(QPainter&)>& draw);
