#pragma once
// The editing items of the service menu's "ESP32" menu: each reads one group of the
// board's parameters, lets the engineer change it in a dialog and writes it back,
// independently of the main window's panels and copies. Here are the reads with
// their reply checks and log lines, and the plain functions that turn the dialogs'
// choices into the records to write; the writes themselves are BoardWrites'. Every
// line is written with the caller's force (the service menu always shows its lines).
#include "board/boardexchange.h"
#include "board/boardwrites.h"
#include "board/records.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

class AppLog;
class BoardLink;

// The mode word as the mode editor reads it.
struct ModeWordRead {
    ModeWordBits Word = 0;
    QStringList StatusLines;  // the state of the network link (WiFi or LAN), or none
};

// The station texts as read: the code-page bytes as the board keeps them.
struct StationRead {
    QByteArray Ssid;
    QByteArray Password;
};

class ServiceEditors {
public:
    ServiceEditors(BoardLink* link, AppLog& log, LogForce force = LogForce::Always)
        : m_writes(link, log), m_force(force)
    {
    }

    BoardWrites& Writes() { return m_writes; }

    // PARAM_UART; a reply other than LEN 4 counts as a failure ("NG").
    std::optional<UartParam> ReadUart();
    // The SSID (its own log line), then the password (never logged, RX trace
    // redacted). A refused SSID read leaves the SSID empty; a refused password read
    // gives nothing, without a line. Neither read writes "NG".
    std::optional<StationRead> ReadStation();
    // PARAM_TCPIP; a reply other than LEN 27 counts as a failure ("NG").
    std::optional<TcpIpParam> ReadTcpIp();
    // GET_MODE_CMD with WaitAck. A failed read, or a reply too short to hold the word
    // (under three data bytes), gives nothing and writes no line of its own. On a
    // WiFi or LAN board the long reply's five status lines are written.
    std::optional<ModeWordRead> ReadModeWord();
    // PARAM_PROG; a reply other than LEN 4 counts as a failure ("NG").
    std::optional<uint16_t> ReadProgParam();
    // The command-through switch: reads PARAM_THROUGH (LEN 3, else "NG" and nothing
    // is written), shows it ("OK: data -> 1"), then writes 1 (on) or 0 (off).
    bool SwitchThroughMode(bool on);

private:
    bool GetParam(uint8_t item, BoardRequest::Secret secret = BoardRequest::Secret::None);
    void Line(const QString& text);

    BoardWrites m_writes;
    LogForce m_force;
};

// The UART bytes with the dialog's choices: speed and first speed in bits 0-3,
// parity in bits 4-5; bits 6-7 of byte 0 and 4-7 of byte 1 stay as read, and a
// group without a choice (-1) keeps its field.
UartParam UartFromDialog(UartParam read, int speed, int parity, int firstSpeed);

// The five lines about the network link of a long mode-word reply (LEN 11) of a
// WiFi (3) or LAN (4) board: connected or not, server or client, automatic or
// manual connection, the port and the address with ':' between the octets. Any
// other interface, or another length, gives none.
QStringList ModeWordStatusLines(const uint8_t* r);

// The items of the mode editor's CBMode, index = InterfaceMode: "UART",
// "BlueTooth SPP Mode", "BLE", "WiFi", "LAN".
QStringList ModeEditorItems();

// Bits 3-15 of the mode word, one radio group ("0" / "1") each, RGBit03 first.
inline constexpr int ModeWordBitGroups = 13;
// The edited word: bits 0-2 the index chosen in CBMode (0-4), bits 3-15 from the
// groups. A combo box without a choice (a word read with InterfaceMode 5-7) and a
// group without a choice keep those bits as read.
ModeWordBits ModeWordFromEditor(ModeWordBits read, int modeIndex,
                                   const std::array<int, ModeWordBitGroups>& bits);
