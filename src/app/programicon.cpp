/*
 * Draws the icon from one set of proportions in two ways: QPainter renders it at a given pixel
 * size, and a string builder writes it as SVG. ProgramIcon gathers painted pixmaps of several
 * sizes into one QIcon. The shapes are coded twice, so a changed constant reaches both drawings,
 * but an added or altered shape must be edited in both.
 */
#include "app/programicon.h"

#include <QPainter>

namespace {
// A board outline with a card-reader arc: the tool's subject in one glyph. All
// lengths are fractions of the icon's side so every size is the same picture.
constexpr double BoardInset = 0.08, BoardSide = 0.84, BoardRadius = 0.15, BoardPen = 1.0 / 16;
constexpr double LensX = 0.25, LensY = 0.22, LensSide = 0.46, LensPen = 1.0 / 12;
constexpr double HandleX1 = 0.56, HandleY1 = 0.58, HandleX2 = 0.76, HandleY2 = 0.78;
const QColor BoardEdge(0x20, 0x40, 0x80);
const QColor BoardFill(0x3A, 0x7B, 0xD5);
}  // namespace

QImage ProgramIconImage(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, and the corners outside the rounded board are not
    // painted later.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    // The pen is centred on the outline: at size 256 the board starts at 20.48 and the 16-wide pen
    // reaches 8 further out, to 12.48, still inside the image.
    p.setPen(QPen(BoardEdge, s * BoardPen));
    p.setBrush(BoardFill);
    p.drawRoundedRect(QRectF(s * BoardInset, s * BoardInset, s * BoardSide, s * BoardSide), s * BoardRadius,
                      s * BoardRadius);
    p.setPen(QPen(Qt::white, s * LensPen, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(s * LensX, s * LensY, s * LensSide, s * LensSide));
    p.drawLine(QPointF(s * HandleX1, s * HandleY1), QPointF(s * HandleX2, s * HandleY2));
    return image;
}

QPixmap ProgramIconPixmap(int size)
{
    return QPixmap::fromImage(ProgramIconImage(size));
}

QIcon ProgramIcon()
{
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128})
        icon.addPixmap(ProgramIconPixmap(size));
    return icon;
}

QByteArray ProgramIconSvg()
{
    // Drawn on a 256-unit canvas with the same fractions as the painter above.
    const double s = 256;
    // Up to six significant digits, with a point as decimal separator whatever the locale, as SVG
    // requires.
    auto n = [](double v) { return QByteArray::number(v, 'g', 6); };
    QByteArray svg;
    svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n";
    svg += "  <rect x=\"" + n(s * BoardInset) + "\" y=\"" + n(s * BoardInset) + "\" width=\"" + n(s * BoardSide)
           + "\" height=\"" + n(s * BoardSide) + "\" rx=\"" + n(s * BoardRadius) + "\" fill=\""
           + BoardFill.name().toLatin1() + "\" stroke=\"" + BoardEdge.name().toLatin1() + "\" stroke-width=\""
           + n(s * BoardPen) + "\"/>\n";
    // SVG takes a centre and radius where the painter took a bounding square: r = 256 * 0.46 / 2 =
    // 58.88, so cx = 64 + 58.88 = 122.88.
    const double r = s * LensSide / 2;
    svg += "  <circle cx=\"" + n(s * LensX + r) + "\" cy=\"" + n(s * LensY + r) + "\" r=\"" + n(r)
           + "\" fill=\"none\" stroke=\"#ffffff\" stroke-width=\"" + n(s * LensPen) + "\"/>\n";
    svg += "  <line x1=\"" + n(s * HandleX1) + "\" y1=\"" + n(s * HandleY1) + "\" x2=\"" + n(s * HandleX2)
           + "\" y2=\"" + n(s * HandleY2) + "\" stroke=\"#ffffff\" stroke-width=\"" + n(s * LensPen)
           + "\" stroke-linecap=\"round\"/>\n";
    svg += "</svg>\n";
    return svg;
}
