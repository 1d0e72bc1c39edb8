// quenbo-cli against a quenbo-sim that answers late or whose reader streams tag
// reports: an answer is taken only for the request it belongs to, and reports of the
// reader never cut a wait short.
#include "support/testsupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

QString SimPath() { return qEnvironmentVariable("QUENBO_SIM"); }
QString CliPath() { return qEnvironmentVariable("QUENBO_CLI"); }

// A simulated board on a pseudo-terminal, ended with the test.
class Sim {
public:
    bool Start(const QString& dir, const QStringList& extra)
    {
        m_link = dir + QStringLiteral("/tty-kb05");
        m_process.start(SimPath(), QStringList{"--pty", m_link, "--restart-silence", "300"} + extra);
        if (!m_process.waitForStarted(3000))
            return false;
        while (!m_process.canReadLine())  // the READY line
            if (!m_process.waitForReadyRead(3000))
                return false;
        return true;
    }
    ~Sim()
    {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
    QStringList Connection() const { return {"--port", m_link}; }

private:
    QProcess m_process;
    QString m_link;
};

struct CliRun {
    int exit = -1;
    QString out;
    QString err;
};

CliRun RunCli(const QStringList& args)
{
    QProcess p;
    p.start(CliPath(), args);
    CliRun r;
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exit = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

}  // namespace

class TestCliAnswers : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void lateAnswerIsNotTakenForTheNextOne();
    void saveSucceedsWhileTheReaderReportsTags();
};

void TestCliAnswers::initTestCase()
{
    if (SimPath().isEmpty() || CliPath().isEmpty())
        QSKIP("QUENBO_SIM / QUENBO_CLI are not set (run through ctest)");
    QUENBO_REQUIRE_PTY();
}

void TestCliAnswers::lateAnswerIsNotTakenForTheNextOne()
{
    // The LAN MAC (ESP_INFO_CMD item 3) is answered 2.3 s late, after the tool's 2 s
    // wait; the next request is the mode-word read. Taken as its answer, 07 03 24 ...
    // would read as the mode word 0x2403 (WiFi) of a USB board.
    QTemporaryDir dir;
    Sim sim;
    QVERIFY(sim.Start(dir.path(), {"--fault", "E07.03:delay=2300"}));
    const CliRun r = RunCli(QStringList{"info"} + sim.Connection());
    QVERIFY2(!r.out.contains(QLatin1String("0x2403")), qPrintable(r.out));
    QVERIFY2(r.exit == 0, qPrintable(r.err));
    QVERIFY2(r.out.contains(QLatin1String("Mode word: 0x0000\nInterface: usb")), qPrintable(r.out));
    QVERIFY(!r.out.contains(QLatin1String("LAN : ")));  // its answer came too late
}

void TestCliAnswers::saveSucceedsWhileTheReaderReportsTags()
{
    // The reader reports a tag every 200 ms and the board takes 250 ms to acknowledge
    // a write: a report arrives during every write's wait.
    QTemporaryDir dir;
    Sim sim;
    QVERIFY(sim.Start(dir.path(),
                      {"--unsolicited", "tag8@200", "--fault", "E04:delay=250", "--fault", "E01:delay=250"}));
    const QString file = dir.filePath(QStringLiteral("board.json"));
    const CliRun read = RunCli(QStringList{"read-config", "-o", file} + sim.Connection());
    QVERIFY2(read.exit == 0, qPrintable(read.err));

    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
    f.close();
    o.insert(QStringLiteral("interface"), QStringLiteral("lan"));
    QJsonObject tcpip = o.value(QStringLiteral("tcpip")).toObject();
    tcpip.insert(QStringLiteral("boardPort"), 4001);
    o.insert(QStringLiteral("tcpip"), tcpip);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QJsonDocument(o).toJson());
    f.close();

    const CliRun write = RunCli(QStringList{"write-config", file} + sim.Connection());
    QVERIFY2(write.exit == 0, qPrintable(write.out + write.err));
    QVERIFY2(write.err.contains(QLatin1String("confirmed")), qPrintable(write.err));
    const CliRun diff = RunCli(QStringList{"diff", file} + sim.Connection());
    QVERIFY2(diff.exit == 0, qPrintable(diff.out + diff.err));
}

QTEST_GUILESS_MAIN(TestCliAnswers)
#include "tst_clianswers.moc"
