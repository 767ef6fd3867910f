#pragma once

#include <QByteArray>
#include <QString>

// The serial line to a Hayes modem, as the dialing engine uses it. The modem's replies are
// never read: what arrives is only thrown away.
class ModemPort
{
public:
    virtual ~ModemPort() = default;

    // Opens the device for reading and writing, exclusively.
    virtual bool open(const QString& port) = 0;
    // Speed in bits per second as typed ("1200"), no parity, 8 data bits, 1 stop bit, DTR on.
    virtual bool configure(const QString& speed) = 0;
    virtual bool isOpen() const = 0;
    virtual void discardInput() = 0;
    // The pause that lets the modem settle before the dial command.
    virtual void settle() = 0;
    // Writes the whole text at once.
    virtual bool write(const QByteArray& text) = 0;
    virtual void close() = 0;
};
