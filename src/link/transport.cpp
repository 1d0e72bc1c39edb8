#include "link/transport.h"

void Transport::SetState(LinkState state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

void Transport::ReportLinkLost(const QString& where, const QString& detail)
{
    if (m_lost)
        return;
    m_lost = true;
    emit noticeLine(QStringLiteral("NG: TCP link to the board lost (%1): %2").arg(where, detail));
    emit errorOccurred(LinkError::Disconnected, detail);
}

void Transport::ReportLinkBack(const QString& where)
{
    if (!m_lost)
        return;
    m_lost = false;
    emit noticeLine(QStringLiteral("TCP link to the board is back (%1)").arg(where));
}
