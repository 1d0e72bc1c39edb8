// The simulated board's answers, without any transport: every request of the command
// set against the exact reply bytes, write-then-read round trips, refusals, and the
// board-level effects (initialisation, restart, clock, state file).
#include "decode/responsedecoder.h"
#include "frame/frame.h"
#include "frame/frameassembler.h"
#include "sim/boardmodel.h"
#include "sim/unsolicited.h"
#include "support/testsupport.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

using namespace sim;

namespace {

// Monday, 3 May 2021, 14:05:09 (the board's RTC shows it as 09 05 0E 03 05 15 01).
const QDateTime FixedNow(QDate(2021, 5, 3), QTime(14, 5, 9));

// The values go through an int column of the catalogue table. Factory needs no branch in
// ApplyPreset(), as a new BoardModel already has those settings.
enum Preset { Factory, WiFiServerDhcp, Lan };

// Writes the stored settings directly instead of sending commands. A mode word sent as a command
// would wait for a restart, while one set here is in force for the very next request.
void ApplyPreset(BoardModel& m, int preset)
{
    if (preset == WiFiServerDhcp) {
        // The word goes out low byte first: 0x0103 appears as 03 01 in the replies of the WiFi
        // rows, and the flags byte 0x30 follows two places later.
        m.state().Stored.ModeWord = 0x0103;
        m.state().Stored.TcpIp.ModeFlags = 0x30;
    } else if (preset == Lan) {
        m.state().Stored.ModeWord = 0x0004;
        m.state().Stored.TcpIp.ModeFlags = 0x01;
    }
}

QByteArray Data(const char* hex) { return Hex(hex); }
QByteArray Text(const char* text) { return QByteArray(text); }
// The expected reply comes from a board with ID 0. BuildFrame's result is dereferenced without a
// check, so the data passed in must be something it can build a frame from.
QByteArray Ack(const QByteArray& data) { return *BuildFrame(0, frame::ACK, data); }

// Cuts the bytes into frames the way the board's transports do and answers each.
QByteArray Answer(BoardModel& m, const QByteArray& bytes)
{
    FrameAssembler a;
    QByteArray out;
    for (char c : bytes) {
        // The assembler reports an event for each byte, and only the two that end a frame matter
        // here. Several frames in one input are answered in order, their replies joined in out.
        const auto ev = a.Feed(uint8_t(c));
        if (ev == FrameAssembler::Event::GoodFrame || ev == FrameAssembler::Event::BadFrame) {
            const QByteArray f(reinterpret_cast<const char*>(a.FrameBuffer), a.FrameLength());
            // A frame with a wrong sum or end mark still goes to the model, through its own entry,
            // because the board answers it with a NACK instead of dropping it. An empty reply
            // simply adds nothing.
            out += (ev == FrameAssembler::Event::GoodFrame ? m.handle(f) : m.handleBadSum(f)).Reply;
        }
    }
    return out;
}

// The address is 0 unless a test wants to speak to another board; the refusal rows pass 5 for
// that.
QByteArray Request(uint8_t cmd, const QByteArray& data, uint8_t adr = 0) { return *BuildFrame(adr, cmd, data); }

// One request and its reply DATA under each write-echo form.
struct EchoRow {
    const char* name;
    int cmd;
    QByteArray request;
    // An entry left as {} is an empty array, which stands for an acknowledgement with LEN 0.
    QByteArray none, sub, item;
};

// The compact text lets two states be compared as bytes: QJsonObject keeps its keys sorted, so
// equal states give equal text.
QByteArray StateJson(const BoardModel& m) { return QJsonDocument(StateToJson(m.state())).toJson(QJsonDocument::Compact); }

}  // namespace

// Each test builds its own BoardModel, so no setting carries over from one row or test to another.
// Most tests call handle() directly with a whole frame; goldenFrames() and refusals() go through
// Answer(), which includes the cutting into frames.
class TestBoardModel : public QObject {
    Q_OBJECT
private slots:
    void catalogue_data();
    void catalogue();
    void goldenFrames_data();
    void goldenFrames();
    void writeThenRead_data();
    void writeThenRead();
    void writeEchoForms_data();
    void writeEchoForms();
    void emptyValueForms_data();
    void emptyValueForms();
    void writtenBtTargetEndsNoTarget();
    void refusals_data();
    void refusals();
    void hardwareEffects();
    void eepromInitRestoresFactorySettings();
    void restartAcknowledgesThenGoesSilent();
    void modeWordTakesEffectAtRestart();
    void clockRunsFromWhatWasSet();
    void stateFileKeepsSettings();
    void stateFileRejectsBadValues();
    void unsolicitedFramesDecode_data();
    void unsolicitedFramesDecode();
};

