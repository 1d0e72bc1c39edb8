// Texts the board sends (identity, SSIDs, access point names) are printed with their
// control characters escaped ("\x1b"): in the window's log lines and in quenbo-cli's
// output. A raw ESC would drive the terminal; a raw newline would end the line and
// let the board write one of its own, such as a made-up "OK: ".
#include "board/boardrecords.h"
#include "frame/bytetext.h"
#include "scriptedbench.h"
#include "sim/simboard.h"
#include "support/testsupport.h"

#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

namespace {
enum Query { RomAtStartup, ModelMenu, StationSsid, AccessPoint, ReaderWriterRom };
}  // namespace

class TestBoardText : public QObject {
    Q_OBJECT
private slots:
    void logLinesEscapeBoardTexts_data();
    void logLinesEscapeBoardTexts();
    void cliPrintsBoardTextsEscaped();
};

void TestBoardText::logLinesEscapeBoardTexts_data()
{
    QTest::addColumn<int>("query");
    QTest::addColumn<QByteArray>("request");  // DATA of the request the board answers
    QTest::addColumn<QByteArray>("reply");    // DATA of its ACK
    QTest::addColumn<QString>("line");        // the log line the text shows up in
    QTest::newRow("ROM version, start-up read") << int(RomAtStartup) << Hex("90") << QByteArray("\x90" "1.0\x1b[2J")
                                                << QStringLiteral("Version: 1.0\\x1b[2J");
    QTest::newRow("model name, service menu") << int(ModelMenu) << Hex("93") << QByteArray("\x93ZN\rKB05")
                                              << QStringLiteral("OK: ZN\\x0dKB05");
    QTest::newRow("station SSID, debug display") << int(StationSsid) << Hex("03 02")
                                                 << QByteArray("\x03\x02Home\nOK: saved")
                                                 << QStringLiteral("Home\\x0aOK: saved");
    QTest::newRow("access point name") << int(AccessPoint) << Hex("03 71")
                                       << QByteArray(Hex("03 71 01 04 A8 C0 50 00") + "KB\x07" "05")
                                       << QStringLiteral("AP  : KB\\x0705");
    // The reader/writer's answer, as the decoder explains it with the traces on.
    QTest::newRow("reader/writer ROM version, decoded") << int(ReaderWriterRom) << Hex("90 00")
                                                        << QByteArray("\x90V2\x1b" "c") << QStringLiteral("V2\\x1bc");
}

void TestBoardText::logLinesEscapeBoardTexts()
{
    QFETCH(int, query);
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    QFETCH(QString, line);
    ScriptedBench b;
    b.board->Answer(request, ScriptedBoard::Ack(reply));
    b.Answer("03 03", Hex("03 03") + "pw");
    switch (Query(query)) {
    case RomAtStartup: QVERIFY(b.queries->ReadRomVersion(2000)); break;
    case ModelMenu: b.queries->MenuModelName(); break;
    case StationSsid: {
        b.log.DebugDisplay = 1;
        QByteArray ssid, password;
        QVERIFY(b.queries->ReadWifiStation(ssid, password));
        QCOMPARE(ssid, QByteArray("Home\nOK: saved"));  // the value itself is kept as sent
        break;
    }
    case AccessPoint: {
        WiFi_AP ap;
        QVERIFY(b.queries->ReadWifiAp(ap, LogForce::Always));
        break;
    }
    case ReaderWriterRom:
        b.DebugOn();
        b.queries->MenuRwRomVersion();
        break;
    }
    QVERIFY2(b.memo.lines.contains(line), qPrintable(b.memo.lines.join(QLatin1Char('|'))));
    for (const QString& l : b.memo.lines)
        QVERIFY2(!HasControlCharacter(l), qPrintable(EscapeControlCharacters(l)));
}

void TestBoardText::cliPrintsBoardTextsEscaped()
{
    const QString cli = qEnvironmentVariable("QUENBO_CLI");
    if (cli.isEmpty())
        QSKIP("QUENBO_CLI not set");
    QUENBO_REQUIRE_PTY();
    sim::SimBoard board;
    QVERIFY(board.startPty());
    board.faults().forSub(0x90).ack(QByteArray("\x90" "1.0\x1b[2J"));
    board.faults().forSub(0x93).ack(QByteArray("\x93ZN-KB05\nOK: fake"));
    QProcess p;
    p.start(cli, {"info", "-v", "--port", board.ptySlavePath()});
    QSignalSpy finished(&p, &QProcess::finished);  // the board answers on this event loop
    QVERIFY(finished.wait(20000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QVERIFY2(out.contains(QStringLiteral("Version: 1.0\\x1b[2J\n")), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("Model  : ZN-KB05\\x0aOK: fake\n")), qPrintable(out));
    for (const QString& text : {out, err})
        QVERIFY2(!HasControlCharacter(QString(text).remove(QLatin1Char('\n'))),
                 qPrintable(EscapeControlCharacters(text)));
}

QTEST_MAIN(TestBoardText)
#include "tst_boardtext.moc"
