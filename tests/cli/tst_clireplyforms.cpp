// quenbo-cli's commands against boards that answer in each form the protocol allows
// where it leaves the form open (quenbo-sim's --write-echo and --short-empty): info,
// read-config of a board with nothing stored, write-config and provision of a WiFi
// file onto such a board and back to empty texts, and restart. Each command must do
// the same in every form: a write acknowledged with no echo, with its sub-command or
// with sub-command and item is written; an empty SSID or password and a missing
// Bluetooth target answered with the sub-command alone (LEN 1) are empty values.
#include "cli/clitestsupport.h"
#include "support/testsupport.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace clitest;

namespace {
// A state file for quenbo-sim: a board with no SSID, no password and no Bluetooth
// target, as it comes from the factory.
QString EmptyBoardState(const QString& dir)
{
    const QString path = dir + QStringLiteral("/state.json");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    f.write(R"({"stored": {"ssid": "", "password": "", "btTargetMac": null}})");
    return path;
}

QString StoredSsid(const QString& statePath)
{
    return QJsonDocument::fromJson(ReadAll(statePath)).object().value("stored").toObject().value("ssid").toString();
}
}  // namespace

class TestCliReplyForms : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void info_data() { Forms(); }
    void info();
    void readConfig_data() { Forms(); }
    void readConfig();
    void writeConfig_data() { Forms(); }
    void writeConfig();
    void restart_data() { Forms(); }
    void restart();
    void provision_data() { Forms(); }
    void provision();

private:
    // The table: how writes are acknowledged × the form of the empty values.
    static void Forms()
    {
        QTest::addColumn<QStringList>("forms");  // quenbo-sim's options
        for (const char* echo : {"none", "sub", "item"}) {
            QTest::addRow("echo %s, long empty", echo) << QStringList{"--write-echo", echo};
            QTest::addRow("echo %s, short empty", echo) << QStringList{"--write-echo", echo, "--short-empty"};
        }
    }
    // A WiFi file with the station set (dir/wifi.json), the factory file otherwise.
    QString WifiFile(const QString& dir, const QByteArray& ssid, const QByteArray& password) const
    {
        QJsonObject o = QJsonDocument::fromJson(m_factoryFile).object();
        o = Edited(o, {"interface"}, "\"wifi\"");
        o = Edited(o, {"station", "ssid"}, "\"" + ssid + "\"");
        o = Edited(o, {"station", "password"}, "\"" + password + "\"");
        const QString file = dir + QStringLiteral("/wifi.json");
        WriteJson(file, o);
        return file;
    }

    QByteArray m_factoryFile;  // read-config --with-secrets of a factory-fresh board
};

void TestCliReplyForms::initTestCase()
{
    QUENBO_REQUIRE_CLI_AND_SIM();
    QTemporaryDir dir;
    m_factoryFile = ReadFactoryFile(dir.path());
    QVERIFY(!m_factoryFile.isEmpty());
}

void TestCliReplyForms::info()
{
    QFETCH(QStringList, forms);
    QTemporaryDir dir;
    auto sim = StartSim(QStringLiteral("pty"), dir.path(), forms + QStringList{"--state", EmptyBoardState(dir.path())});
    QVERIFY(sim);
    const CliRun r = RunCli(QStringList{"info"} + sim->Connection());
    QVERIFY2(r.exit == 0, qPrintable(r.err));
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const char* expected : {"Version: 1.0.3", "ID  : 5634", "STA : 24-0A-C4-12-34-56", "Mode word: 0x0000", "Interface: usb"})
        QVERIFY2(lines.contains(QLatin1String(expected)), qPrintable(expected + QStringLiteral("\n") + r.out));
}

