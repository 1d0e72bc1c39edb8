#include "sim/ptychannel.h"

namespace sim {

// Windows has no pseudo-terminals; use the TCP transports or a virtual COM-port pair.
PtyChannel* PtyChannel::create(const QString&, QObject*, QString* error)
{
    if (error)
        *error = QStringLiteral("pseudo-terminals are not available on this platform; use --tcp-listen");
    return nullptr;
}

PtyChannel::~PtyChannel() = default;
QString PtyChannel::name() const { return QString(); }
bool PtyChannel::peerPresent() const { return false; }
void PtyChannel::shutdown() {}
void PtyChannel::writeBytes(const QByteArray&) {}

}  // namespace sim
