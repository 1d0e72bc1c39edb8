// quenbo-icons OUTDIR: writes the program icon for the desktop's icon theme,
// OUTDIR/quenbo.svg and OUTDIR/<n>x<n>/quenbo.png for the usual sizes. Run at build
// time; needs no display.
#include "app/programicon.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: quenbo-icons OUTDIR\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString out = QString::fromLocal8Bit(argv[1]);
    for (int size : {16, 32, 48, 64, 128, 256}) {
        const QString dir = out + QStringLiteral("/%1x%1").arg(size);
        if (!QDir().mkpath(dir) || !ProgramIconImage(size).save(dir + QStringLiteral("/quenbo.png"), "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(dir));
            return 1;
        }
    }
    QFile svg(out + QStringLiteral("/quenbo.svg"));
    if (!svg.open(QIODevice::WriteOnly) || svg.write(ProgramIconSvg()) < 0) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(svg.fileName()));
        return 1;
    }
    return 0;
}