void TestCliReplyForms::readConfig()
{
    QFETCH(QStringList, forms);
    QTemporaryDir dir;
    auto sim = StartSim(QStringLiteral("pty"), dir.path(), forms + QStringList{"--state", EmptyBoardState(dir.path())});
    QVERIFY(sim);
    const CliRun r = RunCli(QStringList{"read-config", "--with-secrets"} + sim->Connection());
    QVERIFY2(r.exit == 0, qPrintable(r.err));
    QVERIFY2(!r.err.contains(QLatin1String("not read")), qPrintable(r.err));
    const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
    const QJsonObject station = o.value("station").toObject();
    QVERIFY2(station.value("ssid").isString() && station.value("ssid").toString().isEmpty(), qPrintable(r.out));
    QVERIFY2(station.value("password").isString() && station.value("password").toString().isEmpty(), qPrintable(r.out));
    // No target: the address a board without one reports in the long form.
    QCOMPARE(o.value("bluetooth").toObject().value("targetMac").toString(), QStringLiteral("00-00-00-00-00-00"));
}

void TestCliReplyForms::writeConfig()
{
    // A board with nothing stored gets its WiFi station, and then empty texts again:
    // each save's confirmation reads the station back, once in full, once empty.
    QFETCH(QStringList, forms);
    QTemporaryDir dir;
    const QString state = EmptyBoardState(dir.path());
    auto sim = StartSim(QStringLiteral("pty"), dir.path(), forms + QStringList{"--state", state});
    QVERIFY(sim);
    const CliRun set = RunCli(QStringList{"write-config", WifiFile(dir.path(), "Lab-5G", "pw-5G"), "--json"} + sim->Connection());
    QVERIFY2(set.exit == 0, qPrintable(set.err));
    QVERIFY2(set.err.contains(QLatin1String("written and confirmed")), qPrintable(set.err));
    const QJsonObject report = QJsonDocument::fromJson(set.out.toUtf8()).object();
    QCOMPARE(report.value("result").toString(), QStringLiteral("written"));
    QCOMPARE(report.value("boardId").toString(), QStringLiteral("5634"));
    QCOMPARE(StoredSsid(state), QStringLiteral("Lab-5G"));

    const CliRun clear = RunCli(QStringList{"write-config", WifiFile(dir.path(), "", "")} + sim->Connection());
    QVERIFY2(clear.exit == 0, qPrintable(clear.err));
    QVERIFY2(clear.err.contains(QLatin1String("written and confirmed")), qPrintable(clear.err));
    QCOMPARE(StoredSsid(state), QString());
    const QList<QByteArray> frames = sim->Finish();
    QVERIFY(HasWrite(frames, SET_PARAM_CMD, PARAM_SSID));
    QVERIFY(HasWrite(frames, RESTART_CMD));
}

void TestCliReplyForms::restart()
{
    QFETCH(QStringList, forms);
    QTemporaryDir dir;
    auto sim = StartSim(QStringLiteral("pty"), dir.path(), forms);
    QVERIFY(sim);
    const CliRun r = RunCli(QStringList{"restart", "--json"} + sim->Connection());
    QVERIFY2(r.exit == 0, qPrintable(r.err));
    const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
    QCOMPARE(o.value("acknowledged").toBool(), true);
    QCOMPARE(o.value("back").toBool(), true);
    QCOMPARE(o.value("modeWord").toString(), QStringLiteral("0x0000"));
}

void TestCliReplyForms::provision()
{
    QFETCH(QStringList, forms);
    QTemporaryDir dir;
    const QString state = EmptyBoardState(dir.path());
    auto sim = StartSim(QStringLiteral("pty"), dir.path(), forms + QStringList{"--state", state});
    QVERIFY(sim);
    const CliRun r =
        RunCli(QStringList{"provision", WifiFile(dir.path(), "Lab-5G", "pw-5G"), "--json", "--port", sim->link}, 60000);
    QVERIFY2(r.exit == 0, qPrintable(r.out + r.err));
    const QJsonObject report = QJsonDocument::fromJson(r.out.toUtf8()).object();
    QCOMPARE(report.value("passed").toBool(), true);
    const QJsonObject board = report.value("boards").toArray().at(0).toObject();
    QCOMPARE(board.value("result").toString(), QStringLiteral("ok"));
    QCOMPARE(board.value("stationMac").toString(), QStringLiteral("24-0A-C4-12-34-56"));
    QCOMPARE(StoredSsid(state), QStringLiteral("Lab-5G"));
}

QTEST_GUILESS_MAIN(TestCliReplyForms)
#include "tst_clireplyforms.moc"
