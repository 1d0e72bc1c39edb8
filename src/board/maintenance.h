#pragma once
// Commands that act on the board as a whole: initialising its stored settings,
// restarting it and switching its system mode (interface operation, firmware
// rewrite, OTA update, FTP, test). None of them changes what the window shows; after
// each one the board may no longer match the panels until the tool reads it again.
#include "board/boardcommands.h"
#include "board/boardwrites.h"
#include "board/systemmodes.h"
#include "link/logmemo.h"

#include <QString>
#include <cstdint>

class AppLog;
class BoardLink;

// The always-visible line written after a command that changed the board behind the
// window's back: it says so and names the menu item that reads the board again.
QString BoardChangedNotice();
// The line after a service editor wrote one of the groups the panels show (UART,
// WiFi station, Bluetooth target, TCP/IP, mode word): once the board took
// a frame, the panels still hold what was read before, and a save from them would
// write that back. A frame that left without an answer may have been taken. Empty
// when nothing can have changed (every frame refused, or none sent).
QString EditedGroupNotice(const ExchangeTally& writes);

class BoardMaintenance {
public:
    BoardMaintenance(BoardLink* link, AppLog& log) : m_writes(link, log) {}

    // EEPROM_INIT_CMD: the title "EEPROM_INIT_CMD: " and the hex trace (only with the
    // link's fDispTxInfo), then "OK" or "NG", all with the given force. The "設定" menu
    // passes Debug, the "ESP32" menu Always: same frame, different visibility.
    bool InitEeprom(LogForce force);
    // RESTART_CMD through SendRestart (the board's 2000 ms unless told otherwise); with
    // a result line "OK" / "NG" (always shown) when resultLine is set.
    bool Restart(bool resultLine, int timeoutMs = BoardAckTimeoutMs);
    // SYSTEM_MODE_CMD with the mode byte: hex trace (fDispTxInfo) and "OK" on ACK,
    // both always shown; nothing on failure (the link logs the NACK or the time-out).
    bool SwitchSystemMode(uint8_t mode);
    // The notice line after any of the three above, whatever their answer: a lost
    // answer does not tell whether the board acted (a restarting board often drops it).
    void NoteBoardChanged();

private:
    BoardWrites m_writes;
};
