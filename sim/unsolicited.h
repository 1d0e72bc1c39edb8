#pragma once
// Frames the board and the reader/writer send without being asked: tag reports
// ('l'), UID frames ('I'), LCD-board frames ('b', with its BCD clock), and the short
// report kinds 'D', 'd', 'i', 'L' and 'G'. Builders for tests, and sample frames for
// the periodic reports of the command line.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace sim {

// Tag report of an ISO 18000-3 mode 3 tag (type 8): up to three length-prefixed
// fields. A field is left out (with the ones after it) when it is null.
QByteArray TagReport8(uint8_t adr, const QByteArray& uii, const QByteArray& data = QByteArray(),
                      const QByteArray& tid = QByteArray());
// Tag report of another type: 0-7 plain tag types, above 8 debug output.
QByteArray TagReport(uint8_t adr, uint8_t type, const QByteArray& payload);
// UID frame 'I': the eight UID bytes as read (most significant first) travel last
// byte first after a leading status byte.
QByteArray UidFrame(uint8_t adr, const QByteArray& uid8, uint8_t status = 0x00);
// LCD-board frame 'b' with sub-code and payload.
QByteArray LcdBoardFrame(uint8_t adr, uint8_t subCode, const QByteArray& payload = QByteArray());
// LCD-board clock report (sub-code 03): second, minute, hour, day, month, weekday,
// year as BCD; weekday 1 = Monday .. 7 = Sunday.
QByteArray LcdClockFrame(uint8_t adr, const QDateTime& time);
// Any other frame kind ('D', 'd', 'i', 'L', 'G').
QByteArray ReportFrame(uint8_t adr, uint8_t cmd, const QByteArray& data = QByteArray());

// Kinds for periodic reports, by the names the command line uses:
//   tag8 tag3 tagdebug uid lcdclock lcdsw D d i L G nack
QStringList UnsolicitedKinds();
bool IsUnsolicitedKind(const QString& kind);
// A sample frame of a kind; `sequence` varies the tag and UID contents.
QByteArray SampleUnsolicited(const QString& kind, uint8_t adr, const QDateTime& now, int sequence);

}  // namespace sim
