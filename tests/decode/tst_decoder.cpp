// The decoder as one table: frame in → response code, copy, lines.
#include "decode/responsedecoder.h"
#include "frame/frame.h"
#include "support/testsupport.h"

#include <QtTest>
#include <cstring>

namespace {
// Runs single frames through DecodeFrame and checks what it leaves behind: the returned text lines
// and the response code, seen flag and Response copy in DecoderState. Decode gives each table row
// a fresh state, while the later tests call DecodeFrame on a buffer and state of their own so that
// leftovers carry from one frame to the next. The frame table feeds two tests, one for the
// expected results and one that compares a run with lines to a run without. As the tests use it, a
// frame is STX, address, kind, LEN, the data, ETX, SUM and CR, so its length is LEN + 7 and its
// data starts at index 4.
struct Decoded {
    QStringList lines;
    DecoderState state;
};

// The state is set before the call because DecodeFrame reads it: LastRwCommand decides how an ACK
// is explained, and a kind it does not know leaves ResponseCode at previousCode.
Decoded Decode(const QByteArray& frame, uint8_t lastRw = 0, int previousCode = 0)
{
    // Zeros after the frame keep the result independent of stale bytes; the tests that care about
    // those fill the buffer with 0xEE themselves. The frame must not be longer than BufferSize.
    uint8_t buffer[DecoderState::BufferSize] = {};
    std::memcpy(buffer, frame.constData(), size_t(frame.size()));
    Decoded d;
    d.state.LastRwCommand = lastRw;
    d.state.ResponseCode = previousCode;
    d.lines = DecodeFrame(buffer, d.state);
    return d;
}
}  // namespace

class TestDecoder : public QObject {
    Q_OBJECT
private slots:
    void frames_data();
    void frames();
    // Qt Test finds a test's rows by the name ending in _data, so this forwards to the one table
    // and a new row is run by both tests.
    void withoutLinesSameEffects_data() { frames_data(); }
    void withoutLinesSameEffects();
    void responseKeepsLastCopiedFrame();
    void tagReportNeverReadsPastTheFrame();
};

