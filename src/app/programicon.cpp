#include "app/programicon.h"

#include <QPainter>
#include <QPainterPath>

QPixmap ProgramIconPixmap(int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    // A board outline with a card-reader arc: the tool's subject in one glyph.
    p.setPen(QPen(QColor(0x20, 0x40, 0x80), s / 16));
    p.setBrush(QColor(0x3A, 0x7B, 0xD5));
    p.drawRoundedRect(QRectF(s * 0.08, s * 0.08, s * 0.84, s * 0.84), s * 0.15, s * 0.15);
    p.setPen(QPen(Qt::white, s / 12, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(s * 0.25, s * 0.22, s * 0.46, s * 0.46));
    p.drawLine(QPointF(s * 0.56, s * 0.58), QPointF(s * 0.76, s * 0.78));
    return pm;
}

QIcon ProgramIcon()
{
    QIcon icon;
    for (int size : {16, 32, 48, 64})
        icon.addPixmap(ProgramIconPixmap(size));
    return icon;
}
