#pragma once

#include "telephony/ModemPort.h"

#include <QSerialPort>
#include <QStringList>

// The modem on a real serial device. "COM1" to "COM9", the names the settings offer by default,
// mean the first to ninth standard serial ports (/dev/ttyS0 ...); any other name is a device
// name or path ("ttyUSB0", "/dev/ttyACM0").
class SerialModemPort final : public ModemPort
{
public:
    explicit SerialModemPort(int settleMs = 500) : m_settleMs(settleMs) {}
    ~SerialModemPort() override;

    static QString deviceFor(const QString& port);
    // What the port list of the dialing settings offers: the serial devices present on this
    // machine, then the names "COM1" to "COM9" that older settings hold. Any other device path
    // may be typed.
    static QStringList portChoices();

    bool open(const QString& port) override;
    bool configure(const QString& speed) override;
    bool isOpen() const override;
    void discardInput() override;
    void settle() override;
    bool write(const QByteArray& text) override;
    void close() override;

private:
    QSerialPort m_port;
    int m_settleMs;
};
