// The configuration file against quenbo-sim: a bad file is rejected before anything
// is sent, naming the field, and station bytes code page 932 has no character for go
// through the file and back to the board exactly.
#include "cli/clitestsupport.h"
#include "support/testsupport.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace clitest;

// Runs the command line tool as a process against a simulated board and checks its exit code, its
// output and the frames that reached the board. Qt Test calls initTestCase first, which fetches
// one factory configuration that the bad-file tests then alter. Each _data slot fills a table, and
// the slot of the same name runs once per row with its own temporary folder and simulator. The
// refusal tests end by asking the simulator for its frames and expect none; the round trip
// compares the simulator's state file instead.
class TestCliFiles : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void badFilesRejectedWithNothingSent_data();
    void badFilesRejectedWithNothingSent();
    void stationBytesSurviveTheFile();
    void filesRefusedBeforeTheyAreRead_data();
    void filesRefusedBeforeTheyAreRead();
    void readConfigWritesOnlyRegularFiles_data();
    void readConfigWritesOnlyRegularFiles();

private:
    // Filled once by initTestCase and only copied afterwards, so no row sees another row's edit.
    QByteArray m_factoryFile;  // read-config --with-secrets of a factory-fresh board
};

void TestCliFiles::initTestCase()
{
    QUENBO_REQUIRE_CLI_AND_SIM();
    QTemporaryDir dir;
    // The bytes are kept, not the path: the temporary folder is deleted when this function
    // returns. If the check below fails, Qt Test runs none of the test slots.
    m_factoryFile = ReadFactoryFile(dir.path());
    QVERIFY(!m_factoryFile.isEmpty());
}

void TestCliFiles::badFilesRejectedWithNothingSent_data()
{
    QTest::addColumn<QString>("path");     // dotted field, "" for the whole text
    QTest::addColumn<QByteArray>("value"); // JSON text, "-" removes the field
    QTest::addColumn<QString>("message");  // what the error line names
    QTest::newRow("not JSON") << "" << QByteArray("{ nope") << "not a JSON document";
    QTest::newRow("other format") << "format" << QByteArray("\"something-else\"") << "format";
    QTest::newRow("newer version") << "version" << QByteArray("2") << "version";
    QTest::newRow("unknown field") << "colour" << QByteArray("\"blue\"") << "colour: unknown field";
    QTest::newRow("unknown nested field") << "tcpip.mtu" << QByteArray("1500") << "tcpip.mtu: unknown field";
    QTest::newRow("missing field") << "tcpip.gateway" << QByteArray("-") << "tcpip.gateway: missing";
    // 65536 is one past 65535, the largest port that fits 16 bits.
    QTest::newRow("port too large") << "tcpip.boardPort" << QByteArray("65536") << "tcpip.boardPort";
    QTest::newRow("port not whole") << "tcpip.serverPort" << QByteArray("80.5") << "tcpip.serverPort";
    QTest::newRow("port as text") << "tcpip.serverPort" << QByteArray("\"80\"") << "tcpip.serverPort";
    QTest::newRow("bad address") << "tcpip.boardIp" << QByteArray("\"192.168.1.300\"") << "tcpip.boardIp";
    QTest::newRow("short address") << "tcpip.dns" << QByteArray("\"8.8.8\"") << "tcpip.dns";
    QTest::newRow("bad MAC") << "bluetooth.targetMac" << QByteArray("\"11-22-33-44-55\"") << "bluetooth.targetMac";
    QTest::newRow("speed code") << "uart.speedCode" << QByteArray("16") << "uart.speedCode";
    QTest::newRow("uart raw") << "uart.raw" << QByteArray("\"0500\"") << "uart.raw";
    // 0x10000 needs 17 bits, so it is the first value too large for a 16-bit word.
    QTest::newRow("mode word") << "modeWord" << QByteArray("\"0x10000\"") << "modeWord";
    QTest::newRow("flag not boolean") << "tcpip.flags.lanDhcp" << QByteArray("1") << "tcpip.flags.lanDhcp";
    QTest::newRow("unknown interface") << "interface" << QByteArray("\"serial\"") << "interface";
    QTest::newRow("ble cannot be written") << "interface" << QByteArray("\"ble\"") << "interface: ble";
    QTest::newRow("SSID 33 bytes") << "station.ssid" << QByteArray("\"" + QByteArray(33, 'a') + "\"") << "station.ssid";
    // Shows that the length is counted in encoded bytes: 17 characters look short, but at two
    // bytes each in code page 932 they make 34, more than the 33 already refused above.
    QTest::newRow("SSID 17 kanji = 34 bytes") << "station.ssid"
                                             << QString(QStringLiteral("\"") + QString(17, QChar(0x6F22)) + "\"").toUtf8()
                                             << "station.ssid";
    // The escapes reach the file as JSON escapes; the parser turns them into an accented e and,
    // from the surrogate pair, one emoji. The expected message names the code page, not the field.
    QTest::newRow("SSID outside code page") << "station.ssid" << QByteArray("\"caf\\u00e9 \\ud83d\\ude00\"")
                                           << "code page 932";
    QTest::newRow("password 65 bytes") << "station.password" << QByteArray("\"" + QByteArray(65, 'p') + "\"")
                                       << "station.password";
    // The doubled backslash leaves a JSON escape in the file, so the text parses and the line feed
    // appears only in the decoded SSID. A raw line feed would make it invalid JSON and test
    // something else.
    QTest::newRow("SSID with a line feed") << "station.ssid" << QByteArray("\"Lab\\nX\"")
                                           << "station.ssid: has control characters";
    QTest::newRow("password with ESC") << "station.password" << QByteArray("\"pw\\u001b[2J\"")
                                       << "station.password: has control characters";
    // G is no hex digit. QByteArray::fromHex skips such characters silently, so decoding alone
    // would not notice this one.
    QTest::newRow("SSID hex not hex") << "station.ssidHex" << QByteArray("\"41FG42\"") << "station.ssidHex";
}

