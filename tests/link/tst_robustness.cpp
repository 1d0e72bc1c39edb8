// Random byte streams, with real frames mixed in, through the receive path: nothing
// crashes, and every intact frame that starts on a clean boundary is decoded.
#include "frame/frame.h"
#include "link/logmemo.h"
#include "link/boardlink.h"
#include "link/userprompt.h"
#include "support/recordingprompt.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

class TestRobustness : public QObject {
    Q_OBJECT
private slots:
    void randomStreams();
};

void TestRobustness::randomStreams()
{
    QRandomGenerator rng(20261215);
    RecordingPrompt prompt;
    StringListMemo memo;
    LinkConfig c;
    c.TransportKind = TransportNone;
    BoardLink link(c, &memo);
    link.SetTraces(1, 1);
    QSignalSpy decoded(&link, &BoardLink::frameDecoded);
    for (int round = 0; round < 300; ++round) {
        // Garbage without STX, then a valid frame of a random kind and length.
        QByteArray noise(int(rng.bounded(40)), Qt::Uninitialized);
        for (char& ch : noise)
            ch = char(rng.bounded(256));
        noise.replace(char(frame::STX), char(0x55));
        QByteArray data(int(rng.bounded(256)), Qt::Uninitialized);
        for (char& ch : data)
            ch = char(rng.bounded(256));
        const uint8_t cmds[] = {0x30, 0x31, 0x44, 0x64, 0x69, 0x49, 0x4C, 0x47, 0x62, 0x6C, 0x5A};
        const QByteArray f = *BuildFrame(uint8_t(rng.bounded(256)), cmds[rng.bounded(int(sizeof cmds))], data);
        const QByteArray stream = noise + f;
        const int before = int(decoded.count());
        for (int at = 0; at < stream.size();) {
            const int n = 1 + int(rng.bounded(50));
            link.StoreReceived(stream.constData() + at, std::min(n, int(stream.size()) - at));
            at += n;
            link.AssembleFrames();
        }
        link.AssembleFrames();
        QCOMPARE(int(decoded.count()), before + 1);
        memo.Clear();
    }
    QVERIFY(prompt.boxes.isEmpty());
}

QTEST_GUILESS_MAIN(TestRobustness)
#include "tst_robustness.moc"
