#pragma once
// The board probe: the set-mode command (board command 'E', sub-command 01) with the
// operation-mode word, answered by an ACK. With the word 0 it is how the tool finds
// out that an interface board is at the other end of the link.
//   02 IDNo 45 03 01 lo hi 03 SUM 0D
#include <QByteArray>
#include <cstdint>

class AppLog;
class TTComXDlg;

QByteArray SetModeFrame(uint8_t idNo, uint16_t word);

// Sends the set-mode frame and waits up to timeoutMs for the ACK (response code 2).
// Logs (debug only) the frame in hex while the link traces, and "OK" on success.
bool SetSysDousaParam(TTComXDlg& link, AppLog& log, uint16_t word, int timeoutMs);
