// The TCP transports of the link object: the tool as client of the board
// (ClientSocket1) or as server the board connects to (ServerSocket1). Both carry
// the same frames as the serial port and feed the same receive ring.
#include "frame/bytetext.h"
#include "link/logmemo.h"
#include "link/ttcomxdlg.h"
#include "link/userprompt.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {
constexpr int ClientReadLimit = 1024;
constexpr int ServerReadLimit = 256;

// "192.168.1.20:50123", "[fe80::1]:50123"; an IPv4 peer of a dual-stack server as IPv4.
QString PeerText(const QTcpSocket* peer)
{
    const QHostAddress address = peer->peerAddress();
    bool isIPv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIPv4);
    if (isIPv4)
        return QStringLiteral("%1:%2").arg(QHostAddress(ipv4).toString()).arg(peer->peerPort());
    return QStringLiteral("[%1]:%2").arg(address.toString()).arg(peer->peerPort());
}
}  // namespace

void TTComXDlg::SetupTcp()
{
    ClientSocket1 = new QTcpSocket(this);
    connect(ClientSocket1, &QTcpSocket::connected, this, &TTComXDlg::ClientConnected);
    connect(ClientSocket1, &QTcpSocket::disconnected, this, &TTComXDlg::ClientDisconnected);
    connect(ClientSocket1, &QTcpSocket::errorOccurred, this, &TTComXDlg::ClientError);
    connect(ClientSocket1, &QTcpSocket::readyRead, this, &TTComXDlg::ClientRead);

    ServerSocket1 = new QTcpServer(this);
    connect(ServerSocket1, &QTcpServer::newConnection, this, &TTComXDlg::ServerNewConnection);

    // An unreachable board gives one error per attempt; retrying straight from the
    // error event would spin a whole core, so every new attempt waits a little.
    m_clientRetry = new QTimer(this);
    m_clientRetry->setSingleShot(true);
    m_clientRetry->setInterval(ClientRetryDelayMs);
    connect(m_clientRetry, &QTimer::timeout, this, [this] {
        if (m_tcpActive && !ServerMode && ClientSocket1->state() == QAbstractSocket::UnconnectedState
            && !m_clientAttempt.IsPending())
            StartClientAttempt();
    });
    m_clientAttempt.Connected = [this](qintptr descriptor) { ClientAttemptConnected(descriptor); };
    m_clientAttempt.Failed = [this](const QString&) { ClientError(); };
}

void TTComXDlg::StartClientAttempt()
{
    // One attempt per round: the socket's own connect would try the address twice.
    QHostAddress address;
    if (address.setAddress(RemoteAddress) && m_clientAttempt.Start(address, quint16(RemotePort)))
        return;
    ClientSocket1->connectToHost(RemoteAddress, quint16(RemotePort));  // a host name: looked up by the socket
}

void TTComXDlg::ClientAttemptConnected(qintptr descriptor)
{
    if (!m_tcpActive || !ClientSocket1->setSocketDescriptor(descriptor)) {
        TcpConnectAttempt::CloseDescriptor(descriptor);
        if (m_tcpActive)
            ClientError();
        return;
    }
    ClientConnected();
}

bool TTComXDlg::OpenTcp()
{
    m_tcpActive = true;
    if (!ServerMode) {
        StartClientAttempt();
        return true;
    }
    if (ServerSocket1->isListening())
        return true;
    // TCPServBindAddr limits where we listen; one we cannot use is said, never
    // silently widened to every interface.
    QHostAddress address(QHostAddress::Any);
    if (!ListenAddress.isEmpty() && !address.setAddress(ListenAddress)) {
        ReportListenFailure(QStringLiteral("TCPServBindAddr \"%1\" is not an IP address")
                                .arg(EscapeControlCharacters(ListenAddress)));
        return false;
    }
    if (!ServerSocket1->listen(address, quint16(ListenPort))) {
        ReportListenFailure(ServerSocket1->errorString());
        return false;
    }
    LinkLog(QStringLiteral("ServerSocket1Listen"));
    return true;
}

void TTComXDlg::ReportListenFailure(const QString& why)
{
    const QString where = ListenAddress.isEmpty()
                              ? QStringLiteral("ポート %1").arg(ListenPort)
                              : QStringLiteral("%1:%2").arg(EscapeControlCharacters(ListenAddress)).arg(ListenPort);
    UserPrompt::Current().Message(UserPrompt::Kind::Plain, UserPrompt::Buttons::Ok, QStringLiteral("Quenbo"),
                                  QStringLiteral("TCP %1 で待ち受け出来ません!!\n\n%2").arg(where, why));
}

void TTComXDlg::CloseTcp()
{
    m_tcpActive = false;
    m_tcpLost = false;
    m_clientRetry->stop();
    m_clientAttempt.Cancel();
    if (ServerMode) {
        ServerSocket1->close();
        const QList<QTcpSocket*> peers = m_serverPeers;
        for (QTcpSocket* peer : peers)
            peer->abort();
    } else {
        ClientSocket1->abort();
    }
}