void TestDecoder::frames_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("lastRw");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("copied");
    QTest::addColumn<QStringList>("lines");
    const QStringList none;
    // The typed parameters turn braces and plain numbers into exactly the column types;
    // QTest::newRow accepts only values whose type matches the column.
    auto row = [](const char* name, const QByteArray& f, int lastRw, int code, bool copied, const QStringList& lines) {
        QTest::newRow(name) << f << lastRw << code << copied << lines;
    };
    const int O = 'O';

    // An ACK gets its lines from the command it answers. With lastRw 0 there is none, so only the
    // code, the seen flag and the copy change; the rows with 'O' further down show the explained
    // form.
    row("ack before any reader/writer request", MakeFrame(0, 0x30, {0x90, 'V'}), 0, 2, true, none);
    row("nack 05 12", MakeFrame(0, 0x31, {0x05, 0x12}), 0, 6, true,
        {"The specified block is locked and its content cannot be changed."});
    // The expected text is compared letter by letter, so changing the decoder's wording means
    // changing this row too.
    row("nack 05 02 (text as written)", MakeFrame(0, 0x31, {0x05, 0x02}), 0, 6, true,
        {"he command is not recognised, for example: a format error occurred."});
    row("nack 05 A0", MakeFrame(0, 0x31, {0x05, 0xA0}), 0, 6, true, {"? 'DF' Custom command error codes"});
    row("nack 05 30", MakeFrame(0, 0x31, {0x05, 0x30}), 0, 6, true, {"? 'DF' Custom command error codes"});
    row("nack 0A 0B", MakeFrame(0, 0x31, {0x0A, 0x0B}), 0, 6, true, {"Insufficient power"});
    row("nack 0A 07", MakeFrame(0, 0x31, {0x0A, 0x07}), 0, 6, true, {"??? error"});
    // With LEN 1 there is no detail byte, so the byte after 0x0A is the ETX, 0x03, and its text is
    // the one shown.
    row("nack 0A LEN 1 reads the ETX as detail", MakeFrame(0, 0x31, {0x0A}), 0, 6, true, {"Memory overrun"});
    row("nack 00", MakeFrame(0, 0x31, {0x00}), 0, 6, true, {"??? NACK受信"});
    row("nack 41", MakeFrame(0, 0x31, {0x41}), 0, 6, true, {"データ数エラー"});
    row("nack 45", MakeFrame(0, 0x31, {0x45}), 0, 6, true, {"２度読みエラーー"});
    row("nack 47", MakeFrame(0, 0x31, {0x47}), 0, 6, true, {"??? NACK受信"});
    // These kinds set their code but are not copied, so whoever reads Response still finds the
    // frame before. 'G' below is copied although it gives no line either.
    row("D", MakeFrame(0, 0x44, {0x01}), 0, 3, false, none);
    row("d", MakeFrame(0, 0x64, {}), 0, 4, false, none);
    row("i", MakeFrame(0, 0x69, {}), 0, 5, false, none);
    row("L", MakeFrame(0, 0x4C, {}), 0, 8, false, none);
    row("G", MakeFrame(0, 0x47, {0x01}), 0, 9, true, none);
    // DATA[0] is not part of the UID: DATA[8] down to DATA[1] are printed, so 1 to 8 come out as
    // 0807060504030201.
    row("I uid last byte first", MakeFrame(0, 0x49, {0, 1, 2, 3, 4, 5, 6, 7, 8}), 0, 7, false,
        {"UID2: 0807060504030201"});
    // The last two bytes are joined without a space, 0607, unlike the five before them.
    row("l type 9 debug", MakeFrame(0, 0x6C, {9, 1, 2, 3, 4, 5, 6, 7}), 0, 11, false, {"DEBG: 01 02 03 04 05 0607"});
    // After the type come fields that each start with their length: 2 gives E2 00, 1 gives AA and
    // 2 gives 11 22. Their order alone names them UII, data and TID, and a field the frame does
    // not reach gets no line, as the next row shows.
    row("l type 8 three fields", MakeFrame(0, 0x6C, {8, 2, 0xE2, 0x00, 1, 0xAA, 2, 0x11, 0x22}), 0, 11, false,
        {"UII  : E2 00 ", "data : AA ", "TID  : 11 22 "});
    row("l type 8 uii only", MakeFrame(0, 0x6C, {8, 2, 0xE2, 0x00}), 0, 11, false, {"UII  : E2 00 "});
    row("l type 3", MakeFrame(0, 0x6C, {3, 1, 2}), 0, 11, false, none);
    // Code 0 is the starting value left untouched, not a code for unknown kinds.
    row("unknown kind", MakeFrame(0, 0x5A, {}), 0, 0, false, {"レスポンスフォーマットエラー"});
    // Control answers while the last reader/writer command was 'O'.
    row("control rom version", MakeFrame(0, 0x30, {0x90, 0x56, 0x31, 0x2E, 0x30, 0x32}), O, 2, true,
        {"ROMバージョン取得", "V1.02"});
    row("control uid count LEN 2", MakeFrame(0, 0x30, {0x53, 0x05}), O, 2, true, {"GETUIDNUMBER_CMD受信", "受信UID数: 5"});
    // The count is low byte first: 0x05 + 0x01 * 256 = 261. With LEN 2 the single byte is the
    // whole count, and the ETX after it must not be taken as the high byte.
    row("control uid count LEN 3", MakeFrame(0, 0x30, {0x53, 0x05, 0x01}), O, 2, true,
        {"GETUIDNUMBER_CMD受信", "受信UID数: 261"});
    row("control battery eneloop", MakeFrame(0, 0x30, {0x81, 0x06, 0x00}), O, 2, true,
        {"BTR_PARAM_CMD受信", "電池タイプ : エネループ"});
    row("control battery alkaline", MakeFrame(0, 0x30, {0x81, 0x06, 0x01}), O, 2, true,
        {"BTR_PARAM_CMD受信", "電池タイプ : アルカリ電池"});
    row("control param 9: empty line", MakeFrame(0, 0x30, {0x81, 0x09}), O, 2, true, {"BTR_PARAM_CMD受信", ""});
    row("control param 0 text", MakeFrame(0, 0x30, {0x81, 0x00, 'A', 'B'}), O, 2, true, {"BTR_PARAM_CMD受信", "AB"});
    row("control port data", MakeFrame(0, 0x30, {0x9F, 0x3C}), O, 2, true, {"PORTDATA: 0x3C"});
    row("control uid", MakeFrame(0, 0x30, {0x50, 1, 2, 3, 4, 5, 6, 7, 8}), O, 2, true,
        {"UID: 08 07 06 05 04 03 02 01 "});
    row("control mode set", MakeFrame(0, 0x30, {0x00, 0x11, 0x22, 0x33}), O, 2, true, {"DousaModeSet_CMD受信"});
    row("control 0x56: nothing", MakeFrame(0, 0x30, {0x56}), O, 2, true, none);
    row("control 0x01: nothing", MakeFrame(0, 0x30, {0x01}), O, 2, true, none);
    // The bytes after 0x90 are shown as text whatever they are, so this answer passes for a ROM
    // version merely because the last command was 'O'.
    row("board ack read as control answer", MakeFrame(0, 0x30, {0x90, '1'}), O, 2, true, {"ROMバージョン取得", "1"});
    // LCD board frames.
    row("lcd clock", MakeFrame(0, 0x62, {0x03, 0x07, 0x03, 0x09, 0x05, 0x07, 0x01, 0x21}), 0, 10, true,
        {"2021/7/5(Mon) 9:3:7 ", "LCDB_RDRTCDATA受信"});
    row("lcd clock weekday 0", MakeFrame(0, 0x62, {0x03, 0x59, 0x59, 0x23, 0x31, 0x12, 0x00, 0x99}), 0, 10, true,
        {"2099/12/31() 23:59:59 ", "LCDB_RDRTCDATA受信"});
    row("lcd sub-code 4", MakeFrame(0, 0x62, {0x04}), 0, 10, true, none);
    row("lcd sw info", MakeFrame(0, 0x62, {0x01}), 0, 10, true, {"LCDB_SWINFO受信"});
}

