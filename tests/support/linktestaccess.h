#pragma once
// The one door the tests have into the link's private state: the serial port
// itself (to close it under the link or read back what the settings applied), the
// raw open flag and the ring indices (to start the ring just before its end).
#include "link/ttcomxdlg.h"

#include <QSerialPort>

class LinkTestAccess {
public:
    static QSerialPort* Port(TTComXDlg& link) { return link.CommX1; }
    static int LinkOpen(const TTComXDlg& link) { return link.LinkOpen; }
    static int& WriteIndex(TTComXDlg& link) { return link.RxWriteIndex; }
    static int& ReadIndex(TTComXDlg& link) { return link.RxReadIndex; }
};
