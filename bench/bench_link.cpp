// What the link costs: CPU time of a response wait that runs into its time-out
// (the waits must sleep in the event loop, not spin), and assembler throughput.
//   ./bench_link        prints one line per measurement
#include "link/logmemo.h"
#include "link/boardlink.h"
#include "link/userprompt.h"
#include "support/recordingprompt.h"
#include "support/linkfixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <sys/resource.h>

namespace {
double CpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}
}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    {
        PtyLinkFixture f;
        f.link->SendFrame(MakeFrame(0, 0x45, {0x90}));
        QElapsedTimer wall;
        wall.start();
        const double cpu0 = CpuSeconds();
        f.link->WaitAck();  // nobody answers: the full 2 s
        std::printf("WaitAck time-out: wall %lld ms, cpu %.1f ms\n", static_cast<long long>(wall.elapsed()),
                    (CpuSeconds() - cpu0) * 1000.0);
    }
    {
        RecordingPrompt prompt;
        StringListMemo memo;
        LinkConfig c;
        c.TransportKind = TransportNone;
        BoardLink link(c, &memo);
        const QByteArray frame = MakeFrame(0, 0x30, {0x90, '1', '.', '0', '.', '3'});
        QByteArray block;
        while (block.size() + frame.size() < 8000)
            block += frame;
        const int rounds = 20000;
        QElapsedTimer t;
        t.start();
        for (int k = 0; k < rounds; ++k) {
            link.StoreReceived(block.constData(), int(block.size()));
            link.AssembleFrames();
        }
        const double seconds = double(t.nsecsElapsed()) / 1e9;
        std::printf("assembler: %.1f MB/s (%d frames of %d bytes per run)\n",
                    double(block.size()) * rounds / seconds / 1e6, int(block.size() / frame.size()),
                    int(frame.size()));
    }
    return 0;
}
