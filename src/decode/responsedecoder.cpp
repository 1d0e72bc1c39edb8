/*
 * Turns a received frame into the state a waiting caller looks at and, on request, into readable
 * lines. DecodeFrame first sets the response code from the CMD byte and copies some kinds of frame
 * into the state; this comes before the explain test, so it does not depend on it. It then
 * switches on the same byte again, over a zero-padded local copy, and hands control, LCD board,
 * tag report and NACK frames to their own formatters. ACK lines also depend on
 * state.LastRwCommand, which is only read here and so must be set before the ACK is decoded.
 */
#include "decode/responsedecoder.h"
#include "frame/bytetext.h"

#include <cstring>

// Eight entries, so that an index masked with 7 cannot leave the table.
const char* const WeekdayNames[8] = {"", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat", ""};

namespace {
// The type-8 tag report: up to three length-prefixed fields (UII, data, TID) after
// the type byte. A length byte must stand before the ETX; a field never reads past
// the ETX, whatever its length byte claims.
QStringList TagReportType8(const uint8_t* f)
{
    const int len = f[3];
    const int etx = len + 4;
    static const char* const labels[] = {"UII  : ", "data : ", "TID  : "};
    QStringList lines;
    int pos = 5;  // DATA[1], the first length byte
    for (const char* label : labels) {
        if (pos >= etx)
            break;
        // With LEN 6 the ETX is at index 10. A length of 2 at index 5 shows bytes 6 and 7; a
        // length of 5 at index 8 has only index 9 left and shows that one byte.
        const int claimed = f[pos];
        const int available = etx - (pos + 1);
        const int n = claimed < available ? claimed : available;
        lines << QString::fromLatin1(label) + LogHexLine(f + pos + 1, n);
        // Moves on by the claimed length, not the shown one: after a cut field pos lies past the
        // ETX and the loop ends, so no data byte is mistaken for another length.
        pos += 1 + claimed;
    }
    return lines;
}

QString Decimal(long v) { return QString::number(v); }
}  // namespace

QString Iso15693ErrorText(uint8_t code)
{
    switch (code) {
    case 0x01: return QStringLiteral("The command is not supported, i.e. the request code is not recognised.");
    case 0x02: return QStringLiteral("he command is not recognised, for example: a format error occurred.");
    case 0x03: return QStringLiteral("The option is not supported.");
    case 0x0F: return QStringLiteral("Unknown error.");
    case 0x10: return QStringLiteral("The specified block is not available (doesn’t exist).");
    case 0x11: return QStringLiteral("The specified block is already -locked and thus cannot be locked again");
    case 0x12: return QStringLiteral("The specified block is locked and its content cannot be changed.");
    case 0x13: return QStringLiteral("The specified block was not successfully programmed.");
    case 0x14: return QStringLiteral("The specified block was not successfully locked.");
    case 0x15: return QStringLiteral("The specified block is read-protected.");
    default: return QStringLiteral("? 'DF' Custom command error codes");
    }
}

// Zero is a code of its own here, so a detail of 0 does not fall through to the default text.
QString EpcErrorText(uint8_t code)
{
    switch (code) {
    case 0x00: return QStringLiteral("Other error");
    case 0x03: return QStringLiteral("Memory overrun");
    case 0x04: return QStringLiteral("Memory locked");
    case 0x0B: return QStringLiteral("Insufficient power");
    case 0x0F: return QStringLiteral("Non-specific error");
    default: return QStringLiteral("??? error");
    }
}

// Only 0x05 and 0x0A look at detail; for the other codes its value has no effect on the text.
QString NackErrorText(uint8_t code, uint8_t detail)
{
    switch (code) {
    case 0x01: return QStringLiteral("CRCエラー");
    case 0x02: return QStringLiteral("CMD_TIME_OVER受信");
    case 0x03: return QStringLiteral("タグデータ受信エラー");
    case 0x04: return QStringLiteral("タグからの応答なし");
    case 0x05: return Iso15693ErrorText(detail);
    case 0x0A: return EpcErrorText(detail);
    case 0x41: return QStringLiteral("データ数エラー");
    case 0x42: return QStringLiteral("コマンドのサム値エラー");
    case 0x43: return QStringLiteral("コマンドのＩＤ値のエラー");
    case 0x44: return QStringLiteral("不正なコマンド");
    case 0x45: return QStringLiteral("２度読みエラーー");
    case 0x46: return QStringLiteral("PassWordエラー");
    default: return QStringLiteral("??? NACK受信");
    }
}

// The sub-command in data[0] selects the layout. Several cases read fixed positions whatever LEN
// says, as far as data[10], so the buffer must be readable up to index 14; DecodeFrame passes its
// zero-padded copy.
QStringList DecodeControlResponse(const uint8_t* r)
{
    const int len = r[3];
    const uint8_t* data = r + 4;
    // Leaves out the sub-command byte and stays at 0 for LEN 0 or 1, so the text length never goes
    // negative.
    const int textLen = len > 1 ? len - 1 : 0;  // DATA[1] .. DATA[LEN - 1]
    QStringList lines;
    switch (data[0]) {
    case 0x00: lines << QStringLiteral("DousaModeSet_CMD受信"); break;
    case 0x09: lines << QStringLiteral("S6700ModeSet_CMD受信"); break;
    case 0x50: {
        QString s = QStringLiteral("UID: ");
        // The UID is printed from its last byte to its first: data[8] comes first, data[1] last.
        for (int k = 8; k >= 1; --k)
            s += Hex2(data[k]) + QLatin1Char(' ');
        lines << s;
        break;
    }
    case 0x53: {
        lines << QStringLiteral("GETUIDNUMBER_CMD受信");
        // LEN 2 leaves room for a one-byte count. Otherwise the count is two bytes, low byte
        // first: 2C 01 gives 44 + 256 = 300.
        const int count = len == 2 ? data[1] : data[1] + 256 * data[2];
        lines << QStringLiteral("受信UID数: ") + Decimal(count);
        break;
    }
    case 0x54: {
        lines << QStringLiteral("GETUIDDATA_CMD受信");
        QString s = QStringLiteral("UID: ");
        // The eight UID bytes start at data[3] here, two positions later than in the 0x50 reply,
        // and are again printed last byte first.
        for (int k = 10; k >= 3; --k)
            s += Hex2(data[k]) + QLatin1Char(' ');
        lines << s;
        break;
    }
    case 0x7B: lines << QStringLiteral("CLRC663_CMD受信"); break;
    case 0x7C: lines << QStringLiteral("RC663_EEPROM_RDWR受信"); break;
    case 0x7D: lines << QStringLiteral("RC663_EEPROM_PARAM1受信"); break;
    case 0x81: {
        lines << QStringLiteral("BTR_PARAM_CMD受信");
        // p decides how the rest is read: 0 to 3 is text of LEN - 2 bytes from data[2], 4 to 6 a
        // single value byte. Any other value adds an empty line below the name.
        const uint8_t p = data[1];
        if (p <= 3)
            lines << EscapeControlCharacters(BytesToChars(data + 2, len > 2 ? len - 2 : 0));
        else if (p == 4)
            lines << QStringLiteral("デバイス名用番号 : ") + Decimal(data[2]);
        else if (p == 5)
            lines << QStringLiteral("自動パワーダウン制御モード : ") + Decimal(data[2]);
        else if (p == 6)
            lines << QStringLiteral("電池タイプ : ")
                         + (data[2] == 0 ? QStringLiteral("エネループ") : QStringLiteral("アルカリ電池"));
        else
            lines << QString();
        break;
    }
    case 0x82: lines << QStringLiteral("BTR_EEPROM_RDWR_CMD受信"); break;
    case 0x90:
        lines << QStringLiteral("ROMバージョン取得") << EscapeControlCharacters(BytesToChars(data + 1, textLen));
        break;
    case 0x93:
        lines << QStringLiteral("機種名の取得") << EscapeControlCharacters(BytesToChars(data + 1, textLen));
        break;
    case 0x9C: lines << QStringLiteral("SELANTENA_CMD受信"); break;
    case 0x9F: lines << QStringLiteral("PORTDATA: 0x") + Hex2(data[1]); break;
    // An unlisted sub-command yields no lines at all, not an error text.
    default: break;
    }
    return lines;
}

// The clock case reads up to data[7] without checking LEN, so the buffer must be readable up to
// index 11.
QStringList DecodeLcdBoardResponse(const uint8_t* r)
{
    const uint8_t* data = r + 4;
    QStringList lines;
    switch (data[0]) {
    case 0x00: lines << QStringLiteral("LCDB_RWLCDDATA受信"); break;
    case 0x01: lines << QStringLiteral("LCDB_SWINFO受信"); break;
    case 0x02: lines << QStringLiteral("LCDB_RWRTCDATA受信"); break;
    case 0x03: {
        // Seven BCD bytes: second, minute, hour, day, month, weekday, year.
        auto lo = [](uint8_t b) { return b & 0x0F; };
        auto hi = [](uint8_t b) { return b >> 4; };
        // The high nibble holds the tens, and the masks drop the bits above them. The bytes 05 59
        // 23 31 12 02 24 in data[1] to data[7] give 2024/12/31(Tue) 23:59:5; arg() adds no leading
        // zeros.
        const int year = 2000 + 10 * hi(data[7]) + lo(data[7]);
        const int month = lo(data[5]) + ((data[5] & 0x10) ? 10 : 0);
        const int day = 10 * (hi(data[4]) & 3) + lo(data[4]);
        const QString weekday = QString::fromLatin1(WeekdayNames[data[6] & 7]);
        const int hour = 10 * (hi(data[3]) & 3) + lo(data[3]);
        const int minute = 10 * (hi(data[2]) & 7) + lo(data[2]);
        const int second = 10 * (hi(data[1]) & 7) + lo(data[1]);
        lines << QStringLiteral("%1/%2/%3(%4) %5:%6:%7 ")
                     .arg(year).arg(month).arg(day).arg(weekday).arg(hour).arg(minute).arg(second);
        lines << QStringLiteral("LCDB_RDRTCDATA受信");
        break;
    }
    default: break;
    }
    return lines;
}

QStringList DecodeFrame(const uint8_t* frameBuffer, DecoderState& state, bool explain)
{
    const int len = frameBuffer[3];
    const uint8_t cmd = frameBuffer[2];
    // The copy clears what lies past the frame: a short answer must never show bytes
    // of an earlier one (such as the station password) at fixed positions.
    auto copy = [&] {
        const int n = len + 7;
        std::memcpy(state.Response, frameBuffer, size_t(n));
        // After a 40-byte copy, a frame with LEN 1 takes 8 bytes and indexes 8 to 39 are cleared.
        // ResponseUsed starts at BufferSize, so the first copy clears the whole rest.
        if (state.ResponseUsed > n)
            std::memset(state.Response + n, 0, size_t(state.ResponseUsed - n));
        state.ResponseUsed = n;
    };
    // What the waiting side sees: the response code and the copies. This part runs for
    // every frame and stays cheap; the readable lines below cost far more and are
    // built only when somebody will read them.
    switch (cmd) {
    case 0x30:  // ACK
        state.ResponseCode = rc::Ack;
        state.ResponseSeen = 1;
        copy();
        break;
    case 0x62:  // 'b' LCD board
        state.ResponseCode = rc::LcdBoard;
        copy();
        break;
    // Frames of this kind set only the code; Response still holds whatever frame was copied
    // before.
    case 0x44: state.ResponseCode = rc::D; break;
    case 0x64: state.ResponseCode = rc::d; break;
    case 0x69: state.ResponseCode = rc::i; break;
    case 0x31:  // NACK
        state.ResponseCode = rc::Nack;
        copy();
        break;
    case 0x49: state.ResponseCode = rc::UidI; break;
    case 0x4C: state.ResponseCode = rc::L; break;
    case 0x6C: state.ResponseCode = rc::TagReport; break;
    case 0x47:  // 'G'
        state.ResponseCode = rc::G;
        copy();
        break;
    // An unknown CMD leaves the response code as it was, although the explaining part below
    // reports a format error for it.
    default: break;
    }
    if (!explain)
        return {};

    // Work on the frame alone: fixed positions past a short frame read 0, never the
    // leftovers of an earlier frame in the assembler's buffer.
    uint8_t f[DecoderState::BufferSize] = {};
    std::memcpy(f, frameBuffer, size_t(len + 7));
    const uint8_t* data = f + 4;
    QStringList lines;
    switch (cmd) {
    case 0x30:  // ACK
        // An ACK does not say which command it answers, so its sub-command is decoded only if the
        // last command was 'O'. Other ACKs give no lines.
        if (state.LastRwCommand == 'O')
            lines = DecodeControlResponse(f);
        break;
    case 0x62:  // 'b' LCD board
        lines = DecodeLcdBoardResponse(f);
        break;
    case 0x44:
    case 0x64:
    case 0x69:
    case 0x4C:
    case 0x47: break;
    case 0x31:  // NACK; with LEN 1 the detail byte read is the ETX, as on the real link
        lines << NackErrorText(data[0], data[1]);
        break;
    case 0x49: {  // 'I' UID
        QString s = QStringLiteral("UID2: ");
        // Last byte first, like the control reply's UID, but without blanks between the bytes.
        for (int k = 8; k >= 1; --k)
            s += Hex2(data[k]);
        lines << s;
        break;
    }
    case 0x6C: {  // 'l' tag report
        const uint8_t type = data[0];
        if (type > 8) {
            QString s = QStringLiteral("DEBG: ");
            // Only the first five bytes are set apart: 01 to 07 come out as "01 02 03 04 05 0607".
            for (int k = 1; k <= len - 1; ++k) {
                s += Hex2(data[k]);
                if (k <= 5)
                    s += QLatin1Char(' ');
            }
            lines << s;
        } else if (type == 8) {
            lines = TagReportType8(f);
        }
        break;
    }
    default:
        lines << QStringLiteral("レスポンスフォーマットエラー");
        break;
    }
    return lines;
}