void TestBoardModel::catalogue_data()
{
    QTest::addColumn<int>("preset");
    QTest::addColumn<int>("cmd");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("replyData");

    // These are 25 bytes; with the two echoed bytes 03 04 in front they make the LEN of 27 named
    // in the row below. Addresses stand last octet first, so 0A 01 A8 C0 is 192.168.1.10.
    const QByteArray tcpip = Data("00 00 FF FF FF 07 0D 0A 01 A8 C0 19 2A 14 01 A8 C0 01 01 A8 C0 01 01 A8 C0");
    // The tail has 16 bytes of addresses, one separate byte, 24 bytes of the block without its
    // first, and then the text. With the 8 bytes that each row puts in front, that is 16 + 1 + 24
    // + 8 = 49, the fixed part of "49+n"; the text here adds 18.
    const QByteArray modeInfoTail = Data("0A 01 A8 C0 00 FF FF FF 01 01 A8 C0 01 01 A8 C0") + QByteArray(1, '\0')
                                    + tcpip.mid(1) + Text("WiFi STA connected");
    // In UART mode the answer stops after the sub-command and the word. The WiFi and LAN rows
    // carry eight more bytes, so a reader of this reply must go by its length.
    QTest::newRow("mode word, UART: short form") << int(Factory) << 0x45 << Data("00") << Data("00 00 00");
    QTest::newRow("mode word, WiFi: long form") << int(WiFiServerDhcp) << 0x45 << Data("00")
                                                << Data("00 03 01 01 30 07 0D 0A 01 A8 C0");
    QTest::newRow("mode word, LAN: long form") << int(Lan) << 0x45 << Data("00") << Data("00 04 00 01 01 07 0D 0A 01 A8 C0");
    // The single byte 01 is the default acknowledgement, which repeats only the sub-command. The
    // other forms are covered by writeEchoForms().
    QTest::newRow("set mode") << int(Factory) << 0x45 << Data("01 04 00") << Data("01");
    QTest::newRow("UART") << int(Factory) << 0x45 << Data("03 01") << Data("03 01 02 00");
    QTest::newRow("SSID") << int(Factory) << 0x45 << Data("03 02") << Data("03 02") + Text("KB05-Office");
    QTest::newRow("password") << int(Factory) << 0x45 << Data("03 03") << Data("03 03") + Text("kb05-secret");
    QTest::newRow("TCP/IP, LEN 27") << int(Factory) << 0x45 << Data("03 04") << Data("03 04") + tcpip;
    QTest::newRow("program parameter") << int(Factory) << 0x45 << Data("03 05") << Data("03 05 00 00");
    QTest::newRow("BT target, LEN 9") << int(Factory) << 0x45 << Data("03 06") << Data("03 06 00 00 00 00 00 00 00");
    QTest::newRow("command-through") << int(Factory) << 0x45 << Data("03 08") << Data("03 08 00");
    QTest::newRow("switch") << int(Factory) << 0x45 << Data("03 55") << Data("03 55 00");
    QTest::newRow("chip ID, LEN 4") << int(Factory) << 0x45 << Data("03 70") << Data("03 70 A5 C3");
    QTest::newRow("access point") << int(Factory) << 0x45 << Data("03 71")
                                  << Data("03 71 01 04 A8 C0 50 00") + Text("ZN-KB05-AP");
    QTest::newRow("APRI TITLE") << int(Factory) << 0x45 << Data("03 72") << Data("03 72") + Text("KB05 Config");
    QTest::newRow("IP address, LEN 12") << int(Factory) << 0x45 << Data("03 73")
                                        << Data("03 73 00 00 01 00 07 0D 0A 01 A8 C0");
    QTest::newRow("SSID list") << int(Factory) << 0x45 << Data("03 74") << Data("03 74") + Text("KB05-Office,Guest-AP,Lab-2G");
    QTest::newRow("AP password") << int(Factory) << 0x45 << Data("03 FE") << Data("03 FE") + Text("kb05ap-pass");
    QTest::newRow("LED") << int(Factory) << 0x45 << Data("04 55 0F 00") << Data("04");
    QTest::newRow("station MAC, LEN 7") << int(Factory) << 0x45 << Data("05") << Data("05 24 0A C4 12 34 56");
    QTest::newRow("EEPROM init") << int(Factory) << 0x45 << Data("06") << Data("06");
    // The four addresses differ only in the last byte, 56 to 59. An answer given for the wrong
    // item therefore shows up in the comparison.
    QTest::newRow("ESP STA MAC") << int(Factory) << 0x45 << Data("07 00") << Data("07 00 24 0A C4 12 34 56");
    QTest::newRow("ESP soft-AP MAC") << int(Factory) << 0x45 << Data("07 01") << Data("07 01 24 0A C4 12 34 57");
    QTest::newRow("ESP BT MAC") << int(Factory) << 0x45 << Data("07 02") << Data("07 02 24 0A C4 12 34 58");
    QTest::newRow("ESP Ethernet MAC") << int(Factory) << 0x45 << Data("07 03") << Data("07 03 24 0A C4 12 34 59");
    QTest::newRow("ESP chip revision, LEN 3") << int(Factory) << 0x45 << Data("07 04") << Data("07 04 01");
    // Numbers of several bytes go out low byte first: F0 00 00 00 is 240. In the same way 00 00 40
    // 00 is 4194304 and 00 5A 62 02 is 40000000 in the next two rows.
    QTest::newRow("ESP CPU MHz, LEN 6") << int(Factory) << 0x45 << Data("07 05") << Data("07 05 F0 00 00 00");
    QTest::newRow("ESP flash size") << int(Factory) << 0x45 << Data("07 06") << Data("07 06 00 00 40 00");
    QTest::newRow("ESP flash clock") << int(Factory) << 0x45 << Data("07 07") << Data("07 07 00 5A 62 02");
    // The MAC is reversed here: 56 34 12 C4 0A 24 is the station address that sub-command 05
    // reports as 24 0A C4 12 34 56.
    QTest::newRow("mode info, UART: MAC last byte first, LEN 49+n")
        << int(Factory) << 0x45 << Data("09") << Data("09 00 56 34 12 C4 0A 24") + modeInfoTail;
    QByteArray wifiInfo = Data("09 03 56 34 12 C4 0A 24") + modeInfoTail;
    // Index 24 follows the 8 leading bytes and the 16 address bytes, so it is the separate zero
    // byte of the tail. The preset's 0x30 appears here moved down by four bits, as 0x03.
    wifiInfo[24] = char(0x03);  // server and DHCP, taken from the WiFi bits of ModeFlags
    QTest::newRow("mode info, WiFi") << int(WiFiServerDhcp) << 0x45 << Data("09") << wifiInfo;
    QTest::newRow("restart") << int(Factory) << 0x45 << Data("0A") << Data("0A");
    QTest::newRow("system mode TEST") << int(Factory) << 0x45 << Data("0B F0") << Data("0B");
    QTest::newRow("RTC set") << int(Factory) << 0x45 << Data("80 09 05 0E 03 05 15 01") << Data("80");
    // The bytes are plain binary, not BCD: hour 14 is 0E and the year 2021 is 15, that is 21. The
    // reply is predictable only because catalogue() pins the clock.
    QTest::newRow("RTC read, LEN 8") << int(Factory) << 0x45 << Data("81") << Data("81 09 05 0E 03 05 15 01");
    QTest::newRow("LCD init") << int(Factory) << 0x45 << Data("83") << Data("83");
    QTest::newRow("LCD print") << int(Factory) << 0x45 << Data("84 48 45 4C 4C 4F") << Data("84");
    QTest::newRow("touch calibrate") << int(Factory) << 0x45 << Data("85") << Data("85");
    QTest::newRow("board ROM version") << int(Factory) << 0x45 << Data("90") << Data("90") + Text("1.0.3");
    QTest::newRow("board model name") << int(Factory) << 0x45 << Data("93") << Data("93") + Text("ZN-KB05");
    // The request carries a second byte that the reply does not repeat. The model name below is
    // asked for without one.
    QTest::newRow("R/W ROM version") << int(Factory) << 0x4F << Data("90 00") << Data("90") + Text("V1.02");
    QTest::newRow("R/W model name") << int(Factory) << 0x4F << Data("93") << Data("93") + Text("KX7-R100");
    QTest::newRow("R/W operation mode") << int(Factory) << 0x4F << Data("00") << Data("00 01 00 00");
    // The empty array means an ACK without any data, not the absence of a reply.
    QTest::newRow("buzzer: plain ACK") << int(Factory) << 0x42 << Data("01 00") << QByteArray();
}