QString TTComXDlg::TcpEndpoint() const
{
    return ServerMode ? QStringLiteral("port %1").arg(ListenPort) : QStringLiteral("%1:%2").arg(RemoteAddress).arg(RemotePort);
}

void TTComXDlg::TcpLinkLost(const QString& detail)
{
    // The socket events above are debug lines only; losing the board is not. Said
    // once per loss, however many reconnection attempts follow.
    if (m_tcpLost)
        return;
    m_tcpLost = true;
    if (m_memo)
        m_memo->AppendLine(QStringLiteral("NG: TCP link to the board lost (%1): %2").arg(TcpEndpoint(), detail));
}

void TTComXDlg::TcpLinkBack()
{
    if (!m_tcpLost)
        return;
    m_tcpLost = false;
    if (m_memo)
        m_memo->AppendLine(QStringLiteral("TCP link to the board is back (%1)").arg(TcpEndpoint()));
}

void TTComXDlg::ClientConnected()
{
    ResetReceiveSide();
    SetLinkOpen(true);
    LinkLog(QStringLiteral("ClientSocket1Connect00"));
    TcpLinkBack();
}

void TTComXDlg::ClientDisconnected()
{
    const bool wasOpen = LinkOpen != 0;
    const QString reason = ClientSocket1->errorString();
    ResetReceiveSide();
    SetLinkOpen(false);
    LinkLog(QStringLiteral("ClientSocket1Disconnect00"));
    // Our own close (OpenLink, the program ending) clears m_tcpActive first.
    if (wasOpen && m_tcpActive)
        TcpLinkLost(reason.isEmpty() ? QStringLiteral("the board closed the connection") : reason);
}

void TTComXDlg::ClientError()
{
    LinkLog(QStringLiteral("ClientSocket1Error"));
    // Never shown to the user: close the failed attempt and try again shortly.
    if (ClientSocket1->state() != QAbstractSocket::UnconnectedState)
        ClientSocket1->abort();
    if (m_tcpActive)
        m_clientRetry->start();
}

void TTComXDlg::StoreFromSocket(QTcpSocket* socket, int limit)
{
    // Read in chunks of at most `limit` bytes until the socket is drained: Qt signals
    // readyRead once per arrival, so leaving bytes behind could strand them.
    QByteArray chunk;
    while (socket->bytesAvailable() > 0) {
        chunk = socket->read(limit);
        if (chunk.isEmpty())
            break;
        StoreReceived(chunk.constData(), int(chunk.size()));
    }
}

void TTComXDlg::ClientRead() { StoreFromSocket(ClientSocket1, ClientReadLimit); }

void TTComXDlg::ServerNewConnection()
{
    while (QTcpSocket* peer = ServerSocket1->nextPendingConnection()) {
        if (!m_serverPeers.isEmpty()) {
            RefusePeer(peer);
            continue;
        }
        m_serverPeers.append(peer);
        connect(peer, &QTcpSocket::disconnected, this, [this, peer] { ServerClientDisconnected(peer); });
        connect(peer, &QTcpSocket::readyRead, this, [this, peer] { ServerClientRead(peer); });
        SetLinkOpen(true);
        LinkLog(QStringLiteral("ServerSocket1ClientConnect"));
        LinkLog(QStringLiteral("ActiveConnections: %1").arg(m_serverPeers.size()));
        TcpLinkBack();
    }
}

void TTComXDlg::RefusePeer(QTcpSocket* peer)
{
    // One peer at a time: a second one would be sent the frames meant for the board
    // (a new WiFi password among them) and its bytes would be taken for the board's
    // answers. It is closed unread; the line is for every user, since nobody but the
    // board should be connecting.
    if (m_memo)
        m_memo->AppendLine(QStringLiteral("NG: TCP connection from %1 refused: %2 is connected (one peer at a time)")
                               .arg(PeerText(peer), PeerText(m_serverPeers.constFirst())));
    peer->abort();
    peer->deleteLater();
}

void TTComXDlg::ServerClientDisconnected(QTcpSocket* peer)
{
    // The peer going away closes the link; the next one to connect is served.
    m_serverPeers.removeAll(peer);
    peer->deleteLater();
    SetLinkOpen(false);
    LinkLog(QStringLiteral("ServerSocket1ClientDisconnect"));
    if (m_serverPeers.isEmpty() && m_tcpActive)
        TcpLinkLost(QStringLiteral("the last peer left"));
}

void TTComXDlg::ServerClientRead(QTcpSocket* peer)
{
    LinkLog(QStringLiteral("ServerSocket1ClientRead"));
    StoreFromSocket(peer, ServerReadLimit);
}
