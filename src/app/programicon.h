#pragma once
// The program icon, drawn rather than shipped as an image file. The same drawing
// gives the window icon, the about box picture and the icon files installed into
// the desktop's icon theme (quenbo-icons writes them at build time), so the
// desktop entry and the running window always show one icon.
#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <QPixmap>

QImage ProgramIconImage(int size);
QPixmap ProgramIconPixmap(int size);
QIcon ProgramIcon();
// The same drawing as an SVG document (scalable icon of the icon theme).
QByteArray ProgramIconSvg();