void TestBoardModel::catalogue()
{
    QFETCH(int, preset);
    QFETCH(int, cmd);
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, replyData);
    BoardModel m;
    // Without a pinned clock the RTC read would return the time of the test run.
    m.setClock([] { return FixedNow; });
    ApplyPreset(m, preset);
    // The frame goes straight to the model. Comparing the complete reply as hex text also covers
    // address, length and sum, and makes a mismatch readable in the log.
    const Exchange e = m.handle(Request(uint8_t(cmd), request));
    QCOMPARE(e.Reply.toHex(' ').toUpper(), Ack(replyData).toHex(' ').toUpper());
}

// Both sides are written out as literal bytes, so an error in BuildFrame() cannot hide by
// appearing in the request and in the expected reply alike.
void TestBoardModel::goldenFrames_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply");
    // SUM is the low byte of the sum of everything before it, the ETX included: 02 + 00 + 45 + 01
    // + 90 + 03 = DB. For the reply the sum is 1BB, of which BB is sent.
    QTest::newRow("ROM version 1.0.3") << Hex("02 00 45 01 90 03 DB 0D") << Hex("02 00 30 06 90 31 2E 30 2E 33 03 BB 0D");
    QTest::newRow("probe: set mode 0") << Hex("02 00 45 03 01 00 00 03 4E 0D") << Hex("02 00 30 01 01 03 37 0D");
    QTest::newRow("R/W ROM version") << Hex("02 00 4F 02 90 00 03 E6 0D") << Hex("02 00 30 06 90 56 31 2E 30 32 03 E2 0D");
    QTest::newRow("buzzer") << Hex("02 00 42 02 01 00 03 4A 0D") << Hex("02 00 30 00 03 35 0D");
}

void TestBoardModel::goldenFrames()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    BoardModel m;
    // Feeding the bytes through the assembler checks that these frames are also recognised as good
    // ones, which a direct call of handle() would not show.
    QCOMPARE(Answer(m, request).toHex(' ').toUpper(), reply.toHex(' ').toUpper());
}

// A write differs from its read request in the sub-command, 04 against 03, while the item byte
// stays the same. The RTC and the R/W mode have their own pairs.
void TestBoardModel::writeThenRead_data()
{
    QTest::addColumn<int>("cmd");
    QTest::addColumn<QByteArray>("write");
    QTest::addColumn<QByteArray>("read");
    QTest::addColumn<QByteArray>("readReply");
    QTest::newRow("UART, all bits") << 0x45 << Data("04 01 E5 F3") << Data("03 01") << Data("03 01 E5 F3");
    QTest::newRow("SSID") << 0x45 << Data("04 02") + Text("Lab") << Data("03 02") << Data("03 02") + Text("Lab");
    // An empty name is a valid write that clears the value. The read then returns just the two
    // echoed bytes.
    QTest::newRow("SSID empty: LEN 2") << 0x45 << Data("04 02") << Data("03 02") << Data("03 02");
    // The bytes must come back untouched: the board stores them without any conversion of the
    // text.
    QTest::newRow("SSID code page 932 bytes") << 0x45 << Data("04 02 83 65 83 58 83 67") << Data("03 02")
                                              << Data("03 02 83 65 83 58 83 67");
    // 32 bytes is the longest name accepted; refusals_data() has the row with 33.
    QTest::newRow("SSID of 32 bytes") << 0x45 << Data("04 02") + QByteArray(32, 'S') << Data("03 02")
                                      << Data("03 02") + QByteArray(32, 'S');
    QTest::newRow("password") << 0x45 << Data("04 03") + Text("p@ss w0rd") << Data("03 03") << Data("03 03") + Text("p@ss w0rd");
    const QByteArray block = Data("01 00 FF FF FF 07 0D 0A 01 A8 C0 07 0D 14 01 A8 C0 01 01 A8 C0 01 01 A8 C0");
    QTest::newRow("TCP/IP block") << 0x45 << Data("04 04") + block << Data("03 04") << Data("03 04") + block;
    QTest::newRow("program parameter") << 0x45 << Data("04 05 34 12") << Data("03 05") << Data("03 05 34 12");
    // The write carries the six MAC bytes alone, but the read puts a 00 in front of them, so the
    // value has seven bytes.
    QTest::newRow("BT target MAC") << 0x45 << Data("04 06 11 22 33 44 55 66") << Data("03 06")
                                   << Data("03 06 00 11 22 33 44 55 66");
    QTest::newRow("command-through ON") << 0x45 << Data("04 08 01") << Data("03 08") << Data("03 08 01");
    // The pinned clock does not advance between the write and the read, so the very same seconds
    // come back.
    QTest::newRow("RTC") << 0x45 << Data("80 00 1E 17 19 0C 18 03") << Data("81") << Data("81 00 1E 17 19 0C 18 03");
    QTest::newRow("R/W operation mode") << 0x4F << Data("00 11 22 33") << Data("00") << Data("00 11 22 33");
}

