#pragma once
// The one door the tests have into the link's private state: the serial port
// itself (to close it under the link or read back what the settings applied), the
// raw open state and the ring indices (to start the ring just before its end).
#include "link/serialtransport.h"
#include "link/boardlink.h"

#include <QSerialPort>

class LinkTestAccess {
public:
    // The link's serial port; nullptr when its transport is another.
    static QSerialPort* Port(BoardLink& link)
    {
        auto* serial = qobject_cast<SerialTransport*>(link.m_transport.get());
        return serial ? serial->m_port : nullptr;
    }
    static int LinkOpen(const BoardLink& link) { return link.m_state == LinkState::Open ? 1 : 0; }
    static int& WriteIndex(BoardLink& link) { return link.RxWriteIndex; }
    static int& ReadIndex(BoardLink& link) { return link.RxReadIndex; }
    // The link's own transport (to hang up an in-memory end under it).
    static Transport* TransportOf(BoardLink& link) { return link.m_transport.get(); }
};