void TestDecoder::frames()
{
    QFETCH(QByteArray, frame);
    QFETCH(int, lastRw);
    QFETCH(int, code);
    QFETCH(bool, copied);
    QFETCH(QStringList, lines);
    const Decoded d = Decode(frame, uint8_t(lastRw));
    QCOMPARE(d.lines, lines);
    QCOMPARE(d.state.ResponseCode, code);
    // Only kind 0x30, at index 2 of the frame, raises the seen flag; a NACK is copied and sets its
    // code but leaves the flag at 0.
    QCOMPARE(d.state.ResponseSeen, frame[2] == char(0x30) ? 1 : 0);
    const QByteArray response(reinterpret_cast<const char*>(d.state.Response), int(frame.size()));
    // The copy is compared over the frame's length only; what lies behind it is checked in
    // responseKeepsLastCopiedFrame.
    QCOMPARE(response == frame, copied);
}

void TestDecoder::withoutLinesSameEffects()
{
    // With the lines switched off the waiting side must see exactly the same: code,
    // seen flag and every byte of Response, starting from a state full of leftovers
    // and a buffer with stale bytes after the frame.
    QFETCH(QByteArray, frame);
    QFETCH(int, lastRw);
    uint8_t buffer[DecoderState::BufferSize];
    std::memset(buffer, 0xEE, sizeof buffer);
    std::memcpy(buffer, frame.constData(), size_t(frame.size()));
    DecoderState explained;
    explained.LastRwCommand = uint8_t(lastRw);
    // 42 and 0xCC match no expected result, so a value that one run writes and the other leaves
    // alone shows up as a difference.
    explained.ResponseCode = 42;
    std::memset(explained.Response, 0xCC, sizeof explained.Response);
    // Copied before the first call, so that both runs start from the same leftovers.
    DecoderState quiet = explained;
    DecodeFrame(buffer, explained, true);
    QVERIFY(DecodeFrame(buffer, quiet, false).isEmpty());
    QCOMPARE(quiet.ResponseCode, explained.ResponseCode);
    QCOMPARE(quiet.ResponseSeen, explained.ResponseSeen);
    QCOMPARE(quiet.LastRwCommand, explained.LastRwCommand);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(quiet.Response), DecoderState::BufferSize),
             QByteArray(reinterpret_cast<const char*>(explained.Response), DecoderState::BufferSize));
}

