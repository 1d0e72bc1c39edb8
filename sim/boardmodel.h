#pragma once
// The simulated board's behaviour, without any I/O: one request frame in, the reply
// frame out, plus what the board does with time (answer late, go silent after a
// restart). The transports and the fault shaping live elsewhere (SimBoard, faults.h).
//
// The board's own command is CMD 'E' (0x45) with the sub-command in DATA[0]; 'O' and
// 'B' go to the reader/writer behind it. Replies echo the request's leading bytes:
// one byte for single-byte sub-commands, sub-command and item for GET_PARAM and
// ESP_INFO. Writes answer with an ACK of LEN 1 that echoes the sub-command (the
// buzzer, which has no sub-command, with an ACK of LEN 0).
//
// The protocol leaves open how much of the request a write's ACK echoes, and lets a
// board answer an empty text or a missing Bluetooth target with the sub-command
// alone. Boards differ there, so the model speaks every form (ReplyForms): a tool
// has to take them all.
//
// Refusals are NACK frames (CMD '1') with the error code in DATA[0]:
//   0x41 wrong data count, 0x42 bad SUM, 0x43 frame for another board ID,
//   0x44 unknown command, sub-command, item or value.
#include "sim/boardstate.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>

namespace sim {

namespace cmd {
constexpr uint8_t Board = 0x45;     // 'E'
constexpr uint8_t RwControl = 0x4F; // 'O'
constexpr uint8_t RwBuzzer = 0x42;  // 'B'
}  // namespace cmd

namespace sub {
constexpr uint8_t GetMode = 0x00;
constexpr uint8_t SetMode = 0x01;
constexpr uint8_t GetParam = 0x03;
constexpr uint8_t SetParam = 0x04;
constexpr uint8_t MacAddress = 0x05;
constexpr uint8_t EepromInit = 0x06;
constexpr uint8_t EspInfo = 0x07;
constexpr uint8_t ModeInfo = 0x09;
constexpr uint8_t Restart = 0x0A;
constexpr uint8_t SystemMode = 0x0B;
constexpr uint8_t RtcSet = 0x80;
constexpr uint8_t RtcGet = 0x81;
constexpr uint8_t LcdInit = 0x83;
constexpr uint8_t LcdPrint = 0x84;
constexpr uint8_t TouchCalibrate = 0x85;
constexpr uint8_t RomVersion = 0x90;
constexpr uint8_t ModelName = 0x93;
}  // namespace sub

namespace item {
constexpr uint8_t Uart = 0x01;
constexpr uint8_t Ssid = 0x02;
constexpr uint8_t Password = 0x03;
constexpr uint8_t TcpIp = 0x04;
constexpr uint8_t Prog = 0x05;
constexpr uint8_t BtMac = 0x06;
constexpr uint8_t Through = 0x08;
constexpr uint8_t LedSw = 0x55;
constexpr uint8_t ChipId = 0x70;
constexpr uint8_t WifiAp = 0x71;
constexpr uint8_t ApriTitle = 0x72;
constexpr uint8_t IpAddress = 0x73;
constexpr uint8_t SsidList = 0x74;
constexpr uint8_t ApPassword = 0xFE;
}  // namespace item

namespace nack {
constexpr uint8_t DataCount = 0x41;
constexpr uint8_t Sum = 0x42;
constexpr uint8_t BoardId = 0x43;
constexpr uint8_t BadCommand = 0x44;
}  // namespace nack

// Longest texts the board stores (WiFi limits of the ESP32).
constexpr int MaxSsidBytes = 32;
constexpr int MaxPasswordBytes = 64;
// Characters the LCD keeps (LCD_PRINT appends, LCD_INIT clears).
constexpr int LcdCapacity = 80;

// How much of the request the ACK of a write or an action echoes (SET_MODE, the
// SET_PARAM items and the LED, EEPROM_INIT, RESTART, SYSTEM_MODE, the clock set and
// the LCD and touch commands):
//   None        an ACK of LEN 0
//   Sub         the sub-command (LEN 1), as this board's firmware does
//   SubAndItem  sub-command and item (LEN 2) for SET_PARAM; the sub-command alone
//               for the commands that have no item
enum class WriteEcho { None, Sub, SubAndItem };

// "none", "sub", "item"; false for any other text.
bool ParseWriteEcho(const QString& text, WriteEcho& echo);
QString WriteEchoText(WriteEcho echo);

// The forms the board answers in where the protocol allows more than one.
struct ReplyForms {
    WriteEcho Echo = WriteEcho::Sub;
    // An empty SSID or password, and the Bluetooth target when the board has none,
    // are answered with the sub-command alone (DATA 03, LEN 1) instead of the echo of
    // sub-command and item with nothing (SSID, password: LEN 2) or a zero address
    // (Bluetooth target: LEN 9).
    bool ShortEmpty = false;
};

// Which request a frame is: CMD, sub-command (E and O) and item (E 03, 04, 07);
// -1 where the frame has none. Faults are keyed by it.
struct RequestKey {
    int Cmd = -1;
    int Sub = -1;
    int Item = -1;
    static RequestKey Of(const QByteArray& frame);
    QString Text() const;  // "E03.01", "O90", "B"
};

// What the board does about one request.
struct Exchange {
    QByteArray Reply;          // a complete frame; empty: no answer at all
    int ReplyDelayMs = 0;      // the board needs this long before it answers (WiFi scan)
    int SilenceAfterMs = 0;    // then it answers nothing for this long (restart)
    bool StoredChanged = false;  // EEPROM contents changed
    bool Secret = false;       // the request or the reply carries a password
};

class BoardModel {
public:
    using Clock = std::function<QDateTime()>;

