// Board exchanges against a scripted board on the in-memory pair (one against the
// simulated board in memory): what each routine sends, how it waits, which lines it
// writes with which force flag, that the station password stays out of every log
// line, and the start-up read's order and stopping rules.
#include "board/ansitext.h"
#include "board/boardcommands.h"
#include "board/boardqueries.h"
#include "board/boardwrites.h"
#include "board/boardrecords.h"
#include "board/boardreplies.h"
#include "board/startupread.h"
#include "link/logmemo.h"
#include "link/boardlink.h"
#include "link/userprompt.h"
#include "connect/linkboxes.h"
#include "support/memoryboard.h"
#include "support/recordingprompt.h"
#include "scriptedbench.h"
#include "support/testsupport.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>
#include <memory>

namespace {
const QByteArray Password = "s3cr3t-Pw";

struct Bench : ScriptedBench {
    // The scripted board answers within milliseconds: a wait that runs out here is one
    // the test means, and 100 ms make it as plain as the tool's 2000.
    static constexpr int AnswerMs = 100;
    Bench() { link->SetAckWaitMs(AnswerMs); }

    // A board that answers every query of the start-up read.
    void AnswerEverything(uint16_t modeWord)
    {
        Answer("90", Hex("90") + "1.0.3");
        Answer("93", Hex("93") + "ZN-KB05");
        Answer("05", Hex("05 24 0A C4 12 34 56"));
        Answer("07 01", Hex("07 01 24 0A C4 12 34 57"));
        Answer("07 02", Hex("07 02 24 0A C4 12 34 58"));
        Answer("07 03", Hex("07 03 24 0A C4 12 34 59"));
        Answer("00", Hex("00") + char(modeWord & 0xFF) + char(modeWord >> 8));
        Answer("03 01", Hex("03 01 25 13"));
        Answer("03 02", Hex("03 02") + "HomeNet");
        Answer("03 03", Hex("03 03") + Password);
        Answer("03 04", Hex("03 04 41 00 FF FF FF 07 0D 05 0A A8 C0 50 00 14 01 A8 C0 01 01 A8 C0 08 08 08 08"));
        Answer("03 71", Hex("03 71 01 04 A8 C0 50 00") + "KB05");
        Answer("03 06", Hex("03 06 00 11 22 33 44 55 66"));
    }
};

// Records what the start-up read shows, in order.
struct RecordingView : StartupView {
    QStringList calls;
    QString rom, model, staLine, id, ssid, password;
    QString macKinds[4];
    int selected = -1;
    UartParam uart;
    TcpIpParam tcp;
    WiFi_AP ap;
    BtTargetMac bt{};

    void ShowRomVersion(const QString& c) override { calls << "rom"; rom = c; }
    void ShowModelName(const QString& c) override { calls << "model"; model = c; }
    void ShowStationMac(const QString& l, const QString& i) override { calls << "sta"; staLine = l; id = i; }
    void ShowMacKind(int item, const QString& l) override { calls << QStringLiteral("mac%1").arg(item); macKinds[item] = l; }
    void SelectInterface(int index) override { calls << QStringLiteral("select%1").arg(index); selected = index; }
    void ApplyInterfaceChoice() override { calls << "change"; }
    void ShowUartParam(const UartParam& p) override { calls << "uart"; uart = p; }
    void ShowStation(const QString& s, const QString& p) override { calls << "station"; ssid = s; password = p; }
    void ShowTcpIpParam(const TcpIpParam& r) override { calls << "tcpip"; tcp = r; }
    void ShowWifiAp(const WiFi_AP& r) override { calls << "ap"; ap = r; }
    void ShowBtTargetMac(const BtTargetMac& m) override { calls << "bt"; bt = m; }
};

// A configuration whose mode word is not a value the board sends, so a test sees
// whether the read wrote it.
BoardConfig UntouchedConfig()
{
    BoardConfig config;
    config.ModeWord = 0xBEEF;
    return config;
}

QString HexOf(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex(' ').toUpper()); }
}  // namespace

