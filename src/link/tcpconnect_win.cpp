#include "link/tcpconnect.h"

// Here the socket's own connect is used (it tries each address twice).
TcpConnectAttempt::~TcpConnectAttempt() = default;

bool TcpConnectAttempt::Start(const QHostAddress&, quint16)
{
    return false;
}

void TcpConnectAttempt::Finish() {}

void TcpConnectAttempt::Cancel() {}

void TcpConnectAttempt::CloseDescriptor(qintptr) {}
