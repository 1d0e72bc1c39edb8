#pragma once
// The program icon, drawn rather than shipped as an image file.
#include <QIcon>
#include <QPixmap>

QPixmap ProgramIconPixmap(int size);
QIcon ProgramIcon();
