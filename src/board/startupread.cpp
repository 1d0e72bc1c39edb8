#include "board/startupread.h"

#include "board/ansitext.h"
#include "board/boardcommands.h"
#include "board/boardqueries.h"
#include "board/boardrecords.h"
#include "board/boardreplies.h"
#include "board/resultlines.h"

namespace {

// The station texts decoded for the fields. Bytes the code page cannot show are
// marked, and one line per field says so: the field keeps them unless it is changed.
void ShowStation(BoardQueries& q, const QByteArray& ssid, const QByteArray& password, StartupView& view)
{
    const AnsiShownText shownSsid = ShowAnsiBytes(ssid);
    const AnsiShownText shownPassword = ShowAnsiBytes(password);
    view.ShowStation(shownSsid.Text, shownPassword.Text);
    const QString keep = QStringLiteral("欄を変更しなければ、ボードの値をそのまま書き戻します。");
    AppLog& log = q.Exchange().Log();
    if (shownSsid.Undecodable)
        log.WriteLogAlways(QStringLiteral("SSIDに画面で表示できないバイトがあります（\uFFFDの所）。") + keep);
    if (shownPassword.Undecodable)
        log.WriteLogAlways(QStringLiteral("パスワードに画面で表示できないバイトがあります。") + keep);
}

// The parameter chain: each step reads one group and shows it; the first failure
// ends the chain and leaves that group's and all later groups' controls as they were.
// A group counts as read only when its answer carried the whole group: a TCP/IP
// reply of another length still lets the chain go on, but its record is not taken.
bool RunParameterChain(BoardQueries& q, BoardConfig& rec, StartupView& view)
{
    if (view.Cancelled() || !q.ReadUartParam(rec.Uart))
        return false;
    rec.Read |= ConfigGroup::Uart;
    view.ShowUartParam(rec.Uart);

    QByteArray ssid;
    QByteArray password;
    if (view.Cancelled() || !q.ReadWifiStation(ssid, password))
        return false;
    rec.StationSsid = ssid;
    rec.StationPassword = password;
    rec.Read |= ConfigGroup::Station;
    ShowStation(q, ssid, password, view);

    bool whole = false;
    if (view.Cancelled() || !q.ReadTcpIpParam(rec.TcpIp, &whole))
        return false;
    if (whole)
        rec.Read |= ConfigGroup::TcpIp;
    view.ShowTcpIpParam(rec.TcpIp);

    if (view.Cancelled() || !q.ReadWifiAp(rec.Ap, LogForce::Debug))
        return false;
    rec.Read |= ConfigGroup::AccessPoint;
    view.ShowWifiAp(rec.Ap);

    // The copy takes the address only from a reply that carries all six bytes; a
    // shorter one leaves the group unread rather than mixing in an earlier read's address.
    BtTargetMac mac{};
    if (view.Cancelled() || !q.ReadBtTargetMac(mac, LogForce::Debug, &whole))
        return false;
    if (whole) {
        rec.BtMac = mac;
        rec.Read |= ConfigGroup::BtTarget;
    }
    view.ShowBtTargetMac(rec.BtMac);
    return true;
}

// Identity and addresses: each failure writes its own "NG: " line and the read goes
// on. Every item is shown, empty after a failure: the identity on screen is only
// ever this read's, never an earlier board's left standing. False only when the
// window closed on the way.
bool ReadIdentityAndAddresses(BoardQueries& q, StartupView& view, BoardIdentity& identity, int answerMs)
{
    if (view.Cancelled())
        return false;
    identity.RomVersion = q.ReadRomVersionText(answerMs);
    view.ShowRomVersion(identity.RomVersion ? RomVersionCaption(*identity.RomVersion) : QString());
    if (view.Cancelled())
        return false;
    identity.ModelName = q.ReadModelNameText(answerMs);
    view.ShowModelName(identity.ModelName ? ModelNameCaption(*identity.ModelName) : QString());
    if (view.Cancelled())
        return false;
    if (const auto mac = q.ReadStationMac()) {
        identity.StationMac = mac->mac;
        identity.BoardId = mac->idHex;
        view.ShowStationMac(mac->line, mac->id);
    } else {
        view.ShowStationMac(QString(), QString());
    }
    const std::pair<int, std::optional<QString>*> macs[] = {
        {ESP_MAC_WIFI_SOFTAP, &identity.AccessPointMac},
        {ESP_MAC_BT, &identity.BluetoothMac},
        {ESP_MAC_ETH, &identity.EthernetMac},
    };
    for (const auto& [item, mac] : macs) {
        if (view.Cancelled())
            return false;
        *mac = q.ReadEspInfoValue(item);
        view.ShowMacKind(item, *mac ? EspInfoStartupLine(item, **mac) : QString());
    }
    return !view.Cancelled();
}
}  // namespace

StartupOutcome RunStartupRead(BoardQueries& q, BoardConfig& rec, StartupView& view, BoardIdentity* identity,
                              int answerMs)
{
    BoardIdentity read;
    const bool identityRead = ReadIdentityAndAddresses(q, view, read, answerMs);
    if (identity)
        *identity = read;
    if (!identityRead)
        return StartupOutcome::Cancelled;

    rec.ModeWord = 0;
    return RunConfigurationRead(q, rec, view, answerMs);
}

StartupOutcome RunConfigurationRead(BoardQueries& q, BoardConfig& rec, StartupView& view, int answerMs)
{
    // What an earlier read gave says nothing about the board now: each read starts
    // from nothing, so a read that stops leaves its later groups unread.
    rec.Read = {};
    if (view.Cancelled())
        return StartupOutcome::Cancelled;
    if (!q.ReadModeWord(answerMs, rec.ModeWord))
        return view.Cancelled() ? StartupOutcome::Cancelled : StartupOutcome::NoModeWord;
    rec.Read |= ConfigGroup::ModeWord;

    view.SelectInterface(SelectorIndexFromMode(rec.ModeWord));
    view.ApplyInterfaceChoice();
    const bool complete = RunParameterChain(q, rec, view);
    // Once more, now that the TCP/IP flags (access-point page) are known.
    view.ApplyInterfaceChoice();
    if (view.Cancelled())
        return StartupOutcome::Cancelled;
    return complete ? StartupOutcome::Complete : StartupOutcome::ChainStopped;
}
