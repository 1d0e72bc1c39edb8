/*
 * Turns selector and radio indexes into plain values for the window to apply, touching no widget
 * and keeping no state. Both page functions start from the PageSelection defaults and set just
 * what differs. TcpFieldsFor returns nothing when the window should leave its fields alone.
 */
#include "app/interfacepanel.h"

namespace panel {

PageSelection PagesForInterface(int interfaceIndex, const TcpIpParam& tcpIp)
{
    PageSelection s;
    switch (interfaceIndex) {
    case SelectorBluetooth: s.page1 = BtPage; break;
    case SelectorWiFi:
        s.wifiTabVisible = s.tcpTabVisible = true;
        s.page1 = WiFiPage;
        s.page3 = tcpIp.ApMode() ? ApSheet : StaSheet;
        s.page2 = WiFiSheet;
        break;
    case SelectorLan:
        s.page1 = TcpIpPage;
        s.page2 = LanSheet;
        break;
    default: s.page1 = UsbPage; break;
    }
    return s;
}

PageSelection PagesForApMode(bool apMode)
{
    PageSelection s;
    // page2 stays -1, so the TCP/IP sheet already showing is kept.
    s.page1 = WiFiPage;
    s.page3 = apMode ? ApSheet : StaSheet;
    s.wifiTabVisible = s.tcpTabVisible = !apMode;
    return s;
}

std::optional<TcpFieldState> TcpFieldsFor(int interfaceIndex, bool settingsLoaded, int lanRole, int lanAddressing,
                                          int wifiRole, int wifiAddressing)
{
    if (!settingsLoaded)
        return std::nullopt;
    int role, addressing;
    if (interfaceIndex == SelectorWiFi) {
        role = wifiRole;
        addressing = wifiAddressing;
    } else if (interfaceIndex == SelectorLan) {
        role = lanRole;
        addressing = lanAddressing;
    } else {
        return std::nullopt;
    }
    // With role 0 and addressing 1 this gives {false, true, true}.
    return TcpFieldState{addressing == 0, true, role == 0};
}

}  // namespace panel
