#pragma once
// The programs' icons, drawn here at any size: the measuring program (a
// radiograph with a bone and a measurement), the scenario editor (points
// joined by constructions, with a pen) and the installer (the measuring
// icon with an arrow into its box).

#include <QImage>
#include <QPixmap>

enum class CAppIcon { Kalvor, Kalpen, Setup };

QImage DrawAppIcon(CAppIcon icon, int size);
// The installer's icon 300, for its windows (needs a GUI application).
QPixmap SetupIconPixmap(int size);
