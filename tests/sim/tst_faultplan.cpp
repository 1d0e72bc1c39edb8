// Fault selection and delivery planning of the simulated board, without transports:
// the command-line form, which pattern wins, drop counters, and the byte-level
// shape of every fault (the transports test them again through real clients).
#include "frame/frame.h"
#include "sim/faults.h"
#include "support/testsupport.h"

#include <QtTest>

using namespace sim;

// QTest::addColumn and QFETCH pass values through QVariant, so both types have to be declared as
// meta-types, and the macro has to stand outside any namespace.
Q_DECLARE_METATYPE(sim::RequestKey)
Q_DECLARE_METATYPE(sim::Fault)

namespace {

// Flattens a plan into one string, so that a single QCOMPARE checks the bytes, the pauses and
// their order together. Bytes become upper-case hex with spaces, and the expected strings have to
// use the same form. A plan without steps gives an empty string.
QString Describe(const QList<DeliveryStep>& steps)
{
    QStringList parts;
    for (const DeliveryStep& s : steps) {
        switch (s.kind) {
        case DeliveryStep::Kind::Write: parts << QString::fromLatin1(s.bytes.toHex(' ').toUpper()); break;
        case DeliveryStep::Kind::Pause: parts << QStringLiteral("pause %1").arg(s.ms); break;
        case DeliveryStep::Kind::Close: parts << QStringLiteral("close"); break;
        case DeliveryStep::Kind::Reset: parts << QStringLiteral("reset"); break;
        }
    }
    return parts.join(QStringLiteral(" | "));
}

// A part left at -1 is not given: Key('E', 3) names no item, and Key(-1) stands for the pattern
// that fits every command.
RequestKey Key(int cmd, int sub = -1, int item = -1) { return RequestKey{cmd, sub, item}; }

}  // namespace

// QTest runs each slot once per row of the _data slot with the same name, so every row starts with
// its own FaultPlan and no drop counter carries over.
class TestFaultPlan : public QObject {
    Q_OBJECT
private slots:
    void parseOption_data();
    void parseOption();
    void mostSpecificPatternWins_data();
    void mostSpecificPatternWins();
    void dropFirstCountsDown();
    void delivery_data();
    void delivery();
    void echoReshapesAcks_data();
    void echoReshapesAcks();
};

void TestFaultPlan::parseOption_data()
{
    QTest::addColumn<QString>("option");
    // Refused rows carry Key(-1) only as a filler; parseOption() returns before it compares keys
    // there.
    QTest::addColumn<RequestKey>("key");
    QTest::addColumn<QString>("fault");  // empty: the option is refused
    QTest::newRow("item nack") << "E03.01:nack=44" << Key('E', 3, 1) << "nack=44";
    QTest::newRow("nack with 0x") << "E03.01:nack=0x42" << Key('E', 3, 1) << "nack=42";
    QTest::newRow("sub drop first") << "E01:drop=2" << Key('E', 1) << "drop=2";
    QTest::newRow("command delay") << "O:delay=300" << Key('O') << "delay=300";
    // Sub-commands are read as hex without a prefix: 90 becomes 0x90, not ninety.
    QTest::newRow("R/W sub-command") << "O90:badsum" << Key('O', 0x90) << "badsum";
    // Three faults behind one pattern stay one entry. Without values, garbage falls back to the
    // bytes FF 00 55 AA and truncate to 2 bytes, and Text() spells these defaults out.
    QTest::newRow("everything, combined") << "*:split=3/20,garbage,truncate" << Key(-1)
                                          << "split=3/20,garbage=FF0055AA,truncate=2";
    QTest::newRow("all, split default gap") << "all:split=4" << Key(-1) << "split=4/10";
    // Text() lists faults in an order of its own, not in that of the option: drop was given last
    // and comes back first.
    QTest::newRow("garbage bytes, drop always") << "B:garbage=0102,drop" << Key('B') << "drop,garbage=0102";
    QTest::newRow("tcp close") << "E90:close" << Key('E', 0x90) << "close";
    QTest::newRow("tcp reset") << "E90:reset" << Key('E', 0x90) << "reset";
    QTest::newRow("altered write") << "E04.04:alter" << Key('E', 4, 4) << "alter";
    QTest::newRow("chosen reply") << "E03.01:ack=030125" << Key('E', 3, 1) << "ack=030125";
    // An empty value is a valid choice here, a reply without DATA, and has to stay distinct from
    // having no ack fault at all. Compare the echo row below, where a missing count is refused.
    QTest::newRow("chosen reply without data") << "E00:ack=" << Key('E', 0) << "ack=";
    QTest::newRow("bare ACK to set mode") << "E01:echo=0" << Key('E', 1) << "echo=0";
    QTest::newRow("writes echo the item") << "E04:echo=2" << Key('E', 4) << "echo=2";
    QTest::newRow("echo without a count") << "E04:echo" << Key(-1) << "";
    QTest::newRow("echo negative") << "E04:echo=-1" << Key(-1) << "";
    QTest::newRow("echo beyond a frame") << "E04:echo=256" << Key(-1) << "";
    QTest::newRow("odd reply hex") << "E03:ack=0301F" << Key(-1) << "";
    QTest::newRow("no colon") << "E03.01" << Key(-1) << "";
    QTest::newRow("no fault") << "E03:" << Key(-1) << "";
    QTest::newRow("bad sub hex") << "EZZ:drop" << Key(-1) << "";
    // Read as hex, 100 is 256, one more than a byte can hold.
    QTest::newRow("item too large") << "E03.100:drop" << Key(-1) << "";
    QTest::newRow("unknown fault") << "E03:explode" << Key(-1) << "";
    QTest::newRow("negative delay") << "E03:delay=-5" << Key(-1) << "";
    // Pieces of zero bytes would never get to the end of a frame.
    QTest::newRow("split of zero bytes") << "E03:split=0/5" << Key(-1) << "";
    QTest::newRow("nack out of range") << "E03:nack=1FF" << Key(-1) << "";
    QTest::newRow("odd garbage hex") << "E03:garbage=ABC" << Key(-1) << "";
}