void TestDecoder::responseKeepsLastCopiedFrame()
{
    // A 'D' frame after an ACK sets its code but leaves the ACK in Response; an
    // unknown kind leaves even the code alone.
    uint8_t buffer[DecoderState::BufferSize] = {};
    DecoderState state;
    const QByteArray ack = MakeFrame(0, 0x30, {0x90, 'V'});
    std::memcpy(buffer, ack.constData(), size_t(ack.size()));
    DecodeFrame(buffer, state);
    const QByteArray d = MakeFrame(0, 0x44, {0x01});
    // The buffer is not cleared between frames: this one has 8 bytes and the ACK had 9, so the
    // ACK's CR still stands behind it.
    std::memcpy(buffer, d.constData(), size_t(d.size()));
    DecodeFrame(buffer, state);
    QCOMPARE(state.ResponseCode, 3);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(state.Response), int(ack.size())), ack);
    const QByteArray z = MakeFrame(0, 0x5A, {});
    std::memcpy(buffer, z.constData(), size_t(z.size()));
    DecodeFrame(buffer, state);
    QCOMPARE(state.ResponseCode, 3);

    // A shorter copied frame clears what the longer one left behind.
    const QByteArray longer = MakeFrame(0, 0x30, {0x03, 0x03, 'p', 'a', 's', 's', 'w', 'o', 'r', 'd'});
    std::memcpy(buffer, longer.constData(), size_t(longer.size()));
    DecodeFrame(buffer, state);
    // The longer frame has 17 bytes and this one 8, so bytes 8 to 16 of the buffer still hold the
    // old tail. Copying the whole buffer would carry it into Response; those places must read zero
    // instead.
    const QByteArray shorter = MakeFrame(0, 0x30, {0x73});
    std::memcpy(buffer, shorter.constData(), size_t(shorter.size()));
    DecodeFrame(buffer, state);
    for (int k = int(shorter.size()); k < DecoderState::BufferSize; ++k)
        QCOMPARE(state.Response[k], uint8_t(0));
}

void TestDecoder::tagReportNeverReadsPastTheFrame()
{
    // Length bytes claim more than the frame holds; stale bytes after the frame in
    // the buffer must never show up.
    uint8_t buffer[DecoderState::BufferSize];
    std::memset(buffer, 0xEE, sizeof buffer);
    // The first field claims 200 bytes but only E2 00 come before the ETX, so the field is cut to
    // those two.
    const QByteArray f = MakeFrame(0, 0x6C, {8, 200, 0xE2, 0x00});
    std::memcpy(buffer, f.constData(), size_t(f.size()));
    DecoderState state;
    const QStringList lines = DecodeFrame(buffer, state);
    QCOMPARE(lines, QStringList{QStringLiteral("UII  : E2 00 ")});

    // The first field is whole; the second claims 250 bytes and has one. Nothing is left for a
    // TID, so two lines come out.
    const QByteArray g = MakeFrame(0, 0x6C, {8, 1, 0xE2, 250, 0xAA});
    std::memcpy(buffer, g.constData(), size_t(g.size()));
    QCOMPARE(DecodeFrame(buffer, state), (QStringList{QStringLiteral("UII  : E2 "), QStringLiteral("data : AA ")}));

    // LEN 255 frame full of length bytes 0xFF: stays inside the buffer.
    QByteArray big(255, char(0xFF));
    // The type takes one byte and the first length, 0xFF, another, which leaves 255 - 2 = 253
    // bytes for a single field. The line is the 7 characters of "UII  : " and three for each byte.
    big[0] = 8;
    const QByteArray h = *BuildFrame(0, 0x6C, big);
    std::memcpy(buffer, h.constData(), size_t(h.size()));
    const QStringList bigLines = DecodeFrame(buffer, state);
    QCOMPARE(bigLines.size(), 1);
    QCOMPARE(bigLines[0].size(), 7 + 253 * 3);  // every byte up to the ETX, none after

    // A short 'I' frame shows zeros where its UID bytes are missing, not leftovers.
    std::memset(buffer, 0xEE, sizeof buffer);
    // This frame ends at index 8, which is DATA[4]. DATA[5] to DATA[8] hold 0xEE in the buffer, so
    // the zeros in the line can only come from the decoder.
    const QByteArray uid = MakeFrame(0, 0x49, {0x00, 0x11});
    std::memcpy(buffer, uid.constData(), size_t(uid.size()));
    // DATA[8] .. DATA[1]: four zeros past the frame, then CR, SUM 0x61, ETX and 0x11.
    QCOMPARE(DecodeFrame(buffer, state), QStringList{QStringLiteral("UID2: 000000000D610311")});
}

// No widgets are used here, so the test runs without a GUI application and needs no display.
QTEST_GUILESS_MAIN(TestDecoder)
#include "tst_decoder.moc"
