#include "link/tcpservertransport.h"

#include "frame/bytetext.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>

namespace {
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

TcpServerTransport::TcpServerTransport(const TcpServerSettings& settings, QObject* parent)
    : Transport(parent), m_settings(settings), m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &TcpServerTransport::NewConnection);
    m_trialTimer.setSingleShot(true);
    m_trialTimer.setTimerType(Qt::PreciseTimer);
    m_trialTimer.setInterval(std::max(1, m_settings.TrialMs));
    connect(&m_trialTimer, &QTimer::timeout, this, &TcpServerTransport::TrialOver);
    // Every slice a peer on trial hands on is judged before the link sees it (this
    // connection is made before any listener's).
    connect(this, &Transport::received, this, [this](const QByteArray& bytes) {
        if (m_onTrial)
            JudgeTrial(bytes);
    });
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
    if (m_settings.ListenAddress.isEmpty())
        return QStringLiteral("ポート %1").arg(m_settings.ListenPort);
    return QStringLiteral("%1:%2").arg(EscapeControlCharacters(m_settings.ListenAddress)).arg(m_settings.ListenPort);
}

QString TcpServerTransport::Endpoint() const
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
    // TCPServBindAddr limits where we listen; one we cannot use is said, never
    // silently widened to every interface.
    QHostAddress address(QHostAddress::Any);
    if (!m_settings.ListenAddress.isEmpty() && !address.setAddress(m_settings.ListenAddress)) {
        ListenFailed(QStringLiteral("TCPServBindAddr \"%1\" is not an IP address")
                         .arg(EscapeControlCharacters(m_settings.ListenAddress)));
        return;
    }
    if (!m_server->listen(address, quint16(m_settings.ListenPort))) {
        ListenFailed(m_server->errorString());
        return;
    }
    SetState(LinkState::Opening);
    emit traceLine(QStringLiteral("ServerSocket1Listen"));
}

void TcpServerTransport::ListenFailed(const QString& why)
{
    // Nobody can connect: said now instead of waiting for a board that cannot come.
    SetState(LinkState::Closed);
    emit errorOccurred(LinkError::ListenFailed, why);
}

void TcpServerTransport::Close()
{
    m_active = false;
    ForgetLinkLoss();
    m_trialTimer.stop();
    m_server->close();
    const QList<QTcpSocket*> peers = m_peers;
    for (QTcpSocket* peer : peers)
        peer->abort();
    SetState(LinkState::Closed);
}

void TcpServerTransport::NewConnection()
{
    while (QTcpSocket* peer = m_server->nextPendingConnection()) {
        if (!m_peers.isEmpty())
            SettleLeavingPeer(m_peers.constFirst());
        if (!m_peers.isEmpty()) {
            RefusePeer(peer);
            continue;
        }
        m_peers.append(peer);
        connect(peer, &QTcpSocket::disconnected, this, [this, peer] { PeerDisconnected(peer); });
        connect(peer, &QTcpSocket::readyRead, this, [this, peer] { PeerRead(peer); });
        // A new stream: nothing the last peer left half sent may be taken for the
        // start of this one's answers.
        emit streamRestarted();
        m_onTrial = true;
        m_trialFrames.Reset();
        m_trialTimer.stop();
        m_leaveReason.clear();
        SetState(LinkState::Open);
        emit traceLine(QStringLiteral("ServerSocket1ClientConnect"));
        emit traceLine(QStringLiteral("ActiveConnections: %1").arg(m_peers.size()));
        ReportLinkBack(Endpoint());
    }
}

void TcpServerTransport::SettleLeavingPeer(QTcpSocket* peer)
{
    // A board that drops its connection and connects again at once: its leaving and
    // the new connection arrive together, and the event loop may hand us the new one
    // first. Reading the old socket now takes in its last bytes and, behind them, its
    // end (the disconnected signal runs PeerDisconnected here). A peer still there has
    // nothing to read and stays. A few rounds: each read takes what had arrived.
    for (int round = 0; round < 8 && peer->state() == QAbstractSocket::ConnectedState; ++round) {
        if (!peer->waitForReadyRead(0))
            break;
    }
}

void TcpServerTransport::RefusePeer(QTcpSocket* peer)
{
    // One peer at a time: a second one would be sent the frames meant for the board
    // (a new WiFi password among them) and its bytes would be taken for the board's
    // answers. It is closed unread; the line is for every user, since nobody but the
    // board should be connecting.
    emit noticeLine(QStringLiteral("NG: TCP connection from %1 refused: %2 is connected (one peer at a time)")
                        .arg(PeerText(peer), PeerText(m_peers.constFirst())));
    peer->abort();
    peer->deleteLater();
}

void TcpServerTransport::PeerDisconnected(QTcpSocket* peer)
{
    // The peer going away closes the link; the next one to connect is served.
    if (!m_peers.removeAll(peer))
        return;
    peer->deleteLater();
    m_trialTimer.stop();
    SetState(m_active ? LinkState::Lost : LinkState::Closed);
    emit traceLine(QStringLiteral("ServerSocket1ClientDisconnect"));
    if (m_peers.isEmpty() && m_active)
        ReportLinkLost(Endpoint(), m_leaveReason.isEmpty() ? QStringLiteral("the last peer left") : m_leaveReason);
    m_leaveReason.clear();
}

void TcpServerTransport::JudgeTrial(const QByteArray& bytes)
{
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
    int left = int(bytes.size());
    while (m_onTrial && left > 0) {
        int used = 0;
        if (m_trialFrames.Feed(data, left, used) == FrameAssembler::Event::GoodFrame) {
            m_onTrial = false;  // a board: served for as long as it stays
            m_trialTimer.stop();
        }
        data += used;
        left -= used;
    }
}

void TcpServerTransport::TrialOver()
{
    if (!m_onTrial || m_peers.isEmpty())
        return;
    m_leaveReason = QStringLiteral("the peer sent no good frame within %1 ms of a request").arg(m_settings.TrialMs);
    m_peers.constFirst()->abort();  // PeerDisconnected follows and says why
}

void TcpServerTransport::PeerRead(QTcpSocket* peer)
{
    emit traceLine(QStringLiteral("ServerSocket1ClientRead"));
    // Read in chunks of at most ServerReadLimit bytes until the socket is drained, a
    // slice per event-loop turn (Qt signals readyRead once per arrival: the slices
    // after the first are queued calls, so no byte is stranded).
    ReadSlice(peer, ServerReadLimit);
}

qint64 TcpServerTransport::Write(const QByteArray& bytes)
{
    if (State() != LinkState::Open || m_peers.isEmpty())
        return 0;
    QTcpSocket* target = m_peers.last();  // the most recently accepted connection
    const qint64 n = target->write(bytes);
    target->flush();  // out now, not at the next event-loop turn
    if (m_onTrial && n > 0 && !m_trialTimer.isActive())
        m_trialTimer.start();  // the first request it is asked: its trial runs
    return n < 0 ? 0 : n;
}
