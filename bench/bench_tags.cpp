// What the "タグ" view costs while a reader reports many tags: quenbo-sim (a separate
// process) reads a tag population and this process plays the window: the link on the
// simulator's pseudo-terminal, the 50 ms assembler tick, the tag view shown and
// updating. Prints the reads counted, the view's updates a second, the event loop's
// latency (how late a 10 ms timer fires), the CPU share of this process and its
// resident memory at the start and end of the measurement.
//   ./bench_tags SIM [seconds=60] [tags=500] [reads/s per tag=2] [row cap=10000]
#include "app/tagview.h"
#include "link/logmemo.h"
#include "link/transportfactory.h"
#include "link/boardlink.h"
#include "support/recordingprompt.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

double CpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double ResidentMiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return double(fields.value(1).toLongLong()) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double Percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[size_t(p * double(v.size() - 1))];
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: bench_tags SIM [seconds=60] [tags=500] [reads/s per tag=2] [row cap=10000]\n");
        return 2;
    }
    const int seconds = args.value(2, QStringLiteral("60")).toInt();
    const int tags = args.value(3, QStringLiteral("500")).toInt();
    const double rate = args.value(4, QStringLiteral("2")).toDouble();
    const int cap = args.value(5, QStringLiteral("10000")).toInt();

    QTemporaryDir dir;
    QProcess sim;
    sim.start(args[1], {"--pty", dir.filePath(QStringLiteral("tty")), "--tags", QString::number(tags), "--tag-rate",
                        QString::number(rate), "--tag-counts", dir.filePath(QStringLiteral("sent.json"))});
    if (!sim.waitForStarted(3000) || !sim.waitForReadyRead(5000)) {
        std::fprintf(stderr, "quenbo-sim did not start\n");
        return 1;
    }

    RecordingPrompt prompt;
    StringListMemo memo;
    LinkConfig c;
    c.PortName = dir.filePath(QStringLiteral("tty"));
    BoardLink link(c, &memo);
    link.OpenLink();
    QTimer timer1;
    timer1.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer1, &QTimer::timeout, &link, &BoardLink::TimerTick);
    timer1.start(50);

    TagView view;
    view.resize(900, 600);
    view.Model().SetMaxRows(cap);
    view.Attach(&link);
    view.show();
    int publishes = 0;
    QObject::connect(&view.Model(), &TagModel::published, [&publishes] { ++publishes; });

    // The population starts reading at the board's first request.
    link.SendFrame(MakeFrame(0, 0x45, {0x90}));

    // A warm-up second (the first reads, the table filling up), then the measurement.
    QElapsedTimer warm;
    warm.start();
    while (warm.elapsed() < 1000)
        app.processEvents(QEventLoop::AllEvents, 50);

    std::vector<double> lateMs;
    QElapsedTimer tick;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        lateMs.push_back(std::max(0.0, double(tick.nsecsElapsed()) / 1e6 - 10.0));
        tick.restart();
    });
    const qint64 reads0 = view.Model().Counted().Reads();
    const int publishes0 = publishes;
    const double rss0 = ResidentMiB();
    const double cpu0 = CpuSeconds();
    QElapsedTimer wall;
    wall.start();
    tick.start();
    probe.start(10);
    QTimer::singleShot(seconds * 1000, Qt::PreciseTimer, &app, &QApplication::quit);
    app.exec();
    const double wallS = double(wall.elapsed()) / 1000.0;
    const double cpuS = CpuSeconds() - cpu0;
    const double rss1 = ResidentMiB();
    const qint64 reads = view.Model().Counted().Reads() - reads0;

    std::printf("%d tags at %.1f reads/s each, row cap %d, %.1f s measured\n", tags, rate, cap, wallS);
    std::printf("reads counted: %lld (%.0f/s), unique %d, rows dropped %lld\n", static_cast<long long>(reads),
                double(reads) / wallS, view.Model().Counted().Unique(),
                static_cast<long long>(view.Model().Counted().DroppedRows()));
    std::printf("view updates: %.1f/s\n", double(publishes - publishes0) / wallS);
    std::printf("event-loop latency (10 ms timer lateness): median %.1f ms, p99 %.1f ms, max %.1f ms\n",
                Percentile(lateMs, 0.5), Percentile(lateMs, 0.99), Percentile(lateMs, 1.0));
    std::printf("CPU: %.1f%% of one core\n", cpuS / wallS * 100.0);
    std::printf("resident memory: %.1f MiB at start, %.1f MiB at end\n", rss0, rss1);
    sim.terminate();
    sim.waitForFinished(3000);
    return 0;
}