void TestFaultPlan::parseOption()
{
    QFETCH(QString, option);
    QFETCH(RequestKey, key);
    QFETCH(QString, fault);
    FaultPlan plan;
    QString error;
    const bool ok = ParseFaultOption(option, plan, &error);
    // The fault column also holds the expected verdict: parsing must succeed exactly when that
    // text is not empty.
    QCOMPARE(ok, !fault.isEmpty());
    if (!ok) {
        QVERIFY(!error.isEmpty());
        return;
    }
    QCOMPARE(plan.entries().size(), 1);
    const RequestKey got = plan.entries().first().first;
    // Both keys and faults are compared through Text(), which pins down the normal form as well:
    // nack=0x42 must come back as nack=42.
    QCOMPARE(got.Text(), key.Text());
    QCOMPARE(plan.entries().first().second.Text(), fault);
}

// Every pattern in the plan has a different delay, so the number read back tells which one won. E
// 03.02 fits the catch-all, the command and the sub-command pattern but not item 01, hence 3.
void TestFaultPlan::mostSpecificPatternWins_data()
{
    QTest::addColumn<RequestKey>("request");
    QTest::addColumn<int>("delay");
    QTest::newRow("item pattern") << Key('E', 3, 1) << 4;
    QTest::newRow("sub pattern for another item") << Key('E', 3, 2) << 3;
    QTest::newRow("command pattern") << Key('E', 5) << 2;
    QTest::newRow("R/W sub-command") << Key('O', 0x93) << 5;
    QTest::newRow("other command: catch-all") << Key('B') << 1;
}

void TestFaultPlan::mostSpecificPatternWins()
{
    QFETCH(RequestKey, request);
    QFETCH(int, delay);
    FaultPlan plan;
    plan.forAll().delay(1);
    plan.forCommand('E').delay(2);
    // forSub() takes no command letter; the rows show that it stands for command E.
    plan.forSub(0x03).delay(3);
    plan.forSub(0x03, 0x01).delay(4);
    plan.forCommand('O', 0x93).delay(5);
    QCOMPARE(plan.take(request).DelayMs, delay);
}

// take() is more than a lookup: each call that hits a counted drop uses up one of its drops. A
// caller must therefore call it once per request.
void TestFaultPlan::dropFirstCountsDown()
{
    FaultPlan plan;
    plan.forSub(0x01).drop(2);
    const RequestKey setMode{'E', 0x01, -1};
    QVERIFY(plan.take(setMode).DropAll);
    QVERIFY(plan.take(setMode).DropAll);
    QVERIFY(!plan.take(setMode).DropAll);
    // Sub-command 00 has no entry yet, so the counter of 01 must not touch it. This has to run
    // before the entry for 00 is added below.
    QVERIFY(!plan.take(RequestKey{'E', 0x00, -1}).DropAll);

    plan.forSub(0x00).drop();
    // A drop without a count does not run out; three calls go one beyond the count used above.
    for (int i = 0; i < 3; ++i)
        QVERIFY(plan.take(RequestKey{'E', 0x00, -1}).DropAll);
}

