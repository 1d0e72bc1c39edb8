// A transport hands received bytes on in slices: at most SliceBytes in one event-loop
// turn, the rest on later turns, in order and complete; a slice still queued when the
// stream restarts (a new connection) is dropped, never handed on after the restart.
#include "link/transport.h"

#include <QBuffer>
#include <QtTest>

namespace {
// A transport over an in-memory device, its slicing open to the test.
class BufferTransport : public Transport {
public:
    void Open() override {}
    void Close() override {}
    qint64 Write(const QByteArray&) override { return 0; }
    QString Name() const override { return QStringLiteral("buffer"); }
    using Transport::ReadSlice;
    void Restart() { emit streamRestarted(); }
};

QByteArray Pattern(int n)
{
    QByteArray bytes(n, '\0');
    for (int k = 0; k < n; ++k)
        bytes[k] = char(k * 7 + k / 251);
    return bytes;
}
}  // namespace

class TestReceiveSlices : public QObject {
    Q_OBJECT
private slots:
    void slicesPerTurn_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("chunk");
        QTest::newRow("less than a slice") << 1000 << 256;
        QTest::newRow("exactly a slice") << int(Transport::SliceBytes) << 1024;
        QTest::newRow("several slices, odd chunk") << 3 * int(Transport::SliceBytes) + 17 << 1000;
    }
    void slicesPerTurn()
    {
        QFETCH(int, size);
        QFETCH(int, chunk);
        const QByteArray sent = Pattern(size);
        QBuffer device;
        device.setData(sent);
        QVERIFY(device.open(QIODevice::ReadOnly));
        BufferTransport t;
        QByteArray got;
        int largest = 0;
        connect(&t, &Transport::received, this, [&](const QByteArray& bytes) {
            got += bytes;
            largest = std::max(largest, int(bytes.size()));
        });
        t.ReadSlice(&device, chunk);
        QCOMPARE(got.size(), std::min(size, int(Transport::SliceBytes)));  // this turn's share
        QVERIFY(largest <= chunk);
        QTRY_COMPARE(got.size(), size);
        QCOMPARE(got, sent);
    }

    void queuedSliceDroppedAtRestart()
    {
        QBuffer device;
        device.setData(Pattern(3 * int(Transport::SliceBytes)));
        QVERIFY(device.open(QIODevice::ReadOnly));
        BufferTransport t;
        qint64 got = 0;
        connect(&t, &Transport::received, this, [&](const QByteArray& bytes) { got += bytes.size(); });
        t.ReadSlice(&device, 1024);
        t.Restart();
        QTest::qWait(50);
        QCOMPARE(got, Transport::SliceBytes);
        // The next arrival reads on.
        t.ReadSlice(&device, 1024);
        QTRY_COMPARE(got, 3 * Transport::SliceBytes);
    }
};

QTEST_GUILESS_MAIN(TestReceiveSlices)
#include "tst_receiveslices.moc"
