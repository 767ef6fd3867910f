#pragma once

#include <QByteArray>

class QIODevice;

// Every image writer goes through this 10240-byte buffer; it is written out to the device
// whenever it is full and at the end. The first failed device write sticks: ok() turns false
// and later writes do nothing, so a writer checks once at its end.
class ImageWriteBuffer
{
public:
    static constexpr int Capacity = 10240;

    explicit ImageWriteBuffer(QIODevice* device);

    void write(const void* data, qsizetype n);
    void write(QByteArrayView bytes) { write(bytes.data(), bytes.size()); }
    void putByte(int v);
    void putWord(quint32 v);  // little-endian
    void putDword(quint32 v); // little-endian
    bool flush();
    bool ok() const { return m_ok; }

private:
    QIODevice* m_device;
    QByteArray m_buffer;
    qsizetype m_used = 0;
    bool m_ok = true;
};
