#pragma once
// The tool as TCP client of the board (ClientSocket1). An unreachable board gives
// one failed attempt after another: each is logged and followed by a new attempt
// after a short pause, until the transport is closed. Never shown as an error box.
#include "link/tcpconnect.h"
#include "link/transport.h"

#include <QString>
#include <QTimer>

class QTcpSocket;

struct TcpClientSettings {
    QString RemoteAddress = QStringLiteral("192.168.1.100");
    int RemotePort = 10777;
    // Between a failed attempt and the next one. Reconnecting straight from the error
    // event would spin a whole core against an absent board.
    int RetryDelayMs = 250;
};

class TcpClientTransport : public Transport {
    Q_OBJECT
public:
    explicit TcpClientTransport(const TcpClientSettings& settings, QObject* parent = nullptr);
    ~TcpClientTransport() override;

    void Open() override;
    void Close() override;
    qint64 Write(const QByteArray& bytes) override;
    QString Name() const override;

private:
    void StartAttempt();
    void AttemptConnected(qintptr descriptor);
    void Connected();
    void Disconnected();
    // refused: nothing listens there (the board is not up, or not at this address).
    void AttemptFailed(const QString& why, bool refused);
    void Read();
    // The always-visible lines when the board's TCP link is lost and when it is back.

    TcpClientSettings m_settings;
    QTcpSocket* m_socket;
    QTimer m_retry;
    TcpConnectAttempt m_attempt;
    bool m_active = false;
};
