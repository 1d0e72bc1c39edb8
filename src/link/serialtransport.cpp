#include "link/serialtransport.h"
#include "link/portaccess.h"

namespace {
LinkError ErrorOfAccess(PortAccess::Problem problem)
{
    switch (problem) {
    case PortAccess::Problem::Missing: return LinkError::NotFound;
    case PortAccess::Problem::Permission: return LinkError::Permission;
    case PortAccess::Problem::Busy: return LinkError::Busy;
    case PortAccess::Problem::None: break;
    }
    return LinkError::OpenFailed;
}
}  // namespace

SerialTransport::SerialTransport(const SerialSettings& settings, QObject* parent)
    : Transport(parent), m_port(new QSerialPort(this)), m_portName(settings.PortName)
{
    m_port->setPortName(SystemPortName(settings.PortName));
    m_port->setBaudRate(settings.BaudRate);
    m_port->setParity(settings.Parity);
    m_port->setDataBits(settings.DataBits);
    m_port->setStopBits(settings.StopBits);
    m_port->setFlowControl(settings.Flow);
    connect(m_port, &QSerialPort::readyRead, this, &SerialTransport::ReadAll);
    connect(m_port, &QSerialPort::errorOccurred, this, &SerialTransport::PortError);
}

SerialTransport::~SerialTransport()
{
    const QSignalBlocker quiet(m_port);
    if (m_port->isOpen())
        m_port->close();
}

void SerialTransport::Open()
{
    m_failed = false;
    if (m_port->open(QIODevice::ReadWrite)) {
        if (m_port->flowControl() == QSerialPort::NoFlowControl) {
            // Keep DTR and RTS inactive; only the reset pulse drives them. Some
            // devices (pseudo-terminals) refuse the request, which is harmless.
            const QSignalBlocker quiet(m_port);
            m_port->setDataTerminalReady(false);
            m_port->setRequestToSend(false);
            m_port->clearError();
        }
        SetState(LinkState::Open);
    } else {
        ReportOpenFailure();
    }
}

void SerialTransport::ReportOpenFailure()
{
    // Why, in words the user can act on: a missing device, missing rights, a port
    // another program holds; otherwise the system's own words.
    const PortAccess access = InspectPortAccess(m_port->portName(), m_port->error());
    const LinkError error = ErrorOfAccess(access.problem);
    const QString text = error == LinkError::OpenFailed ? m_port->errorString() : PortAccessText(access);
    SetState(LinkState::Closed);
    emit errorOccurred(error, text);
}

void SerialTransport::Close()
{
    if (m_port->isOpen())
        m_port->close();
    SetState(LinkState::Closed);
}

qint64 SerialTransport::Write(const QByteArray& bytes)
{
    if (!m_port->isOpen())
        return 1;
    const qint64 n = m_port->write(bytes);
    m_port->flush();  // out now, not at the next event-loop turn
    return n < 0 ? 0 : n;
}

bool SerialTransport::SetControlLine(ControlLine line, bool on)
{
    // A refusal is the caller's to report, not an error event of the port.
    const QSignalBlocker quiet(m_port);
    const bool accepted = line == ControlLine::Rts ? m_port->setRequestToSend(on) : m_port->setDataTerminalReady(on);
    m_port->clearError();
    return accepted;
}

void SerialTransport::SetLineSettings(int baud, QSerialPort::Parity parity)
{
    m_port->setBaudRate(baud);
    m_port->setParity(parity);
}

void SerialTransport::SetPortName(const QString& portName)
{
    m_portName = portName;
    m_port->setPortName(SystemPortName(portName));
}

void SerialTransport::ReadAll()
{
    // Everything waiting, a slice per event-loop turn; the link drops what does not
    // fit its ring.
    ReadSlice(m_port, 4096);
}

void SerialTransport::PortError(QSerialPort::SerialPortError error)
{
    if (error == QSerialPort::NoError)
        return;
    if (error == QSerialPort::ReadError || error == QSerialPort::ResourceError) {
        // The device went away (unplugged, Bluetooth link lost, other side of a
        // pseudo-terminal closed). A hung-up port can repeat this error in a tight
        // loop while still "open": close it once and say so once.
        if (m_failed)
            return;
        m_failed = true;
        const QString text = m_port->errorString();
        {
            const QSignalBlocker quiet(m_port);
            m_port->close();
        }
        SetState(LinkState::Lost);
        // Say what happened in plain words; the system's own text (such as "Resource
        // temporarily unavailable") only follows for the curious.
        emit noticeLine(QStringLiteral("NG: COM Port closed: the device was disconnected (%1: %2)")
                            .arg(m_portName.isEmpty() ? m_port->portName() : m_portName, text));
        emit errorOccurred(LinkError::Disconnected, text);
        return;
    }
    if (error == QSerialPort::OpenError || error == QSerialPort::DeviceNotFoundError
        || error == QSerialPort::PermissionError)
        return;  // reported by the open path
    const QString text = m_port->errorString();
    emit traceLine(text);
    emit errorOccurred(LinkError::LineError, text);
}
