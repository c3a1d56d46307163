#pragma once
// The programs' icons, drawn here at any size: the measuring program (a
// radiograph with a bone and a measurement), the scenario editor (points
// joined by constructions, with a pen) and the installer (the measuring
// icon with an arrow into its box). The desktop's icon files and the
// programs' window icons are both drawn here, so they are one picture.

#include <QIcon>
#include <QImage>
#include <QPixmap>

enum class CAppIcon { Kalvor, Kalpen, Setup };

QImage DrawAppIcon(CAppIcon icon, int size);
// The sizes a window icon is drawn at, for title bars, task bars and switchers.
inline constexpr int kWindowIconSizes[] = {16, 24, 32, 48, 64};
// A program's window icon: the drawing above at each of those sizes (needs
// a GUI application).
QIcon AppWindowIcon(CAppIcon icon);
// The installer's icon 300, for its windows (needs a GUI application).
QPixmap SetupIconPixmap(int size);
