#include "link/tcpclienttransport.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace {
constexpr int ClientReadLimit = 1024;
}  // namespace

TcpClientTransport::TcpClientTransport(const TcpClientSettings& settings, QObject* parent)
    : Transport(parent), m_settings(settings), m_socket(new QTcpSocket(this))
{
    connect(m_socket, &QTcpSocket::connected, this, &TcpClientTransport::Connected);
    connect(m_socket, &QTcpSocket::disconnected, this, &TcpClientTransport::Disconnected);
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        AttemptFailed(m_socket->errorString(), error == QAbstractSocket::ConnectionRefusedError);
    });
    connect(m_socket, &QTcpSocket::readyRead, this, &TcpClientTransport::Read);

    // An unreachable board gives one error per attempt; retrying straight from the
    // error event would spin a whole core, so every new attempt waits a little.
    m_retry.setSingleShot(true);
    m_retry.setInterval(m_settings.RetryDelayMs);
    connect(&m_retry, &QTimer::timeout, this, [this] {
        if (m_active && m_socket->state() == QAbstractSocket::UnconnectedState && !m_attempt.IsPending())
            StartAttempt();
    });
    m_attempt.Connected = [this](qintptr descriptor) { AttemptConnected(descriptor); };
    m_attempt.Failed = [this](const QString& why) { AttemptFailed(why, m_attempt.Refused()); };
}

TcpClientTransport::~TcpClientTransport()
{
    m_active = false;
    m_retry.stop();
    m_attempt.Cancel();
    const QSignalBlocker quiet(m_socket);
    m_socket->abort();
}

QString TcpClientTransport::Name() const
{
    return QStringLiteral("%1:%2").arg(m_settings.RemoteAddress).arg(m_settings.RemotePort);
}

void TcpClientTransport::Open()
{
    m_active = true;
    SetState(LinkState::Opening);
    StartAttempt();
}

void TcpClientTransport::Close()
{
    m_active = false;
    ForgetLinkLoss();
    m_retry.stop();
    m_attempt.Cancel();
    m_socket->abort();
    SetState(LinkState::Closed);
}

void TcpClientTransport::StartAttempt()
{
    // One attempt per round: the socket's own connect would try the address twice.
    QHostAddress address;
    if (address.setAddress(m_settings.RemoteAddress) && m_attempt.Start(address, quint16(m_settings.RemotePort)))
        return;
    m_socket->connectToHost(m_settings.RemoteAddress, quint16(m_settings.RemotePort));  // a host name: looked up by the socket
}

void TcpClientTransport::AttemptConnected(qintptr descriptor)
{
    if (!m_active || !m_socket->setSocketDescriptor(descriptor)) {
        TcpConnectAttempt::CloseDescriptor(descriptor);
        if (m_active)
            AttemptFailed(m_socket->errorString(), false);
        return;
    }
    Connected();
}

void TcpClientTransport::Connected()
{
    emit streamRestarted();
    SetState(LinkState::Open);
    emit traceLine(QStringLiteral("ClientSocket1Connect00"));
    ReportLinkBack(Name());
}

void TcpClientTransport::Disconnected()
{
    const bool wasOpen = State() == LinkState::Open;
    const QString reason = m_socket->errorString();
    emit streamRestarted();
    // Our own close (Close, the program ending) clears m_active first.
    if (!m_active)
        SetState(LinkState::Closed);
    else if (wasOpen)
        SetState(LinkState::Lost);
    emit traceLine(QStringLiteral("ClientSocket1Disconnect00"));
    if (wasOpen && m_active)
        ReportLinkLost(Name(), reason.isEmpty() ? QStringLiteral("the board closed the connection") : reason);
}

void TcpClientTransport::AttemptFailed(const QString& why, bool refused)
{
    emit traceLine(QStringLiteral("ClientSocket1Error"));
    if (State() != LinkState::Open)
        emit errorOccurred(refused ? LinkError::ConnectRefused : LinkError::ConnectFailed, why);
    // Never shown to the user: close the failed attempt and try again shortly.
    if (m_socket->state() != QAbstractSocket::UnconnectedState)
        m_socket->abort();
    if (m_active)
        m_retry.start();
}

qint64 TcpClientTransport::Write(const QByteArray& bytes)
{
    if (State() != LinkState::Open)
        return 0;
    const qint64 n = m_socket->write(bytes);
    m_socket->flush();  // out now, not at the next event-loop turn
    return n < 0 ? 0 : n;
}

void TcpClientTransport::Read()
{
    // Read in chunks of at most ClientReadLimit bytes until the socket is drained, a
    // slice per event-loop turn (Qt signals readyRead once per arrival: the slices
    // after the first are queued calls, so no byte is stranded).
    ReadSlice(m_socket, ClientReadLimit);
}
