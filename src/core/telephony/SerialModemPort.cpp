#include "telephony/SerialModemPort.h"

#include <QRegularExpression>
#include <QSerialPortInfo>
#include <QThread>

namespace {

constexpr int kWriteTimeoutMs = 2000;

} // namespace

SerialModemPort::~SerialModemPort()
{
    close();
}

QString SerialModemPort::deviceFor(const QString& port)
{
    static const QRegularExpression com(QStringLiteral("^COM([1-9])$"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = com.match(port.trimmed());
    if (match.hasMatch())
        return QStringLiteral("ttyS%1").arg(match.captured(1).toInt() - 1);
    return port.trimmed();
}

QStringList SerialModemPort::portChoices()
{
    QStringList choices;
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& port : ports)
        choices.append(port.systemLocation());
    choices.sort();
    for (int i = 1; i <= 9; ++i)
        choices.append(QStringLiteral("COM%1").arg(i));
    return choices;
}

bool SerialModemPort::open(const QString& port)
{
    close();
    const QString device = deviceFor(port);
    if (device.isEmpty())
        return false;
    m_port.setPortName(device);
    return m_port.open(QIODevice::ReadWrite);
}

bool SerialModemPort::configure(const QString& speed)
{
    bool ok = false;
    const int baud = speed.trimmed().toInt(&ok);
    if (!ok || baud <= 0 || !m_port.isOpen())
        return false;
    if (!m_port.setBaudRate(baud) || !m_port.setDataBits(QSerialPort::Data8) ||
        !m_port.setParity(QSerialPort::NoParity) || !m_port.setStopBits(QSerialPort::OneStop) ||
        !m_port.setFlowControl(QSerialPort::NoFlowControl))
        return false;
    // Devices without modem-control lines (a USB modem's virtual port, a pseudo-terminal) refuse
    // DTR; the modem then answers without it, so that refusal is not a failure of the call.
    m_port.setDataTerminalReady(true);
    m_port.clearError();
    return true;
}

bool SerialModemPort::isOpen() const
{
    return m_port.isOpen();
}

void SerialModemPort::discardInput()
{
    if (!m_port.isOpen())
        return;
    m_port.clear(QSerialPort::Input);
    m_port.readAll();
}

void SerialModemPort::settle()
{
    // The call runs on the interface thread and the wait is short: a plain sleep, as the modem
    // needs it and nothing else must happen meanwhile.
    if (m_settleMs > 0)
        QThread::msleep(static_cast<unsigned long>(m_settleMs));
}

bool SerialModemPort::write(const QByteArray& text)
{
    if (!m_port.isOpen())
        return false;
    if (m_port.write(text) != text.size())
        return false;
    while (m_port.bytesToWrite() > 0) {
        if (!m_port.waitForBytesWritten(kWriteTimeoutMs))
            return false;
    }
    return true;
}

void SerialModemPort::close()
{
    if (m_port.isOpen())
        m_port.close();
}