class TestBoardExchange : public QObject {
    Q_OBJECT
private slots:
    void identityStartupRead();
    void identityFailureAlwaysLogged();
    void menuTraceUsesLogAlways();
    void startupTraceIsDebugOnly();
    void oversizedRequestIsNotSent();
    void otherFrameKindIsNotAnAnswer();
    void writeModeWord();
    void writeModeWordIgnoresNack();
    void sendRestartTitlesItsTrace();
    void passwordNeverReachesTheLog();
    void latePasswordReplyStaysRedacted();
    void latePasswordAnswerStaysHiddenDuringTheNextWait_data();
    void latePasswordAnswerStaysHiddenDuringTheNextWait();
    void cutOffSecretReplyNeverCompletesLater_data();
    void cutOffSecretReplyNeverCompletesLater();
    void staleReplyBytesNeverReachTheLog_data();
    void staleReplyBytesNeverReachTheLog();
    void ssidListIsSilentWithoutDebugDisplay();
    void tcpIpShortReplySucceedsUnchanged();
    void startupReadFillsEverything();
    void startupReadStopsAtFailedUartRead_data();
    void startupReadStopsAtFailedUartRead();
    void startupChainStopsAtItsFirstFailure_data();
    void startupChainStopsAtItsFirstFailure();
    void startupReadWithoutModeWord();
    void startupLogWithDebugOff();
    void startupLogWithDebugDisplay_data();
    void startupLogWithDebugDisplay();
};

void TestBoardExchange::identityStartupRead()
{
    Bench b;
    b.Answer("90", Hex("90 31 2E 30 2E 33"));
    b.Answer("93", Hex("93"));
    QCOMPARE(b.queries->ReadRomVersion(2000).value_or("-"), QStringLiteral("Version: 1.0.3"));
    QCOMPARE(b.queries->ReadModelName(2000).value_or("-"), QStringLiteral("Model  : "));
    QCOMPARE(b.memo.lines, (QStringList{"Version: 1.0.3", "Model  : "}));
    QCOMPARE(HexOf(b.board->frames.value(0)), QStringLiteral("02 00 45 01 90 03 DB 0D"));
}

void TestBoardExchange::identityFailureAlwaysLogged()
{
    Bench b;
    b.board->Answer(Hex("90"), ScriptedBoard::Nack());
    QElapsedTimer t;
    t.start();
    QVERIFY(!b.queries->ReadRomVersion(300));  // a NACK is not code 2: runs into the time-out
    QVERIFY(t.elapsed() >= 290);
    QCOMPARE(b.memo.lines, QStringList{"NG: Read ROM Version"});
}

void TestBoardExchange::menuTraceUsesLogAlways()
{
    // Frame tracing on, debug display off: the menu's title and hex line still
    // appear, because the menu writes them with LogForce::Always.
    Bench b;
    b.link->SetTxTrace(1);
    b.Answer("90", Hex("90") + "1.0.3");
    b.queries->MenuRomVersion();
    QCOMPARE(b.memo.lines, (QStringList{QStringLiteral("ＲＯＭのバージョン情報"), "02 00 45 01 90 03 DB 0D ", "OK: 1.0.3"}));

    b.memo.lines.clear();
    b.link->SetTxTrace(0);
    b.board->Answer(Hex("07 06"), ScriptedBoard::Nack());
    b.queries->MenuEspInfo(ESP32_FlashChipSize);
    QCOMPARE(b.memo.lines, QStringList{"NG"});
}

void TestBoardExchange::startupTraceIsDebugOnly()
{
    Bench b;
    b.link->SetTxTrace(1);  // tracing, but debug display off
    b.Answer("05", Hex("05 24 0A C4 12 34 56"));
    QVERIFY(b.queries->ReadStationMac());
    QCOMPARE(b.memo.lines, QStringList{"STA : 24-0A-C4-12-34-56"});

    b.memo.lines.clear();
    b.log.DebugDisplay = 1;
    QVERIFY(b.queries->ReadStationMac());
    QCOMPARE(b.memo.lines, (QStringList{"02 00 45 01 05 03 50 0D ", "STA : 24-0A-C4-12-34-56"}));
}

void TestBoardExchange::oversizedRequestIsNotSent()
{
    Bench b;
    BoardRequest r = BoardRequest::Ack(QByteArray(256, '\x04'), LogForce::Always);
    QVERIFY(!b.queries->Exchange().Run(r));
    QTest::qWait(100);
    QVERIFY(b.board->frames.isEmpty());
    r.data.chop(1);  // 255 bytes still fit one frame
    b.board->Answer(r.data, ScriptedBoard::Ack(Hex("04")));
    QVERIFY(b.queries->Exchange().Run(r));
    QCOMPARE(b.board->frames.value(0).size(), 255 + 7);
}