// All rows start from the same 8-byte reply, 02 00 30 01 90 03 C6 0D, in which C6 is the sum of
// the six bytes before it.
void TestFaultPlan::delivery_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<int>("boardDelay");
    QTest::addColumn<QString>("steps");
    QTest::newRow("none") << Fault{} << 0 << "02 00 30 01 90 03 C6 0D";
    // The two delays merge into one pause, 300 + 200 = 500, ahead of the first byte.
    QTest::newRow("board's own delay and a fault delay add up") << Fault{}.delay(200) << 300
                                                                << "pause 500 | 02 00 30 01 90 03 C6 0D";
    // Eight bytes in pieces of 3 give 3, 3 and 2. The pause stands between pieces only, with none
    // after the last.
    QTest::newRow("split 3/20") << Fault{}.split(3, 20) << 0 << "02 00 30 | pause 20 | 01 90 03 | pause 20 | C6 0D";
    QTest::newRow("dropped") << Fault{}.drop() << 0 << "";
    // The bad SUM is the good one with all bits inverted, C6 to 39, so it differs from the right
    // value whatever that is.
    QTest::newRow("bad sum") << Fault{}.corruptSum() << 0 << "02 00 30 01 90 03 39 0D";
    QTest::newRow("garbage before the frame") << Fault{}.garbage() << 0 << "FF 00 55 AA 02 00 30 01 90 03 C6 0D";
    QTest::newRow("truncated: no SUM, no CR") << Fault{}.truncate() << 0 << "02 00 30 01 90 03";
    // Cutting 50 bytes off an 8-byte frame stops at the first byte instead of leaving nothing.
    QTest::newRow("truncated beyond the frame keeps STX") << Fault{}.truncate(50) << 0 << "02";
    QTest::newRow("close after the delay, no answer") << Fault{}.delay(100).closeLink() << 0 << "pause 100 | close";
    QTest::newRow("reset") << Fault{}.resetLink() << 0 << "reset";
    // Garbage is put in front before the split is made and counts towards the pieces: 1 + 8 = 9
    // bytes, cut into 5 and 4.
    QTest::newRow("garbage, bad sum and split together") << Fault{}.garbage(Hex("EE")).corruptSum().split(5, 1) << 0
                                                         << "EE 02 00 30 01 | pause 1 | 90 03 39 0D";
}

void TestFaultPlan::delivery()
{
    QFETCH(Fault, fault);
    QFETCH(int, boardDelay);
    QFETCH(QString, steps);
    QCOMPARE(Describe(PlanDelivery(Hex("02 00 30 01 90 03 C6 0D"), fault, boardDelay)), steps);
}

// echo=N replaces the DATA of an ACK with the first N DATA bytes of the request. The SSID column
// shows whether the model carried out the write, independently of what the reply looked like.
void TestFaultPlan::echoReshapesAcks_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QByteArray>("ssidAfter");  // the write happened (or not)
    QTest::newRow("probe's set mode: bare ACK") << "E01:echo=0" << MakeFrame(0, 'E', {0x01, 0x00, 0x00})
                                                << MakeFrame(0, '0', {}) << QByteArray("KB05-Office");
    // The pattern names E01 and the request is E04, so the reply keeps the usual echo of the
    // sub-command alone.
    QTest::newRow("set mode only: a write keeps its echo") << "E01:echo=0" << MakeFrame(0, 'E', {0x04, 0x02, 'L', 'a', 'b'})
                                                           << MakeFrame(0, '0', {0x04}) << QByteArray("Lab");
    QTest::newRow("write, sub-command and item") << "E04:echo=2" << MakeFrame(0, 'E', {0x04, 0x02, 'L', 'a', 'b'})
                                                 << MakeFrame(0, '0', {0x04, 0x02}) << QByteArray("Lab");
    // The request has a single DATA byte, so asking for 9 yields that one byte and no padding.
    QTest::newRow("more than the request: all of it") << "E0A:echo=9" << MakeFrame(0, 'E', {0x0A})
                                                       << MakeFrame(0, '0', {0x0A}) << QByteArray("KB05-Office");
    // An SSID of 33 bytes is more than the model accepts, which brings about the NACK 41 this row
    // needs.
    QByteArray tooLong = Hex("04 02") + QByteArray(33, 'S');
    QTest::newRow("a refusal stays a NACK") << "E04:echo=2" << *BuildFrame(0, 'E', tooLong) << MakeFrame(0, '1', {0x41})
                                            << QByteArray("KB05-Office");
}

void TestFaultPlan::echoReshapesAcks()
{
    QFETCH(QString, option);
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    QFETCH(QByteArray, ssidAfter);
    FaultPlan plan;
    QVERIFY(ParseFaultOption(option, plan, nullptr));
    BoardModel model;
    // The flag says whether the SUM of the request was good. The last check sends the same bytes
    // with false, so the flag alone turns the answer into NACK 42.
    const Exchange e = HandleUnderFault(model, request, true, plan.take(RequestKey::Of(request)));
    QCOMPARE(e.Reply.toHex(' '), reply.toHex(' '));
    QCOMPARE(model.state().Stored.Ssid, ssidAfter);
    // A bad SUM is refused as before.
    QCOMPARE(HandleUnderFault(model, request, false, plan.take(RequestKey::Of(request))).Reply.toHex(' '),
             MakeFrame(0, '1', {0x42}).toHex(' '));
}

QTEST_GUILESS_MAIN(TestFaultPlan)
#include "tst_faultplan.moc"
