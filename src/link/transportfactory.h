#pragma once
// The one place that knows the transport kinds: builds the transport and the link
// options from what the window, the probe or the command line hands over.
#include "link/linkoptions.h"
#include "link/transport.h"
#include "settings/settingsfile.h"

#include <QSerialPort>
#include <QString>
#include <memory>

enum TransportKindValue { TransportSerial = 0, TransportNone = 1, TransportTcp = 2 };

// What the main window hands over when it creates the link.
struct LinkConfig {
    int TransportKind = TransportSerial;
    QString PortName = QStringLiteral("COM1");  // serial device name or path
    int ComSpeed = 0;                           // speed code of the "Option" section
    int Parity = 0;                             // parity code of the "Option" section
    int ListenPort = 3335;
    QString ListenAddress;  // the server's address to listen on; empty: every interface
    int ServerMode = 1;
    int RemotePort = 10777;
    QString RemoteAddress = QStringLiteral("192.168.1.100");
    // The "ComDebug" section as read by the link's creator: the ID, the traces and the
    // serial line settings the window does not choose (data bits, stop bits, flow).
    ComDebugSection ComDebug;
    LinkTimes Times;
};

// The link the "Option" section describes (the window's connection); "ComDebug"
// and the times keep their defaults.
LinkConfig LinkConfigOf(const OptionSection& option);
// Whether the "Option" section's transport needs a serial port chosen in the dialog.
bool UsesSerialPort(const OptionSection& option);
// Whether MakeTransport opens a serial port for this link: a kind it does not know
// is opened as one.
bool OpensSerialPort(const LinkConfig& config);
// The tool as TCP client of the board at address:port (the command line's --tcp).
void SetTcpClient(LinkConfig& config, const QString& address, int port);
// The tool as TCP server on listenPort (on one local address, or every interface
// when empty), waiting for the board (--listen).
void SetTcpServer(LinkConfig& config, int listenPort, const QString& listenAddress = QString());

// Speed code of the "Option" section → baud (table in settings/serialcodes.h).
int BaudFromSpeedCode(int code);
// Parity code of the "Option" section → parity (table in settings/serialcodes.h).
QSerialPort::Parity ParityFromCode(int code);

// The transport of the configured kind, not opened yet. Kind none gives a transport
// that never opens; a kind unknown here is taken for the serial port.
std::unique_ptr<Transport> MakeTransport(const LinkConfig& config);
LinkOptions LinkOptionsOf(const LinkConfig& config);