void TestBoardExchange::otherFrameKindIsNotAnAnswer()
{
    // A frame of another kind (here a reader/writer 'D' report) is no answer; it must
    // not pass for one, even though Response still holds the previous ACK.
    Bench b;
    b.Answer("05", Hex("05 24 0A C4 12 34 56"));
    QVERIFY(b.queries->ReadStationMac());
    b.board->Answer(Hex("90"), *BuildFrame(0x00, 0x44, Hex("01")));
    QVERIFY(!b.queries->ReadRomVersion(300));
    b.memo.lines.clear();
    b.queries->MenuRomVersion();
    QCOMPARE(b.memo.lines, QStringList{"NG"});
}

void TestBoardExchange::writeModeWord()
{
    Bench b;
    b.log.DebugDisplay = 1;
    b.Answer("01 04 00", Hex("01"));
    QVERIFY(b.writes->WriteModeWord(0x0004, 2000));
    QCOMPARE(HexOf(b.board->frames.value(0)), QStringLiteral("02 00 45 03 01 04 00 03 52 0D"));
    QCOMPARE(b.memo.lines, QStringList{"OK"});
}

void TestBoardExchange::writeModeWordIgnoresNack()
{
    Bench b;
    b.log.DebugDisplay = 1;
    b.board->Answer(Hex("01 00 00"), ScriptedBoard::Nack());
    QElapsedTimer t;
    t.start();
    QVERIFY(!b.writes->WriteModeWord(0, 300));
    QVERIFY(t.elapsed() >= 290);
    QVERIFY(!b.memo.lines.contains("OK"));
}

void TestBoardExchange::sendRestartTitlesItsTrace()
{
    Bench b;
    b.DebugOn();
    b.Answer("0A", Hex("0A"));
    QVERIFY(b.writes->SendRestart(2000));
    QCOMPARE(HexOf(b.board->frames.value(0)), QStringLiteral("02 00 45 01 0A 03 55 0D"));
    // The title comes right before the hex line; no result line follows.
    const int title = b.memo.lines.indexOf(QStringLiteral("RESTART_CMD: "));
    QVERIFY(title >= 0);
    QVERIFY(b.memo.lines.value(title + 1).contains(QStringLiteral("02 00 45 01 0A 03 55 0D")));
    QVERIFY(!b.memo.lines.contains(QStringLiteral("OK")));
}

void TestBoardExchange::passwordNeverReachesTheLog()
{
    Bench b;
    b.DebugOn();
    b.Answer("03 02", Hex("03 02") + "HomeNet");
    b.Answer("03 03", Hex("03 03") + Password);
    QByteArray ssid, password;
    QVERIFY(b.queries->ReadWifiStation(ssid, password));
    QCOMPARE(ssid, QByteArray("HomeNet"));
    QCOMPARE(password, Password);
    const QString all = b.memo.lines.join('\n');
    QVERIFY(b.memo.lines.contains("HomeNet"));
    QVERIFY2(!all.contains(QString::fromLatin1(Password)), qPrintable(all));
    QVERIFY2(!all.contains(HexOf(Password)), qPrintable(all));
    QVERIFY2(!all.contains(HexOf(Password.left(4))), qPrintable(all));
    QVERIFY(all.contains(QStringLiteral("bytes)")));  // the reply was traced by count only

    // The RX trace is whole again for the next exchange.
    b.memo.lines.clear();
    b.Answer("05", Hex("05 24 0A C4 12 34 56"));
    QVERIFY(b.queries->ReadStationMac());
    QVERIFY(b.memo.lines.join('\n').contains(QStringLiteral("RX:02 00 30 07 05 24 0A")));
}

void TestBoardExchange::latePasswordReplyStaysRedacted()
{
    // The password read ended without its answer; the answer carrying the password
    // comes in afterwards, with no wait running. Its RX trace shows only the count.
    Bench b;
    b.DebugOn();
    b.Answer("03 02", Hex("03 02") + "HomeNet");
    b.board->Answer(Hex("03 03"), ScriptedBoard::Nack());
    QByteArray ssid, password;
    QVERIFY(!b.queries->ReadWifiStation(ssid, password));
    QVERIFY(password.isEmpty());
    b.memo.lines.clear();
    b.board->Send(ScriptedBoard::Ack(Hex("03 03") + Password));
    QTRY_VERIFY(b.memo.lines.join('\n').contains(QStringLiteral("RX:")));
    const QString all = b.memo.lines.join('\n');
    QVERIFY2(!all.contains(HexOf(Password.left(4))), qPrintable(all));
    QVERIFY2(all.contains(QStringLiteral("bytes)")), qPrintable(all));
}