void TestBoardModel::writeThenRead()
{
    QFETCH(int, cmd);
    QFETCH(QByteArray, write);
    QFETCH(QByteArray, read);
    QFETCH(QByteArray, readReply);
    BoardModel m;
    m.setClock([] { return FixedNow; });
    const Exchange w = m.handle(Request(uint8_t(cmd), write));
    // The third byte of a frame is its command. Checking it first separates a refused write from
    // one that was accepted but stored wrongly.
    QCOMPARE(uint8_t(w.Reply[2]), frame::ACK);
    QCOMPARE(m.handle(Request(uint8_t(cmd), read)).Reply.toHex(' '), Ack(readReply).toHex(' '));
}

// Lets the enum be used as a column type with addColumn and QFETCH. The macro specialises a Qt
// template, so it has to stand outside any namespace and before the first such use.
Q_DECLARE_METATYPE(sim::WriteEcho)

void TestBoardModel::writeEchoForms_data()
{
    // Every write and action of the command set under the three forms a board may
    // acknowledge it in; reads and the buzzer keep their one form.
    QTest::addColumn<int>("cmd");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<WriteEcho>("echo");
    QTest::addColumn<QByteArray>("replyData");
    const QByteArray block = Data("01 00 FF FF FF 07 0D 0A 01 A8 C0 07 0D 14 01 A8 C0 01 01 A8 C0 01 01 A8 C0");
    // The last three entries of a row are the reply data for no echo, for the sub-command alone
    // and for sub-command with item. Commands without an item, such as 06 or 80, give the same
    // bytes in the last two.
    const QList<EchoRow> rows = {
        {"set mode (probe: word 0)", 0x45, Data("01 00 00"), {}, Data("01"), Data("01")},
        {"UART", 0x45, Data("04 01 25 00"), {}, Data("04"), Data("04 01")},
        {"SSID", 0x45, Data("04 02") + Text("Lab"), {}, Data("04"), Data("04 02")},
        {"SSID empty", 0x45, Data("04 02"), {}, Data("04"), Data("04 02")},
        {"password", 0x45, Data("04 03") + Text("pw"), {}, Data("04"), Data("04 03")},
        {"TCP/IP", 0x45, Data("04 04") + block, {}, Data("04"), Data("04 04")},
        {"program parameter", 0x45, Data("04 05 34 12"), {}, Data("04"), Data("04 05")},
        {"BT target", 0x45, Data("04 06 11 22 33 44 55 66"), {}, Data("04"), Data("04 06")},
        {"command-through", 0x45, Data("04 08 01"), {}, Data("04"), Data("04 08")},
        {"LED", 0x45, Data("04 55 0F 05"), {}, Data("04"), Data("04 55")},
        {"EEPROM init", 0x45, Data("06"), {}, Data("06"), Data("06")},
        {"restart", 0x45, Data("0A"), {}, Data("0A"), Data("0A")},
        {"system mode", 0x45, Data("0B F0"), {}, Data("0B"), Data("0B")},
        {"RTC set", 0x45, Data("80 09 05 0E 03 05 15 01"), {}, Data("80"), Data("80")},
        {"LCD init", 0x45, Data("83"), {}, Data("83"), Data("83")},
        {"LCD print", 0x45, Data("84 48 49"), {}, Data("84"), Data("84")},
        {"touch calibrate", 0x45, Data("85"), {}, Data("85"), Data("85")},
        {"buzzer: always LEN 0", 0x42, Data("01 00"), {}, {}, {}},
        {"read: value whatever the form", 0x45, Data("03 01"), Data("03 01 02 00"), Data("03 01 02 00"),
         Data("03 01 02 00")},
        {"station MAC read", 0x45, Data("05"), Data("05 24 0A C4 12 34 56"), Data("05 24 0A C4 12 34 56"),
         Data("05 24 0A C4 12 34 56")},
    };
    // Each entry becomes three test rows, one per form, so the 20 entries here give 60.
    for (const EchoRow& r : rows) {
        QTest::addRow("%s, echo none", r.name) << r.cmd << r.request << WriteEcho::None << r.none;
        QTest::addRow("%s, echo sub", r.name) << r.cmd << r.request << WriteEcho::Sub << r.sub;
        QTest::addRow("%s, echo item", r.name) << r.cmd << r.request << WriteEcho::SubAndItem << r.item;
    }
}

// Two boards get the same request and differ only in the configured echo. The first comparison
// checks the form of the answer, the later ones that the form has no influence on what the request
// does.
void TestBoardModel::writeEchoForms()
{
    QFETCH(int, cmd);
    QFETCH(QByteArray, request);
    QFETCH(WriteEcho, echo);
    QFETCH(QByteArray, replyData);
    BoardModel m;
    m.setClock([] { return FixedNow; });
    BoardModel reference;  // the default form, whose effects the others must share
    reference.setClock([] { return FixedNow; });
    // Only m is configured; the reference keeps the form it was built with. Both clocks are pinned
    // to one moment, so that setting the RTC cannot make the two states differ.
    m.setWriteEcho(echo);
    const Exchange e = m.handle(Request(uint8_t(cmd), request));
    QCOMPARE(e.Reply.toHex(' ').toUpper(), Ack(replyData).toHex(' ').toUpper());
    // Only the answer's form differs: the write is done the same way.
    const Exchange r = reference.handle(Request(uint8_t(cmd), request));
    QCOMPARE(StateJson(m), StateJson(reference));
    // The exchange also tells the caller whether to save the state and how long to stay silent.
    // Both must be the same whatever bytes were sent back.
    QCOMPARE(e.StoredChanged, r.StoredChanged);
    QCOMPARE(e.SilenceAfterMs, r.SilenceAfterMs);
    // The pending word and the LEDs are compared by themselves, so the check of these effects does
    // not depend on the JSON text containing them.
    QCOMPARE(m.state().PendingModeWord, reference.state().PendingModeWord);
    QCOMPARE(m.state().LedState, reference.state().LedState);
}

