/*
 * Turns saved options or explicit TCP addresses into a LinkConfig, and that config into an
 * unopened transport and the link's options. A caller can fill the config through LinkConfigOf,
 * override its TCP side with SetTcpClient or SetTcpServer, then pass it to MakeTransport and
 * LinkOptionsOf. The functions share no state: everything travels in the config, so ComDebug and
 * Times must be set before those last two calls to have an effect.
 */
#include "link/transportfactory.h"

#include "link/serialtransport.h"
#include "link/tcpclienttransport.h"
#include "link/tcpservertransport.h"
#include "settings/serialcodes.h"

int BaudFromSpeedCode(int code)
{
    return BaudOfSpeedCode(code);
}

QSerialPort::Parity ParityFromCode(int code)
{
    switch (ParityOfCode(code).parity) {
    case SerialParity::None: return QSerialPort::NoParity;
    case SerialParity::Odd: return QSerialPort::OddParity;
    case SerialParity::Even: break;
    }
    return QSerialPort::EvenParity;
}

namespace {
// Kind none: the link exists (its log, its decoder) but nothing is ever opened.
class NoTransport : public Transport {
public:
    void Open() override {}
    void Close() override {}
    // Reports zero bytes taken; the data is dropped without an error.
    qint64 Write(const QByteArray&) override { return 0; }
    QString Name() const override { return QString(); }
};

QSerialPort::StopBits StopBitsFromCode(int code)
{
    switch (code) {
    case 1: return QSerialPort::OneAndHalfStop;
    case 2: return QSerialPort::TwoStop;
    // Code 0 and any unlisted code, such as 7, fall back to one stop bit.
    default: return QSerialPort::OneStop;
    }
}

QSerialPort::FlowControl FlowFromCode(int code)
{
    switch (code) {
    case 1: return QSerialPort::HardwareControl;
    case 2: return QSerialPort::SoftwareControl;
    default: return QSerialPort::NoFlowControl;
    }
}

// The window chooses port, speed and parity; data bits, stop bits and flow control
// come from "ComDebug".
SerialSettings SerialSettingsOf(const LinkConfig& config)
{
    SerialSettings s;
    s.PortName = config.PortName;
    s.BaudRate = BaudFromSpeedCode(config.ComSpeed);
    s.Parity = ParityFromCode(config.Parity);
    // A plain cast, not a code lookup: ByteSize must already be the number of data bits, as 8
    // equals QSerialPort::Data8.
    s.DataBits = QSerialPort::DataBits(config.ComDebug.ByteSize);
    s.StopBits = StopBitsFromCode(config.ComDebug.StopBits);
    s.Flow = FlowFromCode(config.ComDebug.FlowCont);
    return s;
}
}  // namespace

LinkConfig LinkConfigOf(const OptionSection& option)
{
    LinkConfig config;
    config.TransportKind = option.UseUSB;
    config.PortName = option.PortName();
    config.ComSpeed = option.ComSpeed;
    config.Parity = option.Parity;
    config.ListenPort = option.TCPPort;
    config.ListenAddress = option.TCPServBindAddr;
    config.ServerMode = option.fTCPServer;
    config.RemotePort = option.TCPServPort;
    config.RemoteAddress = option.TCPServAddr;
    return config;
}

bool UsesSerialPort(const OptionSection& option)
{
    return option.UseUSB == TransportSerial;
}

bool OpensSerialPort(const LinkConfig& config)
{
    // Must agree with the switch in MakeTransport. Kind 7 gives true here, while UsesSerialPort,
    // which tests for TransportSerial itself, gives false for it.
    return config.TransportKind != TransportTcp && config.TransportKind != TransportNone;
}

void SetTcpClient(LinkConfig& config, const QString& address, int port)
{
    config.TransportKind = TransportTcp;
    // A fresh LinkConfig has ServerMode 1, so without this MakeTransport would build the server.
    config.ServerMode = 0;
    config.RemoteAddress = address;
    config.RemotePort = port;
}

void SetTcpServer(LinkConfig& config, int listenPort, const QString& listenAddress)
{
    config.TransportKind = TransportTcp;
    config.ServerMode = 1;
    config.ListenPort = listenPort;
    config.ListenAddress = listenAddress;
}

std::unique_ptr<Transport> MakeTransport(const LinkConfig& config)
{
    switch (config.TransportKind) {
    case TransportNone: return std::make_unique<NoTransport>();
    case TransportTcp:
        // Any nonzero ServerMode selects the server; the remote address and port are then ignored.
        if (config.ServerMode)
            return std::make_unique<TcpServerTransport>(
                TcpServerSettings{config.ListenPort, config.ListenAddress, int(config.Times.AnswerMs)});
        return std::make_unique<TcpClientTransport>(
            TcpClientSettings{config.RemoteAddress, config.RemotePort, config.Times.ClientRetryMs});
    default: break;
    }
    return std::make_unique<SerialTransport>(SerialSettingsOf(config));
}

LinkOptions LinkOptionsOf(const LinkConfig& config)
{
    LinkOptions o;
    // Keeps the low eight bits: an IDNo of 0x105 becomes 5.
    o.IdNo = uint8_t(config.ComDebug.IDNo & 0xFF);
    o.TxTrace = config.ComDebug.fDispTxInfo;
    o.RecTrace = config.ComDebug.fDispRecInfo;
    o.Times = config.Times;
    return o;
}