void TestBoardExchange::latePasswordAnswerStaysHiddenDuringTheNextWait_data()
{
    // The password read gives up after 300 ms; the board answers it after 500 ms, while
    // the next query (the TCP/IP read) waits, and answers that query right after.
    QTest::addColumn<bool>("badSum");
    QTest::newRow("whole answer") << false;
    QTest::newRow("answer with a wrong SUM") << true;
}

void TestBoardExchange::latePasswordAnswerStaysHiddenDuringTheNextWait()
{
    QFETCH(bool, badSum);
    MemoryBoard board;
    board.state().Stored.Password = Password;
    sim::Fault& late = board.faults().forSub(0x03, 0x03).delay(500);
    if (badSum)
        late.corruptSum();
    RecordingPrompt prompt;
    StringListMemo memo;
    AppLog log(&memo);
    log.DebugDisplay = 1;
    BoardLink link(board.TakeLinkEnd(), LinkOptions{}, &memo);
    ShowLinkErrorBoxes(link);  // as the window does
    link.OpenLink();
    QVERIFY(link.IsLinkOpen());
    link.SetTraces(1, 1);
    link.SetAckWaitMs(300);
    QTimer timer1;
    QObject::connect(&timer1, &QTimer::timeout, &link, &BoardLink::TimerTick);
    timer1.start(50);
    QList<QPair<QByteArray, bool>> captured;
    QObject::connect(&link, &BoardLink::frameReceived, &link,
                     [&](const QByteArray& f, bool secret) { captured.append({f, secret}); });
    BoardQueries q(&link, log);

    QByteArray ssid, password;
    QVERIFY(!q.ReadWifiStation(ssid, password));
    QVERIFY(link.RxRedacted());
    TcpIpParam record;
    QVERIFY(q.ReadTcpIpParam(record));
    QCOMPARE(record.BoardPort, board.state().Stored.TcpIp.BoardPort);  // its own answer, not the password's
    QVERIFY(!link.RxRedacted());

    const QString all = memo.lines.join('\n') + prompt.Texts().join('\n');
    QVERIFY2(!all.contains(HexOf(Password.left(4))), qPrintable(all));
    QVERIFY2(!all.contains(QString::fromLatin1(Password)), qPrintable(all));
    QCOMPARE(prompt.Texts().size(), badSum ? 1 : 0);
    if (badSum)
        QVERIFY(prompt.Texts().first().startsWith(QStringLiteral("SUM EEROR: (")));
    // Every received frame that holds the password is marked secret for a capture.
    int passwordFrames = 0;
    for (const auto& [frameBytes, secret] : captured) {
        if (!frameBytes.contains(Password))
            continue;
        ++passwordFrames;
        QVERIFY(secret);
    }
    QCOMPARE(passwordFrames, badSum ? 0 : 1);
}

void TestBoardExchange::cutOffSecretReplyNeverCompletesLater_data()
{
    // The answer carrying the secret arrives cut off (no SUM, no CR); the next ordinary
    // answer is exactly as long as the missing part, so its bytes would complete the
    // stale frame (with a wrong SUM) and show the secret in the "SUM EEROR: " box.
    QTest::addColumn<int>("secret");  // BoardRequest::Secret
    QTest::addColumn<QByteArray>("request");
    QTest::newRow("station password read") << int(BoardRequest::Secret::InReply) << Hex("03 03");
    QTest::newRow("station password write (save)") << int(BoardRequest::Secret::InRequest)
                                                   << (Hex("04 03") + Password);
}

