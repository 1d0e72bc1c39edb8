#include "board/configrestore.h"

#include "board/ansitext.h"
#include "board/boardrecords.h"

namespace {

SavePanelValues::Octets PanelOctets(uint32_t address)
{
    const Octets4 o = AddressOctets(address);
    return SavePanelValues::Octets{o[0], o[1], o[2], o[3]};
}

// The board as read, with the file's mode word and the file's words in `groups`.
BoardConfig FileWordsOver(const BoardConfig& board, const ConfigFile& file, ConfigGroups groups)
{
    const BoardConfig& f = file.Config;
    BoardConfig c = board;
    c.ModeWord = f.ModeWord;
    if (groups.testFlag(ConfigGroup::Uart))
        c.Uart = f.Uart;
    if (groups.testFlag(ConfigGroup::TcpIp))
        c.TcpIp.ModeFlags = f.TcpIp.ModeFlags;
    if (groups.testFlag(ConfigGroup::Station)) {
        c.StationSsid = f.StationSsid;
        if (file.HasPassword)
            c.StationPassword = f.StationPassword;
    }
    return c;
}

// The group a field of the file format belongs to ("tcpip.boardPort": TCP/IP).
ConfigGroup FieldGroup(const QString& field)
{
    if (field.startsWith(QLatin1String("uart.")))
        return ConfigGroup::Uart;
    if (field.startsWith(QLatin1String("station.")))
        return ConfigGroup::Station;
    if (field.startsWith(QLatin1String("tcpip.")))
        return ConfigGroup::TcpIp;
    if (field.startsWith(QLatin1String("bluetooth.")))
        return ConfigGroup::BtTarget;
    return ConfigGroup::ModeWord;  // "interface", "modeWord"
}

}  // namespace

ConfigGroups GroupsTheFileChanges(const BoardConfig& board, const ConfigFile& file)
{
    BoardConfig target = file.Config;
    target.Ap = board.Ap;
    if (!file.HasPassword)
        target.StationPassword = board.StationPassword;
    ConfigGroups groups;
    for (const ConfigChange& change : ConfigChanges(board, target, board.NotRead()))
        groups |= FieldGroup(change.Field);
    return groups;
}

ConfigGroups GroupsGivenWhole(const ConfigFile& file)
{
    // Every field of the format is required but the password: the file gives each group
    // whole (the named bits on top of its raw words), the station only with a password.
    ConfigGroups whole = AllConfigGroups & ~ConfigGroups(ConfigGroup::AccessPoint);
    whole.setFlag(ConfigGroup::Station, file.HasPassword);
    return whole;
}

SavePanelValues FilePanelValues(const ConfigFile& file, const BoardConfig& board)
{
    const BoardConfig& f = file.Config;
    SavePanelValues p;
    p.Interface = SelectorIndexFromMode(f.ModeWord);
    p.ComSpeed = f.Uart.SpeedCode();
    p.Parity = f.Uart.ParityCode();
    p.FirstSpeed = f.Uart.FirstSpeedCode();
    const TcpIpParam& r = f.TcpIp;
    p.ApMode = r.ApMode();
    p.LanRole = r.LanServer() ? 1 : 0;
    p.LanDhcp = r.LanDhcp() ? 1 : 0;
    p.WifiRole = r.WiFiServer() ? 1 : 0;
    p.WifiDhcp = r.WiFiDhcp() ? 1 : 0;
    p.Mask = PanelOctets(r.SubnetMask);
    p.BoardPort = r.BoardPort;
    p.BoardIP = PanelOctets(r.BoardIP);
    p.ServerPort = r.ServerPort;
    p.ServerIP = PanelOctets(r.ServerIP);
    p.Gateway = PanelOctets(r.Gateway);
    p.Dns = PanelOctets(r.DNSServer);
    p.BtMaster = r.BtMaster();
    for (size_t k = 0; k < 6; ++k)
        p.BtMac[k] = f.BtMac[k];
    // The station as the fields show bytes: a field left as shown writes its bytes
    // back exactly (CheckStationTexts).
    p.Ssid = ShowAnsiBytes(f.StationSsid).Text;
    p.Password = ShowAnsiBytes(file.HasPassword ? f.StationPassword : board.StationPassword).Text;
    p.GivenWhole = GroupsGivenWhole(file);
    p.Wanted = GroupsTheFileChanges(board, file);
    return p;
}

BoardConfig RestoreCopies(const BoardConfig& board, const ConfigFile& file, const SavePanelValues& panel)
{
    // The groups a save writes follow from the panel values alone (interface, AP mode,
    // master mode), so a plan over every file word tells which of them to take.
    const BoardConfig everyWord = FileWordsOver(board, file, AllConfigGroups);
    const SavePlanResult planned = BuildSavePlan(everyWord, panel);
    if (!planned.Plan)
        return everyWord;  // the save refuses it the same way, before anything is sent
    return FileWordsOver(board, file, planned.Plan->Groups());
}

WriteTarget PlanWrite(const BoardConfig& board, const ConfigFile& file, QString& error, bool everyGroup)
{
    WriteTarget t;
    t.Panel = FilePanelValues(file, board);
    t.Panel.EveryGroup = everyGroup;
    t.Copies = RestoreCopies(board, file, t.Panel);
    const SavePlanResult planned = BuildSavePlan(t.Copies, t.Panel);
    if (!planned.Plan) {
        error = planned.Error;
        t.NotRead = planned.NotRead;
        return t;
    }
    t.Plan = *planned.Plan;
    // A group the board did not give is written as the file has it; there is nothing
    // to compare it with.
    const ConfigGroups unknown = board.NotRead();
    t.WrittenUnread = unknown & t.Plan.Groups();
    for (ConfigGroup g : ConfigGroupList(t.WrittenUnread))
        t.Changes << ConfigGroupName(g) + QStringLiteral(": not read from the board; written as the file gives it");
    t.ChangedFields = ConfigChanges(board, t.Plan.Config, unknown);
    for (const ConfigChange& change : t.ChangedFields)
        t.Changes << change.Line();
    // What the file says that this save leaves as the board has it.
    BoardConfig wanted = file.Config;
    wanted.Ap = board.Ap;
    if (!file.HasPassword)
        wanted.StationPassword = board.StationPassword;
    t.NotWrittenFields = ConfigChanges(t.Plan.Config, wanted, unknown);
    for (const ConfigChange& change : t.NotWrittenFields)
        t.NotWritten << change.Line();
    return t;
}
