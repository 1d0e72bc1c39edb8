#include "sim/channel.h"

#include <sys/socket.h>

namespace sim {

void SetResetOnClose(qintptr socketDescriptor)
{
    // A zero linger time makes close() send RST and discard unsent data.
    linger l{};
    l.l_onoff = 1;
    l.l_linger = 0;
    ::setsockopt(int(socketDescriptor), SOL_SOCKET, SO_LINGER, &l, sizeof l);
}

}  // namespace sim