    BoardModel();

    BoardState& state() { return m_state; }
    const BoardState& state() const { return m_state; }

    // ADR of the board; frames for another ID get NACK 0x43, or no answer at all
    // when ignoreOtherIds is set (several boards on one line).
    void setBoardId(uint8_t id) { m_boardId = id; }
    uint8_t boardId() const { return m_boardId; }
    void setIgnoreOtherIds(bool on) { m_ignoreOtherIds = on; }

    void setRestartSilenceMs(int ms) { m_restartSilenceMs = ms; }
    int restartSilenceMs() const { return m_restartSilenceMs; }
    void setSsidScanMs(int ms) { m_ssidScanMs = ms; }

    // The reply forms (default: the ACK echoes the sub-command, empty values in the
    // long form).
    void setReplyForms(const ReplyForms& forms) { m_forms = forms; }
    const ReplyForms& replyForms() const { return m_forms; }
    void setWriteEcho(WriteEcho echo) { m_forms.Echo = echo; }
    void setShortEmptyReplies(bool on) { m_forms.ShortEmpty = on; }

    // The wall clock the RTC runs from (replaceable for tests).
    void setClock(Clock clock);
    QDateTime now() const { return m_clock(); }
    // The time the board's RTC shows now, and its weekday register (0 = Sunday).
    QDateTime rtcNow() const;
    int rtcWeekday() const;

    // A frame that passed the SUM, ETX and CR checks.
    Exchange handle(const QByteArray& frame);
    // A frame whose SUM or ETX was wrong.
    Exchange handleBadSum(const QByteArray& frame);

    QByteArray ack(const QByteArray& data) const;
    QByteArray nackFrame(uint8_t code) const;

private:
    Exchange handleBoard(const QByteArray& data);
    Exchange handleGetParam(const QByteArray& data);
    Exchange handleSetParam(const QByteArray& data);
    Exchange handleEspInfo(const QByteArray& data);
    Exchange handleRtcSet(const QByteArray& data);
    Exchange handleRwControl(const QByteArray& data);
    QByteArray modeWordReply() const;
    QByteArray modeInfoReply() const;
    Exchange reply(const QByteArray& data) const { return Exchange{ack(data)}; }
    // The ACK of a write or an action in the configured form; hasItem: the request's
    // second byte is an item (SET_PARAM).
    Exchange written(const QByteArray& request, bool hasItem, bool storedChanged = false) const;
    Exchange refuse(uint8_t code) const { return Exchange{nackFrame(code)}; }

    BoardState m_state;
    Clock m_clock;
    uint8_t m_boardId = 0;
    bool m_ignoreOtherIds = false;
    int m_restartSilenceMs = 1000;
    int m_ssidScanMs = 300;
    ReplyForms m_forms;
};

}  // namespace sim
