#pragma once
// The tool as TCP server the board connects to (ServerSocket1). One peer at a time:
// while the board is connected, any other connection is closed unread; once it has
// gone, the next peer is served.
//
// Serving one peer must not let just any peer keep the board out. A peer has to show
// that it is a board: until it has sent one good frame (a whole frame with a correct
// sum) it is on trial, and a peer on trial that lets the answer time pass after a
// request reached it without sending a good frame is closed, so the board's next
// connection is served. The clock starts with the first request, not with the
// connection: a board says nothing until it is asked, and a quiet board that answers
// what it is asked is never closed. A board answers every request, a NACK at worst,
// and every wait of the tool for an answer lasts at least the answer time.
#include "frame/frameassembler.h"
#include "link/transport.h"

#include <QList>
#include <QString>
#include <QTimer>

class QTcpServer;
class QTcpSocket;

struct TcpServerSettings {
    int ListenPort = 3335;
    QString ListenAddress;  // the local address to listen on ("TCPServBindAddr"); empty: every interface
    // How long a peer on trial has, from the first request written to it, to send a
    // good frame (LinkTimes' answer time).
    int TrialMs = 2000;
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
    // Takes in what the served peer still had to say and its leaving, when it left
    // just before the next peer knocked.
    void SettleLeavingPeer(QTcpSocket* peer);
    void RefusePeer(QTcpSocket* peer);
    void PeerDisconnected(QTcpSocket* peer);
    void PeerRead(QTcpSocket* peer);
    // The peer on trial sent these bytes: a good frame among them ends its trial.
    void JudgeTrial(const QByteArray& bytes);
    void TrialOver();

    TcpServerSettings m_settings;
    QTcpServer* m_server;
    QList<QTcpSocket*> m_peers;  // the one peer (a second is refused)
    bool m_active = false;
    // The served peer's trial: on until its first good frame, timed from the first
    // request written to it.
    bool m_onTrial = false;
    FrameAssembler m_trialFrames;
    QTimer m_trialTimer;
    QString m_leaveReason;  // why we closed the peer, for the line of the loss
};