// An empty value can be reported in two ways: the long form echoes sub-command and item, and the
// short form sends the sub-command alone. The rows cross both forms with empty and set values.
void TestBoardModel::emptyValueForms_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<bool>("empty");  // empty SSID and password, no BT target
    QTest::addColumn<bool>("shortEmpty");
    QTest::addColumn<QByteArray>("replyData");
    const QByteArray zeroTarget = Data("03 06 00 00 00 00 00 00 00");
    QTest::newRow("SSID empty, long: LEN 2") << Data("03 02") << true << false << Data("03 02");
    QTest::newRow("SSID empty, short: LEN 1") << Data("03 02") << true << true << Data("03");
    // Asking for the short form changes nothing as long as there is a value to send.
    QTest::newRow("SSID set, short form asked") << Data("03 02") << false << true << Data("03 02") + Text("KB05-Office");
    QTest::newRow("password empty, long: LEN 2") << Data("03 03") << true << false << Data("03 03");
    QTest::newRow("password empty, short: LEN 1") << Data("03 03") << true << true << Data("03");
    QTest::newRow("password set, short form asked") << Data("03 03") << false << true << Data("03 03") + Text("kb05-secret");
    QTest::newRow("no BT target, long: zero address") << Data("03 06") << true << false << zeroTarget;
    QTest::newRow("no BT target, short: LEN 1") << Data("03 06") << true << true << Data("03");
    // Whether a target exists is decided by its own flag and not by the address. The factory state
    // has a target whose address is all zero, so it is sent in full even in the short form.
    QTest::newRow("BT target zero but set, short form asked") << Data("03 06") << false << true << zeroTarget;
    // This item is the exception: it keeps the two echoed bytes although the short form is on and
    // the value is empty.
    QTest::newRow("AP password empty: always the echo") << Data("03 FE") << true << true << Data("03 FE");
}

void TestBoardModel::emptyValueForms()
{
    QFETCH(QByteArray, request);
    QFETCH(bool, empty);
    QFETCH(bool, shortEmpty);
    QFETCH(QByteArray, replyData);
    BoardModel m;
    // Both settings are made in one call. The echo form is the usual one and plays no part here,
    // since all requests in the table are reads.
    m.setReplyForms(ReplyForms{WriteEcho::Sub, shortEmpty});
    if (empty) {
        // All four values are emptied whichever one the row asks for. The access point's password
        // sits beside the stored settings, not inside them.
        m.state().Stored.Ssid.clear();
        m.state().Stored.Password.clear();
        m.state().Stored.HasBtTarget = false;
        m.state().ApPassword.clear();
    }
    const Exchange e = m.handle(Request(0x45, request));
    QCOMPARE(e.Reply.toHex(' ').toUpper(), Ack(replyData).toHex(' ').toUpper());
    // The trace hides passwords in either form.
    QCOMPARE(e.Secret, request == Data("03 03") || request == Data("03 FE"));
}

void TestBoardModel::writtenBtTargetEndsNoTarget()
{
    BoardModel m;
    // In the long form a missing target and a zero address look the same. With the short form a
    // missing target is the single byte 03, which makes the flag visible from outside.
    m.setShortEmptyReplies(true);
    m.state().Stored.HasBtTarget = false;
    QCOMPARE(m.handle(Request(0x45, Data("03 06"))).Reply, Ack(Data("03")));
    QCOMPARE(m.handle(Request(0x45, Data("04 06 11 22 33 44 55 66"))).Reply, Ack(Data("04")));
    // The accepted write has set the flag again along with the address, so the read is back to the
    // full length.
    QCOMPARE(m.handle(Request(0x45, Data("03 06"))).Reply, Ack(Data("03 06 00 11 22 33 44 55 66")));
    // A refused write leaves the board without a target.
    m.state().Stored.HasBtTarget = false;
    // Three address bytes instead of six are refused for their count. The read that follows must
    // still give the short answer, so the flag may be set only after the length has been checked.
    QCOMPARE(m.handle(Request(0x45, Data("04 06 11 22 33"))).Reply, m.nackFrame(nack::DataCount));
    QCOMPARE(m.handle(Request(0x45, Data("03 06"))).Reply, Ack(Data("03")));
}

// The codes fall into four groups: 44 for an unknown command, item or value, 41 for a wrong number
// of data bytes, 42 for a damaged frame and 43 for a frame meant for another board.
void TestBoardModel::refusals_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<bool>("ignoreOtherIds");
    QTest::addColumn<int>("nackCode");  // -1: no answer
    QTest::newRow("unknown sub-command 02") << Request(0x45, Data("02")) << false << 0x44;
    QTest::newRow("unknown sub-command 99") << Request(0x45, Data("99")) << false << 0x44;
    QTest::newRow("unknown read item") << Request(0x45, Data("03 09")) << false << 0x44;
    // Item 70 can be read, as the catalogue shows, but as a write target it is treated like an
    // unknown item.
    QTest::newRow("write to read-only item") << Request(0x45, Data("04 70 12 34")) << false << 0x44;
    QTest::newRow("ESP item 8") << Request(0x45, Data("07 08")) << false << 0x44;
    QTest::newRow("unknown system mode") << Request(0x45, Data("0B 05")) << false << 0x44;
    // The count of bytes is right, so this gets past the length check. The month byte 0D is 13,
    // and the value is what is refused.
    QTest::newRow("RTC month 13") << Request(0x45, Data("80 00 00 00 01 0D 15 01")) << false << 0x44;
    QTest::newRow("unknown R/W sub-command") << Request(0x4F, Data("50")) << false << 0x44;
    QTest::newRow("unknown command letter") << Request(0x5A, Data("00")) << false << 0x44;
    // With no data there is not even a sub-command to look up, so the answer is the count error
    // and not the one for an unknown command.
    QTest::newRow("board command without data") << Request(0x45, QByteArray()) << false << 0x41;
    QTest::newRow("read without item") << Request(0x45, Data("03")) << false << 0x41;
    QTest::newRow("read with extra byte") << Request(0x45, Data("03 01 00")) << false << 0x41;
    QTest::newRow("single-byte command with extra byte") << Request(0x45, Data("90 00")) << false << 0x41;
    // The length must match exactly: one byte too few and, in the next row, one too many are both
    // refused.
    QTest::newRow("set mode, one byte") << Request(0x45, Data("01 04")) << false << 0x41;
    QTest::newRow("set mode, three bytes") << Request(0x45, Data("01 04 00 00")) << false << 0x41;
    QTest::newRow("UART write, one byte") << Request(0x45, Data("04 01 25")) << false << 0x41;
    // One byte short of the 25 that the block has.
    QTest::newRow("TCP/IP write, 24 bytes") << Request(0x45, Data("04 04") + QByteArray(24, '\0')) << false << 0x41;
    QTest::newRow("BT MAC write, 5 bytes") << Request(0x45, Data("04 06 11 22 33 44 55")) << false << 0x41;
    QTest::newRow("SSID of 33 bytes") << Request(0x45, Data("04 02") + QByteArray(33, 'S')) << false << 0x41;
    QTest::newRow("password of 65 bytes") << Request(0x45, Data("04 03") + QByteArray(65, 'p')) << false << 0x41;
    QTest::newRow("RTC set, six bytes") << Request(0x45, Data("80 00 00 00 01 01 15")) << false << 0x41;
    QTest::newRow("buzzer, one byte") << Request(0x42, Data("01")) << false << 0x41;
    QByteArray badSum = Request(0x45, Data("04 05 34 12"));
    // The last two bytes of a frame are SUM and 0D, so size - 2 is the sum. Adding one makes it
    // wrong while the framing stays intact.
    badSum[badSum.size() - 2] = char(badSum[badSum.size() - 2] + 1);
    QTest::newRow("bad SUM") << badSum << false << 0x42;
    QByteArray noEtx = Request(0x45, Data("90"));
    // In this frame, 02 00 45 01 90 03 DB 0D, index 5 is the ETX 03. The sum is left as it was,
    // and the board is expected to answer with the same code as for a wrong sum.
    noEtx[5] = 0x04;
    QTest::newRow("ETX missing") << noEtx << false << 0x42;
    // The model's own ID is 0. The same request is sent twice, and only the board's setting
    // decides between a NACK and silence.
    QTest::newRow("other board ID") << Request(0x45, Data("04 05 34 12"), 5) << false << 0x43;
    QTest::newRow("other board ID, ignored") << Request(0x45, Data("04 05 34 12"), 5) << true << -1;
}

