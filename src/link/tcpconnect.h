#pragma once
// One TCP connection attempt to an address given as digits. QTcpSocket tries every
// address of a host twice before it reports a failure, so each of our retry rounds
// would knock twice on an absent board; this makes the attempt itself and hands the
// connected descriptor to the socket. Platforms without it (and host names, which
// need a look-up) use the socket's own connect.
#include <QHostAddress>
#include <QString>

#include <functional>

class QSocketNotifier;

class TcpConnectAttempt {
public:
    TcpConnectAttempt() = default;
    ~TcpConnectAttempt();
    TcpConnectAttempt(const TcpConnectAttempt&) = delete;
    TcpConnectAttempt& operator=(const TcpConnectAttempt&) = delete;

    // Starts one non-blocking attempt; the result comes from the event loop through
    // Connected (the descriptor now belongs to the receiver) or Failed. False when
    // this platform cannot make the attempt itself (nothing is started then).
    bool Start(const QHostAddress& address, quint16 port);
    // Drops a pending attempt without reporting it.
    void Cancel();
    bool IsPending() const { return m_fd >= 0; }
    // The last attempt that failed was refused (nothing listens at that address and
    // port), as opposed to getting no answer or no route.
    bool Refused() const { return m_refused; }
    // Closes a descriptor handed over by Connected that was not taken after all.
    static void CloseDescriptor(qintptr descriptor);

    std::function<void(qintptr descriptor)> Connected;
    std::function<void(const QString& error)> Failed;

private:
    void Finish();

    int m_fd = -1;
    bool m_refused = false;
    QSocketNotifier* m_notifier = nullptr;
};
