// Build tool: writes the programs' icons as PNG files for the desktop.
//   kalvor_make_icons <folder>   ->  kalvor-48.png, kalvor-256.png, kalpen-48.png, kalpen-256.png

#include "resources/desktop/Icons.h"

#include <QDir>

#include <cstdio>

// Writes each icon at 48 and 256 pixels. Returns 2 on wrong usage and 1 at the first failed write,
// leaving the rest unwritten, otherwise 0.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // A folder that cannot be made shows up as a failed save below.
    QDir().mkpath(folder);
    struct Icon {
        CAppIcon icon;
        const char* name;
    };
    for (const Icon& icon : {Icon{CAppIcon::Kalvor, "kalvor"}, Icon{CAppIcon::Kalpen, "kalpen"}})
        for (int size : {48, 256}) {
            // Folder "out", icon "kalvor" and size 48 give out/kalvor-48.png.
            const QString path = QStringLiteral("%1/%2-%3.png").arg(folder, QString::fromLatin1(icon.name)).arg(size);
            if (!DrawAppIcon(icon.icon, size).save(path, "PNG")) {
                std::fprintf(stderr, "%s: cannot write %s\n", argv[0], qPrintable(path));
                return 1;
            }
        }
    return 0;
}