void TestBoardModel::refusals()
{
    QFETCH(QByteArray, request);
    QFETCH(bool, ignoreOtherIds);
    QFETCH(int, nackCode);
    BoardModel m;
    m.setClock([] { return FixedNow; });
    m.setIgnoreOtherIds(ignoreOtherIds);
    // The state is recorded before the request. A command that began to write before it had
    // checked everything would show as a difference at the end.
    const QByteArray before = StateJson(m);
    const QByteArray reply = Answer(m, request);
    // A negative code stands for silence, and the reply must then be completely empty. Otherwise a
    // NACK with the code as its only data byte is expected, sent under the board's ID 0 even when
    // the request was addressed to 5.
    if (nackCode < 0)
        QVERIFY2(reply.isEmpty(), reply.toHex(' ').constData());
    else
        QCOMPARE(reply.toHex(' '), (*BuildFrame(0, frame::NACK, QByteArray(1, char(nackCode)))).toHex(' '));
    // A refused request changes nothing the board keeps.
    QCOMPARE(StateJson(m), before);
    // The buzzer request with one byte is among the rows, so the count must show that a refused
    // one does not sound either.
    QCOMPARE(m.state().Rw.BuzzerCount, 0);
}

void TestBoardModel::hardwareEffects()
{
    BoardModel m;
    // A reference, so the checks below see each change as soon as a request has been handled.
    BoardState& s = m.state();
    // The start value has bits set outside the coming selection. Only selected bits may change: 0A
    // keeps its bits where the mask 05 is 0 and takes 05 where it is 1, which gives 0F.
    s.LedState = 0x0A;
    m.handle(Request(0x45, Data("04 55 05 05")));  // LED1 and LED2 green on, red rows not selected
    QCOMPARE(s.LedSelect, uint8_t(0x05));
    QCOMPARE(s.LedState, uint8_t(0x0F));
    m.handle(Request(0x45, Data("04 55 0F 00")));  // all selected, all off
    QCOMPARE(s.LedState, uint8_t(0x00));

    // The switch is an input of the board, so the test sets it in the state and reads it back by
    // command.
    s.SwitchState = 0x01;
    QCOMPARE(m.handle(Request(0x45, Data("03 55"))).Reply, Ack(Data("03 55 01")));

    m.handle(Request(0x45, Data("84") + Text("HELLO")));
    // A second print continues the text instead of replacing it. Only the LCD init below empties
    // the display.
    m.handle(Request(0x45, Data("84") + Text(" KB05")));
    QCOMPARE(s.LcdText, Text("HELLO KB05"));
    m.handle(Request(0x45, Data("83")));
    QVERIFY(s.LcdText.isEmpty());

    // Mode 02 is one of the values the board accepts; 05 is refused in refusals_data().
    m.handle(Request(0x45, Data("0B 02")));
    QCOMPARE(s.SystemMode, uint8_t(0x02));
    m.handle(Request(0x45, Data("85")));
    QVERIFY(s.TouchCalibrated);
    m.handle(Request(0x42, Data("01 00")));
    m.handle(Request(0x42, Data("01 00")));
    // The count goes up with each request, so two equal commands in a row are not taken as one.
    QCOMPARE(s.Rw.BuzzerCount, 2);
}

void TestBoardModel::eepromInitRestoresFactorySettings()
{
    BoardModel m;
    // Taken before any write, as the picture to which the initialisation must return.
    const QJsonObject factory = StateToJson(m.state());
    m.handle(Request(0x45, Data("01 03 01")));
    m.handle(Request(0x45, Data("04 02") + Text("Other")));
    m.handle(Request(0x45, Data("04 03") + Text("other-pass")));
    m.handle(Request(0x45, Data("04 05 34 12")));
    m.handle(Request(0x45, Data("04 06 11 22 33 44 55 66")));
    m.handle(Request(0x45, Data("04 08 01")));
    // No command is used to change the version, so it is set in the state. It serves as the
    // counter-check: it must survive the initialisation.
    m.state().Identity.RomVersion = "2.0.0";
    // Makes sure the writes had an effect. Without this, the comparison after the initialisation
    // would also pass if they had all been ignored.
    QVERIFY(StateToJson(m.state()).value("stored") != factory.value("stored"));

    const Exchange e = m.handle(Request(0x45, Data("06")));
    QVERIFY(e.StoredChanged);
    // Only the "stored" part is compared, because the identity now differs on purpose.
    QCOMPARE(StateToJson(m.state()).value("stored"), factory.value("stored"));
    // The firmware's identity is not a setting.
    QCOMPARE(m.state().Identity.RomVersion, QByteArray("2.0.0"));
}