void TestBoardExchange::cutOffSecretReplyNeverCompletesLater()
{
    QFETCH(int, secret);
    QFETCH(QByteArray, request);
    Bench b;
    b.DebugOn();
    const QByteArray next = ScriptedBoard::Ack(Hex("90") + "1.0.3");  // 13 bytes
    const QByteArray secretReply = ScriptedBoard::Ack(Hex("03 03") + Password + "-and-some-more-text");
    b.board->Answer(request, secretReply.left(secretReply.size() - next.size()));
    b.board->Answer(Hex("90"), next);

    BoardRequest first = BoardRequest::Ack(request, LogForce::Debug);
    first.secret = BoardRequest::Secret(secret);
    QVERIFY(!b.queries->Exchange().Run(first));  // time-out
    QVERIFY(b.queries->Exchange().Run(BoardRequest::Ack(Hex("90"), LogForce::Debug)));
    QCOMPARE(b.prompt.Texts(), QStringList{});
    const QString all = b.memo.lines.join('\n');
    QVERIFY2(!all.contains(HexOf(Password.left(4))), qPrintable(all));
    QVERIFY2(!all.contains(QString::fromLatin1(Password)), qPrintable(all));
}

void TestBoardExchange::staleReplyBytesNeverReachTheLog_data()
{
    // Menu items that read fixed positions without a LEN check, each answered by a
    // short reply: what they show must not depend on what earlier answers left in
    // the link's copy of the last frame (here the station password).
    QTest::addColumn<int>("menu");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("IP Address, LEN 2") << 0 << Hex("03 73") << Hex("03 73");
    QTest::newRow("mode report, WiFi, LEN 2") << 1 << Hex("09") << Hex("09 03");
    QTest::newRow("WiFi Ap Info, LEN 8") << 2 << Hex("03 71") << Hex("03 71 01 04 A8 C0 50 00");
}

void TestBoardExchange::staleReplyBytesNeverReachTheLog()
{
    QFETCH(int, menu);
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    Bench b;
    b.board->Answer(request, ScriptedBoard::Ack(reply));
    WiFi_AP ap;
    auto runMenu = [&] {
        b.memo.lines.clear();
        switch (menu) {
        case 0: b.queries->MenuIpAddress(); break;
        case 1: b.queries->MenuModeInfo(); break;
        default: b.queries->MenuWifiApInfo(ap); break;
        }
        return b.memo.lines;
    };
    const QStringList onFreshLink = runMenu();
    QVERIFY(!onFreshLink.isEmpty());

    const QByteArray longPassword = "station-passphrase:0123456789-abcdefghijklmnopqrstuvwxyz!";
    b.Answer("03 03", Hex("03 03") + longPassword);
    BoardRequest read = BoardRequest::Ack(Hex("03 03"), LogForce::Debug);
    read.secret = BoardRequest::Secret::InReply;
    QVERIFY(b.queries->Exchange().Run(read));
    QCOMPARE(runMenu(), onFreshLink);
}

void TestBoardExchange::ssidListIsSilentWithoutDebugDisplay()
{
    Bench b;
    b.link->SetTxTrace(1);
    b.Answer("03 74", Hex("03 74") + "NetA,NetB");
    b.queries->MenuSsidList();
    QVERIFY(b.memo.lines.isEmpty());

    b.log.DebugDisplay = 1;
    b.queries->MenuSsidList();
    QCOMPARE(b.memo.lines, (QStringList{"02 00 45 02 03 74 03 C3 0D ", "SSID List: NetA,NetB", "OK"}));
}

void TestBoardExchange::tcpIpShortReplySucceedsUnchanged()
{
    Bench b;
    b.log.DebugDisplay = 1;
    b.Answer("03 04", Hex("03 04") + QByteArray(24, '\x11'));  // LEN 26
    TcpIpParam r;
    r.BoardPort = 4711;
    QVERIFY(b.queries->ReadTcpIpParam(r));
    QCOMPARE(r.BoardPort, uint16_t(4711));
    QCOMPARE(r.ModeFlags, uint8_t(0));
    QCOMPARE(b.memo.lines, QStringList{"OK"});
}

