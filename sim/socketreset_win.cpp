#include "sim/channel.h"

#include <winsock2.h>

namespace sim {

void SetResetOnClose(qintptr socketDescriptor)
{
    // A zero linger time makes closesocket() send RST and discard unsent data.
    LINGER l{};
    l.l_onoff = 1;
    l.l_linger = 0;
    ::setsockopt(SOCKET(socketDescriptor), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&l), sizeof l);
}

}  // namespace sim