void TestBoardModel::restartAcknowledgesThenGoesSilent()
{
    BoardModel m;
    // The default silence is checked before the test replaces it with its own value.
    QCOMPARE(m.handle(Request(0x45, Data("0A"))).SilenceAfterMs, 1000);
    m.setRestartSilenceMs(250);
    // The board comes up with the stored manual address.
    m.handle(Request(0x45, Data("04 04 00 00 FF FF FF 07 0D 05 0A A8 C0 19 2A 14 01 A8 C0 01 01 A8 C0 01 01 A8 C0")));
    // The write alone has not changed the address in use; it is still the factory one.
    QCOMPARE(m.state().Network.Address, Ipv4(192, 168, 1, 10));
    const Exchange e = m.handle(Request(0x45, Data("0A")));
    QCOMPARE(e.Reply, Ack(Data("0A")));
    QCOMPARE(e.SilenceAfterMs, 250);
    // The restart puts the stored address into use. Its bytes 05 0A A8 C0, read from the last to
    // the first, are 192.168.10.5.
    QCOMPARE(m.state().Network.Address, Ipv4(192, 168, 10, 5));
    // The silence belongs to the exchange that caused the restart. The next request must not
    // report it again.
    QCOMPARE(m.handle(Request(0x45, Data("00"))).SilenceAfterMs, 0);
}

void TestBoardModel::modeWordTakesEffectAtRestart()
{
    // The tool's connection probe writes the word 0 on every connect: a WiFi board
    // must still report WiFi afterwards, until it restarts.
    BoardModel m;
    // Set in the state, not by command, so the board counts as already running in this mode.
    m.state().Stored.ModeWord = 0x0003;
    QCOMPARE(m.handle(Request(0x45, Data("01 00 00"))).Reply, Ack(Data("01")));
    // In a reply the data begins at index 4. Index 4 holds the sub-command 00 and index 5 the low
    // byte of the mode word, which must still be 03 after the probe has written 0.
    QCOMPARE(uint8_t(m.handle(Request(0x45, Data("00"))).Reply[5]), uint8_t(0x03));
    m.handle(Request(0x45, Data("01 F4 80")));  // the save writes the word, then restarts
    const Exchange restart = m.handle(Request(0x45, Data("0A")));
    // The stored word changes at the restart and not at the write, so this is the moment at which
    // the caller has to save.
    QVERIFY(restart.StoredChanged);
    // Three bytes from index 4 are the sub-command and the word 0x80F4, low byte first. Anything
    // that follows in a longer form is left out of the comparison.
    QCOMPARE(m.handle(Request(0x45, Data("00"))).Reply.mid(4, 3), Data("00 F4 80"));
    // Initialisation drops a word that was written but not yet applied.
    m.handle(Request(0x45, Data("01 01 00")));
    m.handle(Request(0x45, Data("06")));
    m.handle(Request(0x45, Data("0A")));
    // Had the pending 0x0001 survived the initialisation, the restart would have stored it here
    // instead of the factory value 0.
    QCOMPARE(m.state().Stored.ModeWord, uint16_t(0x0000));
}

void TestBoardModel::clockRunsFromWhatWasSet()
{
    QDateTime wall = FixedNow;
    BoardModel m;
    // Captured by reference, so moving wall forward is all it takes to let time pass on the board.
    m.setClock([&wall] { return wall; });
    // Saturday 31 Dec 2022 23:59:30.
    m.handle(Request(0x45, Data("80 1E 3B 17 1F 0C 16 06")));
    wall = wall.addSecs(45);
    // 30 + 45 seconds carry through every field up to the year, leaving 15 seconds, 0F. The
    // weekday wraps from 6 to 0.
    QCOMPARE(m.handle(Request(0x45, Data("81"))).Reply, Ack(Data("81 0F 00 00 01 01 17 00")));  // Sunday 1 Jan 2023
    // A weekday register that disagrees with the date is kept as written, and runs on.
    m.handle(Request(0x45, Data("80 00 00 0C 01 01 17 03")));
    wall = wall.addDays(1);
    // The date is now Monday, which would be 01. The register was written as 03 and has counted
    // one day, so it shows 04.
    QCOMPARE(m.handle(Request(0x45, Data("81"))).Reply, Ack(Data("81 00 00 0C 02 01 17 04")));
}

void TestBoardModel::stateFileKeepsSettings()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("board.json");
    BoardModel m;
    m.handle(Request(0x45, Data("04 02 83 65 83 58 83 67")));  // not ASCII: kept as hex
    m.handle(Request(0x45, Data("04 03") + Text("pw")));
    m.handle(Request(0x45, Data("01 03 01")));
    m.handle(Request(0x45, Data("0A")));  // the mode word takes effect at the restart
    // Assigned in the state, to see that the file keeps the identity as well as the settings that
    // commands can change.
    m.state().Identity.StationMac = {0x24, 0x0A, 0xC4, 0xAA, 0xBB, 0xCC};
    m.state().Stored.HasBtTarget = false;  // written as null
    QString error;
    QVERIFY2(SaveStateFile(path, m.state(), &error), qPrintable(error));
    // The file contains passwords, so group and others may neither read nor write it. Masking with
    // these four bits leaves the owner's rights out of the check.
    QCOMPARE(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
             QFile::Permissions());

    BoardState loaded;
    QVERIFY2(LoadStateFile(path, loaded, &error), qPrintable(error));
    QCOMPARE(loaded.Stored.Ssid, Data("83 65 83 58 83 67"));
    QCOMPARE(loaded.Stored.Password, Text("pw"));
    // 0x0103 is found in the file only because the restart above came before saving; until then
    // the word was merely pending.
    QCOMPARE(loaded.Stored.ModeWord, uint16_t(0x0103));
    QVERIFY(!loaded.Stored.HasBtTarget);
    // Comparing the whole JSON catches fields that have no check of their own above.
    QCOMPARE(StateToJson(loaded), StateToJson(m.state()));
    // A MAC in the file gives the board a target again.
    QVERIFY(StateFromJson(QJsonDocument::fromJson(R"({"stored":{"btTargetMac":"11-22-33-44-55-66"}})").object(), loaded,
                          &error));
    QVERIFY(loaded.Stored.HasBtTarget);
}

