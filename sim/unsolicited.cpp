/*
 * Turns plain values into complete wire frames that a test or a periodic report can send as if the
 * board had spoken first. The builders lay out the data bytes and pass them to the local Frame(),
 * which cuts them to size and frames them. SampleUnsolicited picks a builder by kind name and
 * gives it sample contents. Nothing is kept between calls, so a caller that wants changing tags
 * passes a new sequence number.
 */
#include "sim/unsolicited.h"

#include "frame/frame.h"

namespace sim {

namespace {

// The cut to frame::MaxData comes before BuildFrame because its result is dereferenced directly.
// The limit includes the leading type, status or sub-code byte: a payload of MaxData bytes behind
// a type byte loses its last one.
QByteArray Frame(uint8_t adr, uint8_t cmd, const QByteArray& data)
{
    return *BuildFrame(adr, cmd, data.left(frame::MaxData));
}

// Tens go in the high nibble, units in the low: 59 gives 5 << 4 | 9 = 0x59. Meant for 0 to 99;
// hundreds are dropped.
char Bcd(int value) { return char(((value / 10) % 10) << 4 | (value % 10)); }

void AppendField(QByteArray& out, const QByteArray& field)
{
    out.append(char(field.size()));
    out.append(field);
}

}  // namespace

QByteArray TagReport8(uint8_t adr, const QByteArray& uii, const QByteArray& data, const QByteArray& tid)
{
    QByteArray out(1, char(0x08));
    AppendField(out, uii);
    // Null and empty differ here: an empty but non-null field still goes out as a length byte 0.
    // Fields are told apart by position alone, so a TID cannot follow absent data and is dropped
    // with it.
    if (!data.isNull()) {
        AppendField(out, data);
        if (!tid.isNull())
            AppendField(out, tid);
    }
    return Frame(adr, 'l', out);
}

QByteArray TagReport(uint8_t adr, uint8_t type, const QByteArray& payload)
{
    return Frame(adr, 'l', QByteArray(1, char(type)) + payload);
}

QByteArray UidFrame(uint8_t adr, const QByteArray& uid8, uint8_t status)
{
    QByteArray out(1, char(status));
    // The UID E0 04 01 50 12 34 56 07 with status 0 becomes 00 07 56 34 12 50 01 04 E0.
    for (qsizetype i = uid8.size() - 1; i >= 0; --i)
        out.append(uid8[i]);
    return Frame(adr, 'I', out);
}

QByteArray LcdBoardFrame(uint8_t adr, uint8_t subCode, const QByteArray& payload)
{
    return Frame(adr, 'b', QByteArray(1, char(subCode)) + payload);
}

QByteArray LcdClockFrame(uint8_t adr, const QDateTime& time)
{
    QByteArray clock;
    clock.append(Bcd(time.time().second()));
    clock.append(Bcd(time.time().minute()));
    clock.append(Bcd(time.time().hour()));
    clock.append(Bcd(time.date().day()));
    clock.append(Bcd(time.date().month()));
    clock.append(char(time.date().dayOfWeek()));
    clock.append(Bcd(time.date().year() % 100));
    return LcdBoardFrame(adr, 0x03, clock);
}

QByteArray ReportFrame(uint8_t adr, uint8_t cmd, const QByteArray& data) { return Frame(adr, cmd, data); }

// Keep in step with the branches of SampleUnsolicited: a name listed here without a branch there
// passes IsUnsolicitedKind but yields an empty sample.
QStringList UnsolicitedKinds()
{
    return {QStringLiteral("tag8"), QStringLiteral("tag3"), QStringLiteral("tagdebug"), QStringLiteral("uid"),
            QStringLiteral("lcdclock"), QStringLiteral("lcdsw"), QStringLiteral("D"), QStringLiteral("d"),
            QStringLiteral("i"), QStringLiteral("L"), QStringLiteral("G"), QStringLiteral("nack")};
}

bool IsUnsolicitedKind(const QString& kind) { return UnsolicitedKinds().contains(kind); }

QByteArray SampleUnsolicited(const QString& kind, uint8_t adr, const QDateTime& now, int sequence)
{
    // The low byte alone varies the contents, so sample 256 equals sample 0.
    const char seq = char(sequence & 0xFF);
    if (kind == QStringLiteral("tag8"))
        return TagReport8(adr, QByteArray::fromHex("e2801160") + QByteArray(1, seq), QByteArray::fromHex("aa55"),
                          QByteArray::fromHex("e2003412"));
    if (kind == QStringLiteral("tag3"))
        return TagReport(adr, 3, QByteArray::fromHex("e0040150") + QByteArray(1, seq));
    if (kind == QStringLiteral("tagdebug"))
        return TagReport(adr, 9, QByteArray::fromHex("0102030405060708"));
    if (kind == QStringLiteral("uid"))
        return UidFrame(adr, QByteArray::fromHex("e0040150123456") + QByteArray(1, seq));
    if (kind == QStringLiteral("lcdclock"))
        return LcdClockFrame(adr, now);
    if (kind == QStringLiteral("lcdsw"))
        return LcdBoardFrame(adr, 0x01, QByteArray(1, char(sequence & 1)));
    if (kind == QStringLiteral("nack"))  // a refusal out of turn (code 0x44), as after a garbled request
        return ReportFrame(adr, frame::NACK, QByteArray(1, char(0x44)));
    // The length test is needed because contains() looks for a substring: "Dd" or an empty kind
    // would match too. Case matters, as 'D' and 'd' are different commands.
    if (kind.size() == 1 && QStringLiteral("DdiLG").contains(kind))
        return ReportFrame(adr, uint8_t(kind[0].unicode()), QByteArray(1, seq));
    return QByteArray();
}

}  // namespace sim