void TestBoardExchange::startupReadFillsEverything()
{
    Bench b;
    b.AnswerEverything(0x0003);
    RecordingView v;
    BoardConfig rec = UntouchedConfig();
    QCOMPARE(RunStartupRead(*b.queries, rec, v, nullptr, Bench::AnswerMs), StartupOutcome::Complete);

    QCOMPARE(v.calls, (QStringList{"rom", "model", "sta", "mac1", "mac2", "mac3", "select2", "change", "uart",
                                   "station", "tcpip", "ap", "bt", "change"}));
    QCOMPARE(v.rom, QStringLiteral("Version: 1.0.3"));
    QCOMPARE(v.model, QStringLiteral("Model  : ZN-KB05"));
    QCOMPARE(v.id, QStringLiteral("ID  : 5634"));
    QCOMPARE(v.macKinds[1], QStringLiteral("AP  : 24-0A-C4-12-34-57"));
    QCOMPARE(v.macKinds[3], QStringLiteral("LAN : 24-0A-C4-12-34-59"));
    QCOMPARE(rec.ModeWord, ModeWordBits(0x0003));
    QCOMPARE(v.uart.SpeedCode(), 5);
    QCOMPARE(v.uart.ParityCode(), 2);
    QCOMPARE(v.uart.FirstSpeedCode(), 3);
    QCOMPARE(v.ssid, QStringLiteral("HomeNet"));
    QCOMPARE(v.password, QString::fromLatin1(Password));
    QCOMPARE(v.tcp.ModeFlags, uint8_t(0x41));
    QCOMPARE(DottedAddress(v.tcp.BoardIP), QStringLiteral("192.168.10.5"));
    QCOMPARE(DottedAddress(v.ap.APAddress), QStringLiteral("192.168.4.1"));
    QCOMPARE(v.ap.APName, QStringLiteral("AP  : KB05"));
    QCOMPARE(v.bt, (BtTargetMac{0x11, 0x22, 0x33, 0x44, 0x55, 0x66}));
    // The window's records hold what was shown.
    QCOMPARE(rec.TcpIp.BoardPort, uint16_t(3335));
    QCOMPARE(rec.BtMac, v.bt);
    QCOMPARE(ShowAnsiBytes(rec.StationSsid).Text, v.ssid);
    QCOMPARE(ShowAnsiBytes(rec.StationPassword).Text, v.password);
}

void TestBoardExchange::startupReadStopsAtFailedUartRead_data()
{
    QTest::addColumn<bool>("nack");
    QTest::newRow("NACK") << true;
    QTest::newRow("no answer") << false;
}

void TestBoardExchange::startupReadStopsAtFailedUartRead()
{
    QFETCH(bool, nack);
    Bench b;
    b.AnswerEverything(0x0004);
    if (nack)
        b.board->Answer(Hex("03 01"), ScriptedBoard::Nack());
    else
        b.board->Forget(Hex("03 01"));
    RecordingView v;
    BoardConfig rec = UntouchedConfig();
    QCOMPARE(RunStartupRead(*b.queries, rec, v, nullptr, Bench::AnswerMs), StartupOutcome::ChainStopped);
    QCOMPARE(v.calls, (QStringList{"rom", "model", "sta", "mac1", "mac2", "mac3", "select3", "change", "change"}));
    QCOMPARE(b.board->requests.last(), Hex("03 01"));  // nothing asked after the UART read
}

void TestBoardExchange::startupChainStopsAtItsFirstFailure_data()
{
    // The failing query, the board's answer to it (empty: silence), the groups shown
    // before it, and whether the failing query writes "NG" itself.
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<bool>("writesNg");
    const QByteArray nack = ScriptedBoard::Nack();
    QTest::newRow("UART reply of LEN 3") << Hex("03 01") << ScriptedBoard::Ack(Hex("03 01 25")) << QStringList() << true;
    QTest::newRow("SSID refused") << Hex("03 02") << nack << QStringList{"uart"} << false;
    QTest::newRow("password refused") << Hex("03 03") << nack << QStringList{"uart"} << false;
    QTest::newRow("TCP/IP refused") << Hex("03 04") << nack << QStringList{"uart", "station"} << true;
    QTest::newRow("access point echo differs") << Hex("03 71") << ScriptedBoard::Ack(Hex("03 72 01 04 A8 C0 50 00"))
                                               << QStringList{"uart", "station", "tcpip"} << true;
    QTest::newRow("Bluetooth MAC silent") << Hex("03 06") << QByteArray()
                                          << QStringList{"uart", "station", "tcpip", "ap"} << true;
}

void TestBoardExchange::startupChainStopsAtItsFirstFailure()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, answer);
    QFETCH(QStringList, shown);
    QFETCH(bool, writesNg);
    Bench b;
    b.log.DebugDisplay = 1;  // the chain's own lines, without request traces
    b.AnswerEverything(0x0003);
    if (answer.isEmpty())
        b.board->Forget(request);
    else
        b.board->Answer(request, answer);
    RecordingView v;
    BoardConfig rec = UntouchedConfig();
    QCOMPARE(RunStartupRead(*b.queries, rec, v, nullptr, Bench::AnswerMs), StartupOutcome::ChainStopped);
    const QStringList head{"rom", "model", "sta", "mac1", "mac2", "mac3", "select2", "change"};
    QCOMPARE(v.calls, head + shown + QStringList{"change"});
    QCOMPARE(b.board->requests.last(), request);  // nothing asked after it
    QCOMPARE(b.memo.lines.last() == QLatin1String("NG"), writesNg);
    if (!shown.contains("ap"))
        QCOMPARE(rec.Ap.APPort, uint16_t(0));  // the record stays as it was
    QCOMPARE(rec.BtMac, BtTargetMac{});
}

