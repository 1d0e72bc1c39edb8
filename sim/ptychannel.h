#pragma once
// The board behind a pseudo-terminal: the simulator keeps the master side, the tool
// opens the slave side as its serial port (optionally through a symlink with a stable
// name such as ./tty-kb05).
//
// Pseudo-terminal facts this relies on:
//  - line settings (speed, parity) and DTR/RTS do not exist; the tool's choices are
//    accepted and ignored, so the board answers at any speed;
//  - while nobody has the slave open the master reports hang-up and reading it gives
//    EIO at once: instead of spinning on that, the channel stops listening and looks
//    again every PeerPollMs until the tool reopens the port;
//  - bytes written while the slave is closed would wait in the terminal and reach the
//    tool's next open as stale data, so nothing is written then.
#include "sim/channel.h"

#include <QString>

class QSocketNotifier;

namespace sim {

class PtyChannel : public Channel {
    Q_OBJECT
public:
    static constexpr int PeerPollMs = 100;

    // Creates the pseudo-terminal (and the symlink when linkPath is not empty; a stale
    // symlink there is replaced, any other file is left alone and is an error).
    // nullptr with a reason on failure.
    static PtyChannel* create(const QString& linkPath, QObject* parent, QString* error);
    ~PtyChannel() override;

    QString name() const override;
    bool peerPresent() const override;
    void shutdown() override;
    QString slavePath() const { return m_slavePath; }
    QString linkPath() const { return m_linkPath; }

protected:
    void writeBytes(const QByteArray& bytes) override;

private:
    PtyChannel(int masterFd, const QString& slavePath, QObject* parent);
    void readMaster();
    void checkForPeer();
    void peerLeft();

    int m_master = -1;
    QString m_slavePath;
    QString m_linkPath;
    QSocketNotifier* m_notifier = nullptr;
    QTimer m_peerPoll;
};

}  // namespace sim