void TestCliFiles::badFilesRejectedWithNothingSent()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, value);
    QFETCH(QString, message);
    QTemporaryDir dir;
    // "tcpip.flags.lanDhcp" becomes three keys, one per level. An empty path splits into a list
    // holding one empty string, not into an empty list.
    const QString file = WriteFactoryFile(m_factoryFile, dir.path(), path.split(QLatin1Char('.')), value);
    auto sim = StartSim(QStringLiteral("pty"), dir.path());
    QVERIFY(sim);
    for (const char* command : {"write-config", "diff"}) {
        const CliRun r = RunCli(QStringList{command, file} + sim->Connection());
        QCOMPARE(r.exit, 2);
        // One line feed means one error line, so a second message for the same file fails the row.
        QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
    }
    // Asked once after both commands, so a frame from either of them fails the row.
    QVERIFY(sim->Finish().isEmpty());  // not a single frame
}

void TestCliFiles::stationBytesSurviveTheFile()
{
    // A WiFi board whose SSID and password hold bytes code page 932 has no character
    // for. read-config carries the SSID's bytes in hex (the password stays out); the
    // file with a changed port goes back, and the board keeps both exactly.
    QTemporaryDir dir;
    const QString state = dir.filePath(QStringLiteral("state.json"));
    {
        // The inner block closes the file, and so flushes it, before the simulator is started with
        // it.
        QFile f(state);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // 41 ff 42 is "A", a byte without a character, "B"; 70 ff 77 is the same pattern between
        // "p" and "w".
        f.write(R"({"stored": {"modeWord": "0x0003", "ssidHex": "41ff42", "passwordHex": "70ff77"}})");
    }
    auto sim = StartSim(QStringLiteral("pty"), dir.path(), {"--state", state});
    QVERIFY(sim);
    const QStringList c = sim->Connection();
    const QString file = dir.filePath(QStringLiteral("board.json"));
    const CliRun read = RunCli(QStringList{"read-config", "-o", file} + c);
    QVERIFY2(read.exit == 0, qPrintable(read.err));
    const QJsonObject doc = QJsonDocument::fromJson(ReadAll(file)).object();
    const QJsonObject station = doc.value("station").toObject();
    // The byte ff shows as U+FFFD, which cannot be turned back into ff. The text alone would lose
    // it, so ssidHex has to carry the exact bytes.
    QCOMPARE(station.value("ssid").toString(), QStringLiteral("A\uFFFDB"));
    QCOMPARE(station.value("ssidHex").toString(), QStringLiteral("41FF42"));
    QVERIFY(!station.contains("password") && !station.contains("passwordHex"));

    // The new value is JSON text, so 4001 without quotes becomes a number.
    WriteJson(file, Edited(doc, {"tcpip", "boardPort"}, "4001"));
    const CliRun write = RunCli(QStringList{"write-config", file} + c);
    QVERIFY2(write.exit == 0, qPrintable(write.err));
    // This is the whole output, so the SSID must not be listed as a change although its text form
    // is lossy.
    QCOMPARE(write.out.trimmed(), QStringLiteral("tcpip.boardPort: 3335 -> 4001"));
    // The simulator is finished before its state file is read back, so the checks below see what
    // it left behind.
    sim->Finish();
    const QJsonObject stored = QJsonDocument::fromJson(ReadAll(state)).object().value("stored").toObject();
    QCOMPARE(stored.value("ssidHex").toString(), QStringLiteral("41ff42"));
    // The file written back held no password, so this shows that a missing one leaves the stored
    // bytes alone.
    QCOMPARE(stored.value("passwordHex").toString(), QStringLiteral("70ff77"));
    QCOMPARE(stored.value("tcpip").toObject().value("boardPort").toInt(), 4001);
}

