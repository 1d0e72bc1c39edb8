/*
 * Makes one non-blocking TCP connect to a literal IP address and reports the outcome through the
 * event loop. Start opens the socket and watches it for writability; Finish then reads the result
 * and calls Connected or Failed, never from inside Start. Cancel drops a pending attempt without
 * calling either, and both Start and the destructor run it first.
 */
#include "link/tcpconnect.h"

#include <QSocketNotifier>
#include <QTimer>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

TcpConnectAttempt::~TcpConnectAttempt()
{
    Cancel();
}

bool TcpConnectAttempt::Start(const QHostAddress& address, quint16 port)
{
    Cancel();
    sockaddr_storage storage{};
    socklen_t length = 0;
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        auto* in = reinterpret_cast<sockaddr_in*>(&storage);
        in->sin_family = AF_INET;
        in->sin_port = htons(port);
        in->sin_addr.s_addr = htonl(address.toIPv4Address());
        length = sizeof(sockaddr_in);
    } else if (address.protocol() == QAbstractSocket::IPv6Protocol && address.scopeId().isEmpty()) {
        auto* in6 = reinterpret_cast<sockaddr_in6*>(&storage);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(port);
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        std::memcpy(&in6->sin6_addr, bytes.c, sizeof bytes.c);
        length = sizeof(sockaddr_in6);
    } else {
        return false;
    }
    const int fd = ::socket(storage.ss_family, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    m_fd = fd;
    m_notifier = new QSocketNotifier(qintptr(fd), QSocketNotifier::Write);
    QObject::connect(m_notifier, &QSocketNotifier::activated, m_notifier, [this] { Finish(); });
    const int r = ::connect(fd, reinterpret_cast<const sockaddr*>(&storage), length);
    // EINPROGRESS is the normal answer here; after EINTR the connect carries on in the background,
    // so both wait for the notifier.
    if (r != 0 && errno != EINPROGRESS && errno != EINTR) {
        // Failed at once (no route, ...): reported from the event loop all the same.
        m_notifier->setEnabled(false);
        QTimer::singleShot(0, m_notifier, [this] { Finish(); });
    }
    return true;
}

void TcpConnectAttempt::Finish()
{
    if (m_fd < 0)
        return;
    int error = 0;
    socklen_t size = sizeof error;
    // Writable means only that the connect has ended; SO_ERROR says how, with 0 for success.
    if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
        error = errno;
    // The members are cleared before a callback runs, so it may call Start again without the
    // Cancel in there closing this descriptor.
    const int fd = m_fd;
    m_fd = -1;
    // Off before the descriptor closes: a live notifier on a closed descriptor makes
    // the event loop complain on every pass.
    m_notifier->setEnabled(false);
    // Finish may be running inside this notifier's own signal, so it cannot be deleted on the
    // spot.
    m_notifier->deleteLater();
    m_notifier = nullptr;
    if (error == 0) {
        // The callback takes over the descriptor; with none set it is closed here.
        if (Connected)
            Connected(qintptr(fd));
        else
            ::close(fd);
        return;
    }
    ::close(fd);
    m_refused = error == ECONNREFUSED;
    if (Failed)
        Failed(QString::fromLocal8Bit(std::strerror(error)));
}

void TcpConnectAttempt::Cancel()
{
    if (m_notifier) {
        m_notifier->setEnabled(false);
        m_notifier->deleteLater();
        m_notifier = nullptr;
    }
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

void TcpConnectAttempt::CloseDescriptor(qintptr descriptor)
{
    ::close(int(descriptor));
}
