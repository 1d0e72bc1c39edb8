#pragma once
// The tool as TCP server the board connects to (ServerSocket1). One peer at a time:
// while the board is connected, any other connection is closed unread; once it has
// gone, the next peer is served.
#include "link/transport.h"

#include <QList>
#include <QString>

class QTcpServer;
class QTcpSocket;

struct TcpServerSettings {
    int ListenPort = 3335;
    QString ListenAddress;  // the local address to listen on ("TCPServBindAddr"); empty: every interface
};

class TcpServerTransport : public Transport {
    Q_OBJECT
public:
    explicit TcpServerTransport(const TcpServerSettings& settings, QObject* parent = nullptr);
    ~TcpServerTransport() override;

    void Open() override;
    void Close() override;
    qint64 Write(const QByteArray& bytes) override;
    // Where it listens, as the boxes say it: "ポート 3335", or "192.168.10.1:3335"
    // when bound to one address.
    QString Name() const override;

private:
    // "port 3335", for the log lines.
    QString Endpoint() const;
    void ListenFailed(const QString& why);
    void NewConnection();
    void RefusePeer(QTcpSocket* peer);
    void PeerDisconnected(QTcpSocket* peer);
    void PeerRead(QTcpSocket* peer);
    // The always-visible lines when the board's TCP link is lost and when it is back.

    TcpServerSettings m_settings;
    QTcpServer* m_server;
    QList<QTcpSocket*> m_peers;  // the one peer (a second is refused)
    bool m_active = false;
};
