#pragma once
// The tool as TCP server the board connects to (ServerSocket1). Frames go to the
// most recently accepted connection; any peer going away closes the link, even when
// another is still connected: the board is expected to be the only peer.
#include "link/transport.h"

#include <QList>
#include <QString>

class QTcpServer;
class QTcpSocket;

struct TcpServerSettings {
    int ListenPort = 3335;
};

class TcpServerTransport : public Transport {
    Q_OBJECT
public:
    explicit TcpServerTransport(const TcpServerSettings& settings, QObject* parent = nullptr);
    ~TcpServerTransport() override;

    void Open() override;
    void Close() override;
    qint64 Write(const QByteArray& bytes) override;
    QString Name() const override;

private:
    void NewConnection();
    void PeerDisconnected(QTcpSocket* peer);
    void PeerRead(QTcpSocket* peer);
    // The always-visible lines when the board's TCP link is lost and when it is back.
    void LinkLost(const QString& detail);
    void LinkBack();

    TcpServerSettings m_settings;
    QTcpServer* m_server;
    QList<QTcpSocket*> m_peers;
    bool m_active = false;
    bool m_lost = false;  // lost while active, not back yet
};
