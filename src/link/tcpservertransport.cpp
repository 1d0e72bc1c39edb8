#include "link/tcpservertransport.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace {
constexpr int ServerReadLimit = 256;
}  // namespace

TcpServerTransport::TcpServerTransport(const TcpServerSettings& settings, QObject* parent)
    : Transport(parent), m_settings(settings), m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &TcpServerTransport::NewConnection);
}

TcpServerTransport::~TcpServerTransport()
{
    m_active = false;
    for (QTcpSocket* peer : std::as_const(m_peers)) {
        const QSignalBlocker quiet(peer);
        peer->abort();
    }
}

QString TcpServerTransport::Name() const
{
    return QStringLiteral("port %1").arg(m_settings.ListenPort);
}

void TcpServerTransport::Open()
{
    m_active = true;
    if (m_server->isListening()) {
        SetState(LinkState::Opening);
        return;
    }
    if (!m_server->listen(QHostAddress::Any, quint16(m_settings.ListenPort))) {
        // Nobody can connect: say so now instead of waiting for a board that cannot come.
        SetState(LinkState::Closed);
        emit errorOccurred(LinkError::ListenFailed, m_server->errorString());
        return;
    }
    SetState(LinkState::Opening);
    emit traceLine(QStringLiteral("ServerSocket1Listen"));
}

void TcpServerTransport::Close()
{
    m_active = false;
    m_lost = false;
    m_server->close();
    const QList<QTcpSocket*> peers = m_peers;
    for (QTcpSocket* peer : peers)
        peer->abort();
    SetState(LinkState::Closed);
}

void TcpServerTransport::LinkLost(const QString& detail)
{
    // The socket events are debug lines only; losing the board is not. Said once per
    // loss, however many peers come and go.
    if (m_lost)
        return;
    m_lost = true;
    emit noticeLine(QStringLiteral("NG: TCP link to the board lost (%1): %2").arg(Name(), detail));
    emit errorOccurred(LinkError::Disconnected, detail);
}

void TcpServerTransport::LinkBack()
{
    if (!m_lost)
        return;
    m_lost = false;
    emit noticeLine(QStringLiteral("TCP link to the board is back (%1)").arg(Name()));
}

void TcpServerTransport::NewConnection()
{
    while (QTcpSocket* peer = m_server->nextPendingConnection()) {
        m_peers.append(peer);
        connect(peer, &QTcpSocket::disconnected, this, [this, peer] { PeerDisconnected(peer); });
        connect(peer, &QTcpSocket::readyRead, this, [this, peer] { PeerRead(peer); });
        SetState(LinkState::Open);
        emit traceLine(QStringLiteral("ServerSocket1ClientConnect"));
        emit traceLine(QStringLiteral("ActiveConnections: %1").arg(m_peers.size()));
        LinkBack();
    }
}

void TcpServerTransport::PeerDisconnected(QTcpSocket* peer)
{
    // Any peer going away closes the link, even when another is still connected:
    // the board is expected to be the only peer.
    m_peers.removeAll(peer);
    peer->deleteLater();
    SetState(m_active ? LinkState::Lost : LinkState::Closed);
    emit traceLine(QStringLiteral("ServerSocket1ClientDisconnect"));
    if (m_peers.isEmpty() && m_active)
        LinkLost(QStringLiteral("the last peer left"));
}

void TcpServerTransport::PeerRead(QTcpSocket* peer)
{
    emit traceLine(QStringLiteral("ServerSocket1ClientRead"));
    // Read in chunks of at most ServerReadLimit bytes until the socket is drained: Qt
    // signals readyRead once per arrival, so leaving bytes behind could strand them.
    while (peer->bytesAvailable() > 0) {
        const QByteArray chunk = peer->read(ServerReadLimit);
        if (chunk.isEmpty())
            break;
        emit received(chunk);
    }
}

qint64 TcpServerTransport::Write(const QByteArray& bytes)
{
    if (State() != LinkState::Open || m_peers.isEmpty())
        return 0;
    QTcpSocket* target = m_peers.last();  // the most recently accepted connection
    const qint64 n = target->write(bytes);
    target->flush();  // out now, not at the next event-loop turn
    return n < 0 ? 0 : n;
}
