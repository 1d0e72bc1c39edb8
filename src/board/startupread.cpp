#include "board/startupread.h"

#include "board/boardcommands.h"
#include "board/boardqueries.h"
#include "board/boardrecords.h"
#include "board/boardreplies.h"

namespace {
constexpr int Debug = 0;

// The parameter chain: each step reads one group and shows it; the first failure
// ends the chain and leaves that group's and all later groups' controls as they were.
bool RunParameterChain(BoardQueries& q, BoardRecords& rec, StartupView& view)
{
    if (!q.ReadUartParam(rec.Uart))
        return false;
    view.ShowUartParam(rec.Uart);

    QString ssid;
    QString password;
    if (!q.ReadWifiStation(ssid, password))
        return false;
    view.ShowStation(ssid, password);

    if (!q.ReadTcpIpParam(rec.TcpIp))
        return false;
    view.ShowTcpIpParam(rec.TcpIp);

    if (!q.ReadWifiAp(rec.Ap, Debug))
        return false;
    view.ShowWifiAp(rec.Ap);

    if (!q.ReadBtTargetMac(rec.BtMac, Debug))
        return false;
    view.ShowBtTargetMac(rec.BtMac);
    return true;
}
}  // namespace

StartupOutcome RunStartupRead(BoardQueries& q, BoardRecords rec, StartupView& view)
{
    // Identity and addresses: each failure writes its own "NG: " line, the read goes on.
    if (const auto rom = q.ReadRomVersion(BoardAckTimeoutMs))
        view.ShowRomVersion(*rom);
    if (const auto model = q.ReadModelName(BoardAckTimeoutMs))
        view.ShowModelName(*model);
    if (const auto mac = q.ReadStationMac())
        view.ShowStationMac(mac->line, mac->id);
    for (int item : {ESP_MAC_WIFI_SOFTAP, ESP_MAC_BT, ESP_MAC_ETH})
        view.ShowMacKind(item, q.ReadEspInfo(item));

    rec.ModeWord = 0;
    if (!q.ReadModeWord(BoardAckTimeoutMs, rec.ModeWord))
        return StartupOutcome::NoModeWord;

    view.SelectInterface(SelectorIndexFromMode(rec.ModeWord));
    view.RunSelectorChange();
    const bool complete = RunParameterChain(q, rec, view);
    // Once more, now that the TCP/IP flags (access-point page) are known.
    view.RunSelectorChange();
    return complete ? StartupOutcome::Complete : StartupOutcome::ChainStopped;
}
