#pragma once
// Which pages of the interface panel show for the interface chosen in CBIBSel, and
// which TCP/IP fields can be edited. Plain rules, applied to the widgets by the main
// window's handlers:
//   USB (and any unknown choice) → the USB/UART page alone, no tab headers
//   BlueTooth                    → the Bluetooth page alone
//   WiFi                         → "WiFi" and "TCP/IP" tabs; the station or access-point
//                                  sheet by the access-point bit of the TCP/IP record; WiFi sheet of TCP/IP
//   LAN                          → the TCP/IP page alone with its LAN sheet
#include "board/records.h"

#include <optional>

namespace panel {
enum Page1 { UsbPage = 0, WiFiPage = 1, TcpIpPage = 2, BtPage = 3 };
enum Page2 { LanSheet = 0, WiFiSheet = 1 };
enum Page3 { StaSheet = 0, ApSheet = 1 };

struct PageSelection {
    bool wifiTabVisible = false;  // headers of the WiFi and TCP/IP pages
    bool tcpTabVisible = false;
    int page1 = UsbPage;
    int page2 = -1;  // -1: left as it is
    int page3 = -1;
};
// interfaceIndex: the selector's item (InterfaceSelectorIndex).
PageSelection PagesForInterface(int interfaceIndex, const TcpIpParam& tcpIp);
// The "APモード" check box: the access-point sheet hides both headers, the station
// sheet shows them; the WiFi page is shown either way.
PageSelection PagesForApMode(bool apMode);

struct TcpFieldState {
    bool boardAddress;  // EdTCIP1..4: a fixed address only
    bool boardPort;     // EdTCPPort: always
    bool remote;        // EdSTCPIP1..4 and EdTCPServPort: the board is a TCP client
};
// Nothing before the settings were loaded or for an interface without TCP.
// role: 0 client, 1 server; addressing: 0 fixed, 1 DHCP.
std::optional<TcpFieldState> TcpFieldsFor(int interfaceIndex, bool settingsLoaded, int lanRole, int lanAddressing,
                                          int wifiRole, int wifiAddressing);
}  // namespace panel
