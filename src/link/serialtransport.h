#pragma once
// The serial port to the board (USB adapter, Bluetooth SPP port, pseudo-terminal).
#include "link/transport.h"

#include <QSerialPort>
#include <QString>

struct SerialSettings {
    QString PortName = QStringLiteral("COM1");  // device name or path as the user gave it
    int BaudRate = 19200;
    QSerialPort::Parity Parity = QSerialPort::NoParity;
    QSerialPort::DataBits DataBits = QSerialPort::Data8;
    QSerialPort::StopBits StopBits = QSerialPort::OneStop;
    QSerialPort::FlowControl Flow = QSerialPort::NoFlowControl;
};

class SerialTransport : public Transport, public SerialLine {
    Q_OBJECT
public:
    explicit SerialTransport(const SerialSettings& settings, QObject* parent = nullptr);
    ~SerialTransport() override;

    void Open() override;
    void Close() override;
    // Nothing is sent on a closed port, and the result is then 1: the link has always
    // answered so, and no caller looks at it (the missing answer shows as a time-out).
    qint64 Write(const QByteArray& bytes) override;
    bool IsOpen() const override { return m_port->isOpen(); }
    QString Name() const override { return m_port->portName(); }
    bool TicksWhileClosed() const override { return false; }
    SerialLine* Serial() override { return this; }

    // SerialLine
    bool SetControlLine(ControlLine line, bool on) override;
    void SetLineSettings(int baud, QSerialPort::Parity parity) override;
    void SetPortName(const QString& portName) override;
    QString PortName() const override { return m_portName; }
    int BaudRate() const override { return m_port->baudRate(); }

private:
    friend class LinkTestAccess;  // tests/support/linktestaccess.h

    void ReadAll();
    void PortError(QSerialPort::SerialPortError error);
    void ReportOpenFailure();

    QSerialPort* m_port;
    QString m_portName;
    bool m_failed = false;  // the device went away; said once
};
