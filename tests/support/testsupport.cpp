/*
 * Helpers for building bytes and frames, reading and writing whole files, making unusual paths and
 * waiting on the event loop with a time limit.
 */
#include "support/testsupport.h"
#include "frame/frame.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QTcpServer>
#include <QTest>

QByteArray Hex(const char* spaced)
{
    return QByteArray::fromHex(QByteArray(spaced).replace(' ', ""));
}

QByteArray MakeFrame(uint8_t adr, uint8_t cmd, std::initializer_list<uint8_t> data)
{
    QByteArray d;
    for (uint8_t b : data)
        d.append(char(b));
    return *BuildFrame(adr, cmd, d);
}

quint16 FreePort()
{
    QTcpServer probe;
    // Port 0 lets the system pick a free port; the probe closes on return, which releases it for
    // the caller.
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool WaitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QTest::qWait(10);
    // Checked once more, so a condition that came true during the last 10 ms wait still counts.
    return done();
}

void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // A failed check returns from this function only; the calling test is marked failed but runs
    // on.
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), qint64(bytes.size()));
}

bool MakeOddPath(const QString& kind, const QString& path, qint64 bigBytes)
{
    if (kind == QLatin1String("fifo"))
        return MakeFifo(path);
    if (kind == QLatin1String("folder"))
        return QDir().mkpath(path);
    if (kind == QLatin1String("zero")) {
#ifdef Q_OS_UNIX
        return QFile::exists(QStringLiteral("/dev/zero")) && QFile::link(QStringLiteral("/dev/zero"), path);
#else
        return false;  // QFile::link makes a shortcut file here
#endif
    }
    QFile f(path);
    return kind == QLatin1String("big") && f.open(QIODevice::WriteOnly) && f.resize(bigBytes);
}

QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
