/*
 * Collects small writes in a fixed buffer and passes them to the device in large pieces. Nothing
 * is flushed on destruction, so the owner must call flush() after the last write; until then ok()
 * says nothing about the bytes still held.
 */
#include "images/ImageWriteBuffer.h"

#include <QIODevice>

#include <cstring>

ImageWriteBuffer::ImageWriteBuffer(QIODevice* device) : m_device(device), m_buffer(Capacity, '\0') {}

void ImageWriteBuffer::write(const void* data, qsizetype n)
{
    const auto* p = static_cast<const char*>(data);
    while (m_ok && n > 0) {
        const qsizetype chunk = qMin(n, Capacity - m_used);
        std::memcpy(m_buffer.data() + m_used, p, static_cast<size_t>(chunk));
        m_used += chunk;
        p += chunk;
        n -= chunk;
        if (m_used == Capacity)
            flush();
    }
}

void ImageWriteBuffer::putByte(int v)
{
    const char c = static_cast<char>(v);
    write(&c, 1);
}

void ImageWriteBuffer::putWord(quint32 v)
{
    const char b[2] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
    write(b, 2);
}

void ImageWriteBuffer::putDword(quint32 v)
{
    const char b[4] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                       static_cast<char>((v >> 16) & 0xFF), static_cast<char>((v >> 24) & 0xFF)};
    write(b, 4);
}

// A missing device or a short write counts as failure. The buffer is emptied even then, so write()
// always finds room for its next chunk.
bool ImageWriteBuffer::flush()
{
    if (m_ok && m_used > 0) {
        if (!m_device || m_device->write(m_buffer.constData(), m_used) != m_used)
            m_ok = false;
        m_used = 0;
    }
    return m_ok;
}