void TestCliFiles::filesRefusedBeforeTheyAreRead_data()
{
    QTest::addColumn<QString>("kind");    // what board.json is
    QTest::addColumn<QString>("reason");  // after "error: PATH: "
    const QString irregular = QStringLiteral("not a regular file");
    QTest::newRow("FIFO: diff waited for a writer for ever") << "fifo" << irregular;
    QTest::newRow("link to /dev/zero: diff grew without bound") << "zero" << irregular;
    QTest::newRow("folder") << "folder" << irregular;
    // 1048577 is 1024 * 1024 + 1, the size the test passes to MakeOddPath; change both together.
    QTest::newRow("1 MiB + 1 byte") << "big" << "larger than 1 MiB (1048577 bytes)";
    QTest::newRow("a key twice: the last one won") << "duplicate" << "tcpip.boardPort: duplicate field";
}

void TestCliFiles::filesRefusedBeforeTheyAreRead()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("board.json"));
    // The duplicate is made by editing text, because a QJsonObject cannot hold the same key twice.
    if (kind == QLatin1String("duplicate")) {
        QByteArray text = m_factoryFile;
        const QByteArray port = "\"boardPort\": 3335";
        // The replacement depends on this exact spelling and on the factory port 3335. The count
        // makes sure that exactly one field gets doubled.
        QCOMPARE(text.count(port), 1);
        // 4001 goes first and the factory's 3335 last, so a parser that keeps the last value would
        // see an unchanged configuration and report nothing.
        WriteAll(file, text.replace(port, "\"boardPort\": 4001, " + port));
    } else if (!MakeOddPath(kind, file, 1024 * 1024 + 1)) {
        QSKIP("no such path on this platform");
    }
    auto sim = StartSim(QStringLiteral("pty"), dir.path());
    QVERIFY(sim);
    for (const char* command : {"diff", "write-config"}) {
        const CliRun r = RunCli(QStringList{command, file} + sim->Connection(), 10000);
        QCOMPARE(r.exit, 2);
        // The two-argument arg() fills both places in one pass, so a percent sign in the path is
        // not taken for a placeholder.
        QCOMPARE(r.err, QStringLiteral("error: %1: %2\n").arg(file, reason));
        QVERIFY(r.out.isEmpty());
    }
    QVERIFY(sim->Finish().isEmpty());  // refused before the port opened
}

void TestCliFiles::readConfigWritesOnlyRegularFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("withSecrets");
    // Three kinds with and without secrets give six rows, named for example "fifo" and "fifo,
    // --with-secrets".
    for (const char* kind : {"fifo", "zero", "folder"})
        for (bool withSecrets : {false, true})
            QTest::addRow("%s%s", kind, withSecrets ? ", --with-secrets" : "") << QString::fromLatin1(kind) << withSecrets;
}

void TestCliFiles::readConfigWritesOnlyRegularFiles()
{
    // Without --with-secrets a FIFO was opened for writing (and waited for a reader);
    // with it, a FIFO or a device link was replaced by the file.
    QFETCH(QString, kind);
    QFETCH(bool, withSecrets);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("board.json"));
    if (!MakeOddPath(kind, file))
        QSKIP("no such path on this platform");
    auto sim = StartSim(QStringLiteral("pty"), dir.path());
    QVERIFY(sim);
    QStringList args{"read-config", "-o", file};
    if (withSecrets)
        args << "--with-secrets";
    const CliRun r = RunCli(args + sim->Connection(), 10000);
    QCOMPARE(r.exit, 2);
    QCOMPARE(r.err, QStringLiteral("error: %1: not a regular file\n").arg(file));
    QVERIFY(r.out.isEmpty());
    // QFileInfo follows links, so the link to /dev/zero counts as existing but not as a file. Had
    // the command put a regular file in its place, isFile() would be true.
    const QFileInfo after(file);
    QVERIFY(after.exists() && !after.isFile());
    QVERIFY(sim->Finish().isEmpty());  // refused before the port opened
}

// Runs the tests on a QCoreApplication, so no display is needed. The moc include below belongs to
// it: the Q_OBJECT class is declared in this source file, not in a header.
QTEST_GUILESS_MAIN(TestCliFiles)
#include "tst_clifiles.moc"