void TestBoardExchange::startupReadWithoutModeWord()
{
    Bench b;
    b.AnswerEverything(0x0003);
    b.board->Forget(Hex("00"));
    b.board->Forget(Hex("07 02"));  // a failed item leaves its caption empty
    RecordingView v;
    BoardConfig rec = UntouchedConfig();
    QCOMPARE(RunStartupRead(*b.queries, rec, v, nullptr, Bench::AnswerMs), StartupOutcome::NoModeWord);
    QCOMPARE(v.calls, (QStringList{"rom", "model", "sta", "mac1", "mac2", "mac3"}));
    QCOMPARE(v.macKinds[2], QString());
    QCOMPARE(rec.ModeWord, ModeWordBits(0));  // cleared before the read
    QCOMPARE(b.board->requests.last(), Hex("00"));
    QCOMPARE(v.selected, -1);
}

void TestBoardExchange::startupLogWithDebugOff()
{
    Bench b;
    b.AnswerEverything(0x0001);
    b.board->Forget(Hex("93"));
    RecordingView v;
    BoardConfig rec = UntouchedConfig();
    QCOMPARE(RunStartupRead(*b.queries, rec, v, nullptr, Bench::AnswerMs), StartupOutcome::Complete);
    QCOMPARE(b.memo.lines, (QStringList{"Version: 1.0.3", "NG: Read Model Name", "STA : 24-0A-C4-12-34-56",
                                        "AP  : 24-0A-C4-12-34-57", "BT  : 24-0A-C4-12-34-58",
                                        "LAN : 24-0A-C4-12-34-59"}));
}

void TestBoardExchange::startupLogWithDebugDisplay_data()
{
    QTest::addColumn<bool>("traces");
    QTest::newRow("without request traces") << false;
    QTest::newRow("with request traces") << true;
}

void TestBoardExchange::startupLogWithDebugDisplay()
{
    // Debug display on: the lines of the parameter chain (written with force 0) join
    // the identity lines; with frame tracing on, each request's hex line comes first
    // (the two identity reads with their title). The password is never among them.
    QFETCH(bool, traces);
    Bench b;
    b.log.DebugDisplay = 1;
    b.link->SetTxTrace(traces ? 1 : 0);
    b.AnswerEverything(0x0004);
    RecordingView v;
    BoardConfig rec = UntouchedConfig();
    QCOMPARE(RunStartupRead(*b.queries, rec, v, nullptr, Bench::AnswerMs), StartupOutcome::Complete);

    auto trace = [traces](const char* data, const QString& title = {}) {
        QStringList lines;
        if (traces) {
            if (!title.isEmpty())
                lines << title;
            lines << LogHexLine(*BuildFrame(0x00, BOARD_CMD, Hex(data)));
        }
        return lines;
    };
    QStringList expected;
    expected << trace("90", QStringLiteral("ＲＯＭのバージョン情報")) << "Version: 1.0.3"
             << trace("93", QStringLiteral("Model Name")) << "Model  : ZN-KB05"
             << trace("05") << "STA : 24-0A-C4-12-34-56"
             << trace("07 01") << "AP  : 24-0A-C4-12-34-57"
             << trace("07 02") << "BT  : 24-0A-C4-12-34-58"
             << trace("07 03") << "LAN : 24-0A-C4-12-34-59"
             << trace("00")
             << trace("03 01")
             << trace("03 02") << "HomeNet"
             << trace("03 03")
             << trace("03 04") << "OK"
             << trace("03 71") << "IP  : 192.168.4.1" << "Port: 80" << "AP  : KB05"
             << trace("03 06") << "Mac address(BT): 11-22-33-44-55-66";
    QCOMPARE(b.memo.lines, expected);
}

QTEST_GUILESS_MAIN(TestBoardExchange)
#include "tst_boardexchange.moc"