void TestBoardModel::stateFileRejectsBadValues()
{
    // The first group fails on its content: an octet above 255, a word above 65535, a MAC of three
    // bytes, a text that is not hex, and a name outside ASCII, which belongs in the hex field.
    const QStringList bad = {R"({"stored":{"tcpip":{"boardIP":"192.168.1.300"}}})", R"({"stored":{"modeWord":70000}})",
                             R"({"identity":{"stationMac":"24-0A-C4"}})", R"({"stored":{"ssidHex":"8365Z"}})",
                             R"({"stored":{"ssid":"テスト"}})",
                             // Numbers with no integer value in the field's range, and fractions.
                             R"({"stored":{"modeWord":1e30}})", R"({"stored":{"modeWord":-1e30}})",
                             R"({"identity":{"flashHz":1e19}})", R"({"stored":{"uart0":2.5}})"};
    for (const QString& json : bad) {
        BoardState s;
        // A fresh state for each entry, recorded before loading, so that a value accepted by
        // mistake cannot affect the next one.
        const QJsonObject before = StateToJson(s);
        QString error;
        QVERIFY2(!StateFromJson(QJsonDocument::fromJson(json.toUtf8()).object(), s, &error), qPrintable(json));
        // Failing is not enough: the caller needs a text to show, so a rejection without a message
        // counts as an error.
        QVERIFY(!error.isEmpty());
        QCOMPARE(StateToJson(s), before);  // nothing half-applied
    }
}

// Checks the simulator's frame builders against the program's own decoder: each row gives a built
// frame, the response code it must produce and the lines of text to be shown.
void TestBoardModel::unsolicitedFramesDecode_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("lines");
    // The blank at the end of each line is part of the decoder's output and has to stay in the
    // expected text.
    QTest::newRow("tag type 8, three fields")
        << TagReport8(0, Data("E2 00"), Data("AA"), Data("11 22")) << rc::TagReport
        << QStringList{"UII  : E2 00 ", "data : AA ", "TID  : 11 22 "};
    QTest::newRow("tag type 8, UII only") << TagReport8(0, Data("E2 00")) << rc::TagReport << QStringList{"UII  : E2 00 "};
    // An empty list means that the frame is recognised by its code but produces no line.
    QTest::newRow("tag type 3") << TagReport(0, 3, Data("01 02")) << rc::TagReport << QStringList{};
    // The last two bytes are printed without a blank between them, so the line ends in 0607.
    QTest::newRow("tag debug") << TagReport(0, 9, Data("01 02 03 04 05 06 07")) << rc::TagReport
                               << QStringList{"DEBG: 01 02 03 04 05 0607"};
    QTest::newRow("UID") << UidFrame(0, Data("08 07 06 05 04 03 02 01")) << rc::UidI
                         << QStringList{"UID2: 0807060504030201"};
    // Date and time are shown without leading zeros: 09:03:07 becomes 9:3:7. The December row has
    // two digits in every field and a different weekday.
    QTest::newRow("LCD clock, Monday") << LcdClockFrame(0, QDateTime(QDate(2021, 7, 5), QTime(9, 3, 7))) << rc::LcdBoard
                                       << QStringList{"2021/7/5(Mon) 9:3:7 ", QString::fromUtf8("LCDB_RDRTCDATA受信")};
    QTest::newRow("LCD clock, December") << LcdClockFrame(0, QDateTime(QDate(2024, 12, 25), QTime(23, 59, 58)))
                                         << rc::LcdBoard
                                         << QStringList{"2024/12/25(Wed) 23:59:58 ", QString::fromUtf8("LCDB_RDRTCDATA受信")};
    QTest::newRow("LCD switch") << LcdBoardFrame(0, 0x01, Data("01")) << rc::LcdBoard
                                << QStringList{QString::fromUtf8("LCDB_SWINFO受信")};
    // The reports are told apart by letter case: 'D' and 'd' have different response codes.
    QTest::newRow("D") << ReportFrame(0, 'D') << rc::D << QStringList{};
    QTest::newRow("d") << ReportFrame(0, 'd') << rc::d << QStringList{};
    QTest::newRow("i") << ReportFrame(0, 'i') << rc::i << QStringList{};
    QTest::newRow("L") << ReportFrame(0, 'L') << rc::L << QStringList{};
    QTest::newRow("G") << ReportFrame(0, 'G', Data("01")) << rc::G << QStringList{};
}

void TestBoardModel::unsolicitedFramesDecode()
{
    QFETCH(QByteArray, frame);
    QFETCH(int, code);
    QFETCH(QStringList, lines);
    // Checks the framing first, so that a badly built frame is reported as such and not as a
    // decoding error.
    QVERIFY(IsCompleteFrame(frame));
    // The decoder reads from a buffer of fixed size and is given no length. The rest is zeroed so
    // that it contains no chance bytes; a frame in the table must not be longer than the buffer.
    uint8_t buffer[DecoderState::BufferSize] = {};
    memcpy(buffer, frame.constData(), size_t(frame.size()));
    // A new state for each row, so the code checked below can only come from this frame.
    DecoderState state;
    QCOMPARE(DecodeFrame(buffer, state), lines);
    // Read after DecodeFrame(), which fills it in as a side effect; the return value holds just
    // the lines.
    QCOMPARE(state.ResponseCode, code);
}

QTEST_GUILESS_MAIN(TestBoardModel)
#include "tst_boardmodel.moc"
