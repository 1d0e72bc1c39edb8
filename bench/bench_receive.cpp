// Receive-path throughput: bytes stored in the RX ring, cut into frames and decoded,
// exactly as a timer tick handles them. One line per stream and trace setting:
//   <stream> <trace off|on> <MB/s>      (median of several timed runs)
// Build it optimised (see README) and run by hand:
//   ./bench_receive [runs] [off|on]    default 7 runs per stream, both trace settings
#include "link/logmemo.h"
#include "link/boardlink.h"
#include "link/userprompt.h"
#include "support/testsupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace {
// Shows nothing, keeps nothing: the box text is built by the link, the prompt only counts.
class CountingPrompt : public UserPrompt {
public:
    long boxes = 0;
    void Message(Kind, Buttons, const QString&, const QString& text) override { boxes += text.size() > 0; }
    QString InputText(const QString&, const QString&, const QString& defaultText) override { return defaultText; }
};

// A memo that only counts: the bench measures the link, not a growing list.
class CountingMemo : public LogMemo {
public:
    long added = 0;

protected:
    int CountLines() const override { return 0; }
    void ClearLines() override {}
    void AddLine(const QString&) override { ++added; }
};

constexpr int BlockSize = 8000;  // well below the ring's size, as a busy tick might see

QByteArray Repeat(const QByteArray& unit)
{
    QByteArray block;
    while (block.size() + unit.size() <= BlockSize)
        block += unit;
    return block;
}

struct Stream {
    const char* name;
    QByteArray block;
};

std::vector<Stream> Streams()
{
    std::vector<Stream> s;
    // The ROM version answer to 'O': 13 bytes.
    s.push_back({"ack13", Repeat(MakeFrame(0, 0x30, {0x90, '1', '.', '0', '.', '3'}))});
    // A type-8 tag report with UII and data: 21 bytes.
    s.push_back({"tagreport21",
                 Repeat(MakeFrame(0, 0x6C, {8, 6, 0xE2, 0x00, 0x34, 0x12, 0x01, 0x10, 5, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE}))});
    // The same ACK with a wrong SUM: every frame is a sum error.
    QByteArray bad = MakeFrame(0, 0x30, {0x90, '1', '.', '0', '.', '3'});
    bad[bad.size() - 2] = char(bad[bad.size() - 2] ^ 0x5A);
    s.push_back({"badsum13", Repeat(bad)});
    // Random bytes, a quarter of them STX: the assembler keeps starting frames.
    std::mt19937 rng(15);
    QByteArray random;
    for (int k = 0; k < BlockSize; ++k)
        random.append(char(rng() % 4 == 0 ? 0x02 : rng() % 256));
    s.push_back({"random25stx", random});
    // A header that claims LEN 255 followed by far fewer bytes, again and again.
    QByteArray liar = QByteArray::fromHex("020030FF");
    liar += QByteArray(20, char(0x41));
    s.push_back({"len255short", Repeat(liar)});
    return s;
}

double RunOnce(BoardLink& link, const QByteArray& block)
{
    // Enough rounds for a run of some tens of milliseconds.
    const int rounds = 400;
    QElapsedTimer t;
    t.start();
    for (int k = 0; k < rounds; ++k) {
        link.StoreReceived(block.constData(), int(block.size()));
        link.AssembleFrames();
    }
    const double seconds = double(t.nsecsElapsed()) / 1e9;
    return double(block.size()) * rounds / seconds / 1e6;
}
}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    const QByteArray only = argc > 2 ? QByteArray(argv[2]) : QByteArray();
    CountingPrompt prompt;
    UserPrompt* previous = UserPrompt::Install(&prompt);
    CountingMemo memo;
    LinkConfig c;
    c.TransportKind = TransportNone;
    BoardLink link(c, &memo);
    for (const Stream& s : Streams()) {
        for (int trace = 0; trace <= 1; ++trace) {
            if ((only == "off" && trace) || (only == "on" && !trace))
                continue;
            link.SetTraces(trace, trace);
            RunOnce(link, s.block);  // warm-up
            std::vector<double> mbs;
            for (int r = 0; r < runs; ++r)
                mbs.push_back(RunOnce(link, s.block));
            std::sort(mbs.begin(), mbs.end());
            std::printf("%-12s trace %-3s %9.1f MB/s\n", s.name, trace ? "on" : "off", mbs[mbs.size() / 2]);
            std::fflush(stdout);
        }
    }
    UserPrompt::Install(previous);
    return 0;
}
