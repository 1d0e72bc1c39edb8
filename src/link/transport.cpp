#include "link/transport.h"

void Transport::SetState(LinkState state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}
