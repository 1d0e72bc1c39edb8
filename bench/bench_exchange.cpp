// How long one exchange takes: the link sends the ROM version request to quenbo-sim on
// a pseudo-terminal and waits for the ACK, as a menu command does, with the main
// window's 50 ms tick running. Prints the median and the spread in milliseconds.
//   ./bench_exchange QUENBO_SIM [exchanges]
#include "link/logmemo.h"
#include "link/boardlink.h"
#include "support/recordingprompt.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s QUENBO_SIM [exchanges]\n", argv[0]);
        return 2;
    }
    const int exchanges = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200;
    QTemporaryDir dir;
    const QString tty = dir.filePath(QStringLiteral("tty-kb05"));
    QProcess sim;
    sim.start(QString::fromLocal8Bit(argv[1]), {QStringLiteral("--pty"), tty});
    if (!sim.waitForReadyRead(5000) || !sim.readLine().startsWith("READY")) {
        std::fprintf(stderr, "the simulator did not start\n");
        return 1;
    }

    RecordingPrompt prompt;
    StringListMemo memo;
    LinkConfig c;
    c.PortName = tty;
    c.ComSpeed = 4;  // 115200
    BoardLink link(c, &memo);
    if (!link.IsLinkOpen()) {
        std::fprintf(stderr, "the link did not open %s\n", qPrintable(tty));
        return 1;
    }
    QTimer timer1;
    timer1.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer1, &QTimer::timeout, &link, &BoardLink::TimerTick);
    timer1.start(50);

    // 02 00 45 01 90 03 DB 0D: board command 'E', sub-command 0x90 (ROM version).
    const QByteArray request = QByteArray::fromHex("0200450190" "03DB0D");
    std::vector<double> ms;
    int failed = 0;
    for (int k = 0; k < exchanges; ++k) {
        QElapsedTimer t;
        t.start();
        link.SendFrame(request);
        const bool ok = link.WaitAck();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        failed += ok ? 0 : 1;
    }
    std::sort(ms.begin(), ms.end());
    std::printf("exchange (ROM version, %d runs, %d failed): median %.2f ms, min %.2f ms, 90%% %.2f ms, max %.2f ms\n",
                exchanges, failed, ms[ms.size() / 2], ms.front(), ms[ms.size() * 9 / 10], ms.back());
    sim.terminate();
    sim.waitForFinished(3000);
    return failed == 0 ? 0 : 1;
}
