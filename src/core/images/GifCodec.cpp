/*
 * Converts between GIF files and packed bitmaps. decode() walks the blocks up to the first image
 * descriptor, joins that image's sub-blocks into one LZW stream, expands it to one byte per pixel
 * and packs the indices into a DibBuilder. encode() goes the other way: header, palette and
 * descriptor first, then the unpacked indices through LzwEncoder, which emits length-prefixed
 * blocks into the ImageWriteBuffer. The two LZW halves have to change code width after the same
 * code, or the codes that follow are misread.
 */
#include "images/GifCodec.h"

#include "images/CImage.h"
#include "images/DecodedImage.h"
#include "images/DibBuilder.h"
#include "images/DibView.h"
#include "images/ImageWriteBuffer.h"

#include <QtEndian>

#include <array>
#include <vector>

namespace {

quint16 wordAt(const uchar* p) { return qFromLittleEndian<quint16>(p); }

// GIF codes are at most 12 bits wide, so the table ends at code 4095.
constexpr int MaxCodes = 4096;

// Variable-length LZW decoding into `pixels`; false on a code that the table cannot hold or
// when the data ends before every pixel is known.
bool decodeLzw(const std::vector<uchar>& data, int minCodeSize, std::vector<uchar>& pixels)
{
    const int clear = 1 << minCodeSize;
    const int end = clear + 1;
    std::array<quint16, MaxCodes> prefix{};
    std::array<uchar, MaxCodes> suffix{};
    // One byte more than the table size, because the root byte is pushed after the expansion loop,
    // which may already have stored MaxCodes bytes.
    std::array<uchar, MaxCodes + 1> stack{};
    for (int i = 0; i < clear; ++i)
        suffix[static_cast<size_t>(i)] = static_cast<uchar>(i);
    int codeSize = minCodeSize + 1;
    // The clear and end codes take the two numbers after the literals: with a minimum code size of
    // 8 they are 256 and 257, and the first table entry is 258.
    int next = clear + 2;
    int old = -1;
    int first = 0;
    size_t produced = 0;
    const size_t wanted = pixels.size();
    quint32 accum = 0;
    int accumBits = 0;
    size_t pos = 0;
    while (produced < wanted) {
        // Codes are packed from the low bit up, so new bytes enter above the bits still waiting.
        while (accumBits < codeSize) {
            if (pos >= data.size())
                return false;
            accum |= static_cast<quint32>(data[pos++]) << accumBits;
            accumBits += 8;
        }
        int code = static_cast<int>(accum & ((1u << codeSize) - 1));
        accum >>= codeSize;
        accumBits -= codeSize;
        if (code == clear) {
            codeSize = minCodeSize + 1;
            next = clear + 2;
            old = -1;
            continue;
        }
        if (code == end)
            return false; // ended before the image was complete
        // The first code after a clear has no predecessor: it must be a literal, and it adds no
        // table entry.
        if (old < 0) {
            if (code >= clear)
                return false;
            pixels[produced++] = static_cast<uchar>(code);
            old = first = code;
            continue;
        }
        const int in = code;
        int sp = 0;
        // A code equal to next names the entry about to be made, which is legal; a larger one
        // refers to nothing.
        if (code > next || (code == next && next >= MaxCodes))
            return false;
        // That entry is the previous string plus its own first byte. Pixels 5 5 5 arrive as 5,
        // 258: the final 5 is pushed first, then the old string 5 is expanded, giving 5 5.
        if (code == next) {
            stack[static_cast<size_t>(sp++)] = static_cast<uchar>(first);
            code = old;
        }
        // The prefix chain yields a string from its last byte to its first, so it goes on a stack
        // and is popped in picture order.
        while (code >= clear) {
            if (sp >= MaxCodes)
                return false;
            stack[static_cast<size_t>(sp++)] = suffix[static_cast<size_t>(code)];
            code = prefix[static_cast<size_t>(code)];
        }
        first = code;
        stack[static_cast<size_t>(sp++)] = static_cast<uchar>(first);
        // A full table stays as it is, at 12 bits, until the stream sends a clear code.
        if (next < MaxCodes) {
            prefix[static_cast<size_t>(next)] = static_cast<quint16>(old);
            suffix[static_cast<size_t>(next)] = static_cast<uchar>(first);
            ++next;
            // The width grows as soon as next needs another bit: at 9 bits, when next reaches 512.
            if (next == (1 << codeSize) && codeSize < 12)
                ++codeSize;
        }
        old = in;
        // The last string may be longer than the room left; the surplus is dropped.
        while (sp > 0 && produced < wanted)
            pixels[produced++] = stack[static_cast<size_t>(--sp)];
    }
    return true;
}

// The classic GIF compressor: open-addressing hash of 5003 entries, clear code when the
// table is full.
class LzwEncoder
{
public:
    // The output buffer is held by reference and must outlive the encoder. Every hash slot starts
    // at -1, which marks it empty, since real keys are never negative.
    LzwEncoder(int minCodeSize, ImageWriteBuffer& out)
        : m_initBits(minCodeSize + 1), m_clear(1 << minCodeSize), m_out(out)
    {
        m_bits = m_initBits;
        m_maxCode = (1 << m_bits) - 1;
        m_free = m_clear + 2;
        m_hash.fill(-1);
    }

    // Extends the current string `ent` for as long as string plus next pixel is in the table. On a
    // miss it emits `ent`, records the longer string under a new code and starts again from the
    // pixel. The stream opens with a clear code and closes with the end code.
    void encode(const std::vector<uchar>& pixels)
    {
        output(m_clear);
        if (pixels.empty()) {
            output(m_clear + 1);
            finish();
            return;
        }
        int ent = pixels[0];
        for (size_t k = 1; k < pixels.size(); ++k) {
            const int c = pixels[k];
            // ent is below 4096, so the pixel above its 12 bits makes a unique key.
            const int fcode = (c << 12) + ent;
            // Both sides of the XOR stay below 4096, so the first probe always lies inside the
            // 5003 slots.
            int i = (c << 4) ^ ent;
            bool found = false;
            if (m_hash[static_cast<size_t>(i)] == fcode) {
                found = true;
            } else if (m_hash[static_cast<size_t>(i)] >= 0) {
                // Subtracting HashSize - i and wrapping amounts to stepping forward by the first
                // slot: from 100 the probes go to 200, then 300. The table size is prime and there
                // are fewer than 4096 entries, so the search reaches an empty slot, and i is left
                // on it for the insertion below.
                const int disp = i == 0 ? 1 : HashSize - i;
                do {
                    i -= disp;
                    if (i < 0)
                        i += HashSize;
                    if (m_hash[static_cast<size_t>(i)] == fcode) {
                        found = true;
                        break;
                    }
                } while (m_hash[static_cast<size_t>(i)] >= 0);
            }
            if (found) {
                ent = m_codes[static_cast<size_t>(i)];
                continue;
            }
            output(ent);
            ent = c;
            if (m_free < MaxCodes) {
                m_codes[static_cast<size_t>(i)] = static_cast<quint16>(m_free++);
                m_hash[static_cast<size_t>(i)] = fcode;
            } else {
                // With the code numbers used up, the table starts over. The flag is set before the
                // clear code goes out, so that code is still written at the old width and the
                // reset applies to the one after it.
                m_hash.fill(-1);
                m_free = m_clear + 2;
                m_clearFlag = true;
                output(m_clear);
            }
        }
        output(ent);
        output(m_clear + 1);
        finish();
    }

private:
    static constexpr int HashSize = 5003;

    // Appends a code at the current width, then adjusts the width for the next one. At most 7 bits
    // are left over between calls, so a 12-bit code fits the 32-bit accumulator easily.
    void output(int code)
    {
        m_accum |= static_cast<quint32>(code) << m_accumBits;
        m_accumBits += m_bits;
        while (m_accumBits >= 8) {
            byte(static_cast<uchar>(m_accum & 0xFF));
            m_accum >>= 8;
            m_accumBits -= 8;
        }
        // The encoder adds its entry after output(), one step ahead of the decoder, so it compares
        // with > where the decoder tests for equality. With 3-bit codes both change to 4 bits
        // after the third code following a clear.
        if (m_free > m_maxCode || m_clearFlag) {
            if (m_clearFlag) {
                m_bits = m_initBits;
                m_maxCode = (1 << m_bits) - 1;
                m_clearFlag = false;
            } else {
                ++m_bits;
                // At 12 bits the limit is 4096 rather than 4095, so a full table does not push the
                // width to 13.
                m_maxCode = m_bits == 12 ? MaxCodes : (1 << m_bits) - 1;
            }
        }
    }

    // Pads the last partial byte with zero bits and sends the unfinished block. The zero-length
    // terminator is left to the caller.
    void finish()
    {
        if (m_accumBits > 0)
            byte(static_cast<uchar>(m_accum & 0xFF));
        m_accum = 0;
        m_accumBits = 0;
        flushBlock();
    }

    void byte(uchar b)
    {
        m_block[static_cast<size_t>(m_blockUsed++)] = b;
        if (m_blockUsed == 254)
            flushBlock();
    }

    // A block of length 0 would end the image data, so an empty one is not written.
    void flushBlock()
    {
        if (m_blockUsed == 0)
            return;
        m_out.putByte(m_blockUsed);
        m_out.write(m_block.data(), m_blockUsed);
        m_blockUsed = 0;
    }

    int m_initBits;
    int m_clear;
    ImageWriteBuffer& m_out;
    int m_bits = 0;
    int m_maxCode = 0;
    int m_free = 0;
    bool m_clearFlag = false;
    quint32 m_accum = 0;
    int m_accumBits = 0;
    std::array<int, HashSize> m_hash{};
    std::array<quint16, HashSize> m_codes{};
    std::array<uchar, 254> m_block{};
    int m_blockUsed = 0;
};

} // namespace

// Fills `out` only after everything has succeeded. The picture has the size of the first image,
// not of the logical screen, and that image's offset is ignored.
bool GifCodec::decode(QByteArrayView data, DecodedImage& out)
{
    const auto* p = reinterpret_cast<const uchar*>(data.data());
    const qsizetype n = data.size();
    if (n <= 12 || memcmp(p, "GIF", 3) != 0 || (memcmp(p + 3, "87a", 3) != 0 && memcmp(p + 3, "89a", 3) != 0))
        return false;
    const int screenFlags = p[10];
    const int resolution = (screenFlags >> 4) & 7;
    qsizetype pos = 13;
    const uchar* globalTable = nullptr;
    int globalSize = 0;
    if (screenFlags & 0x80) {
        // The three size bits give 2 to 256 entries: 0 means 2 and 7 means 256.
        globalSize = 2 << (screenFlags & 7);
        if (pos + globalSize * 3 > n)
            return false;
        globalTable = p + pos;
        pos += globalSize * 3;
    }
    bool transparent = false;
    int transparentIndex = 0;
    for (;;) {
        if (pos >= n)
            return false;
        const uchar kind = p[pos++];
        if (kind == 0x21) {
            if (pos >= n)
                return false;
            const uchar label = p[pos++];
            bool firstBlock = true;
            // Sub-blocks are skipped by their length byte until a zero length, so extensions of
            // any kind can be passed over.
            for (;;) {
                if (pos >= n)
                    return false;
                const int size = p[pos++];
                if (size == 0)
                    break;
                if (pos + size > n)
                    return false;
                // Only the first sub-block of a graphic control extension counts: bit 0 of its
                // flags turns transparency on and its fourth byte is the index. A later extension
                // before the image replaces these values.
                if (label == 0xF9 && firstBlock && size >= 4) {
                    transparent = p[pos] & 1;
                    transparentIndex = p[pos + 3];
                }
                firstBlock = false;
                pos += size;
            }
        } else if (kind == 0x2C) {
            break;
        } else {
            return false; // trailer before any image, or damage
        }
    }
    if (pos + 9 > n)
        return false;
    const int width = wordAt(p + pos + 4);
    const int height = wordAt(p + pos + 6);
    const int imageFlags = p[pos + 8];
    pos += 9;
    // A local table, when present, replaces the global one completely.
    const uchar* table = globalTable;
    int tableSize = globalSize;
    if (imageFlags & 0x80) {
        tableSize = 2 << (imageFlags & 7);
        if (pos + tableSize * 3 > n)
            return false;
        table = p + pos;
        pos += tableSize * 3;
    }
    const bool interlaced = imageFlags & 0x40;
    if (pos >= n)
        return false;
    const int minCodeSize = p[pos++];
    if (minCodeSize < 1 || minCodeSize > 8)
        return false;

    // Picks a depth of 1, 4 or 8 bits. Tables of 32 or more entries take 8, and those of 4 or 8
    // take 4. For 2 or 16 entries the colour resolution decides: 16 entries with resolution 3 give
    // 4 bits, 2 entries with resolution 0 give 1 bit.
    int bits = 8;
    const int entries = table ? tableSize : 2;
    if (entries >= 32)
        bits = 8;
    else if (entries == 4 || entries == 8)
        bits = 4;
    else
        bits = resolution == 0 ? 1 : (resolution == 3 ? 4 : 8);
    // The colour-resolution field alone could give fewer bits than the table needs.
    if (entries > 2 && bits < 4)
        bits = 4;

    // A code of at least 2 bits can expand to at most 4096 pixels.
    if (!DibBuilder::sizeAllowed(width, height, bits)
        || static_cast<qint64>(width) * height > (n - pos) * 4096 * 4)
        return false;

    std::vector<uchar> lzw;
    for (;;) {
        if (pos >= n)
            break; // a missing terminator: decode what there is
        const int size = p[pos++];
        if (size == 0)
            break;
        if (pos + size > n)
            return false;
        lzw.insert(lzw.end(), p + pos, p + pos + size);
        pos += size;
    }
    // The size of this vector tells decodeLzw() how many pixels it has to produce.
    std::vector<uchar> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    if (!decodeLzw(lzw, minCodeSize, pixels))
        return false;

    const int colours = 1 << bits;
    DibBuilder b;
    if (!b.create(width, height, bits, colours))
        return false;
    if (table) {
        for (int i = 0; i < tableSize && i < colours; ++i)
            b.setPaletteColour(i, table[i * 3], table[i * 3 + 1], table[i * 3 + 2]);
    } else {
        b.setPaletteColour(1, 255, 255, 255);
    }
    // Maps the k-th decoded row to its place in the picture. With 10 interlaced rows the order is
    // 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
    std::vector<int> rowOrder;
    rowOrder.reserve(static_cast<size_t>(height));
    if (interlaced) {
        static const int starts[4] = {0, 4, 2, 1};
        static const int steps[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int y = starts[pass]; y < height; y += steps[pass])
                rowOrder.push_back(y);
    } else {
        for (int y = 0; y < height; ++y)
            rowOrder.push_back(y);
    }
    for (int k = 0; k < height; ++k) {
        uchar* r = b.row(rowOrder[static_cast<size_t>(k)]);
        const uchar* src = pixels.data() + static_cast<size_t>(k) * static_cast<size_t>(width);
        // The LZW literals can be wider than the chosen depth, so an index beyond the palette
        // becomes 0.
        for (int x = 0; x < width; ++x)
            b.setIndex(r, x, src[x] < colours ? src[x] : 0);
    }
    out.dib = b.take();
    out.formatCode = CImage::Gif;
    out.pixelKind = CImage::kindForBitCount(bits);
    out.transparency = transparent ? (static_cast<quint32>(transparentIndex) | CImage::TransparencyOn) : 0;
    return true;
}

bool GifCodec::encode(const CImage& image, const DibView& dib, ImageWriteBuffer& out)
{
    const int bits = dib.bitCount();
    if (bits > 8 || dib.width() > 0xFFFF || dib.height() > 0xFFFF)
        return false;
    out.write("GIF87a", 6);
    out.putWord(static_cast<quint32>(dib.width()));
    out.putWord(static_cast<quint32>(dib.height()));
    // Announces a global table of 1 << bits entries and stores the same depth as colour
    // resolution, which decode() uses to recover it. For 4 bits the byte is 0xB3.
    out.putByte(0x80 | ((bits - 1) << 4) | (bits - 1));
    out.putByte(0);
    out.putByte(0);
    // The full table is written even if the bitmap's own is shorter; paletteColour() fills the gap
    // with black.
    for (int i = 0; i < (1 << bits); ++i) {
        const QRgb c = dib.paletteColour(i);
        out.putByte(qRed(c));
        out.putByte(qGreen(c));
        out.putByte(qBlue(c));
    }
    if (image.isTransparent()) {
        const uchar gce[8] = {0x21, 0xF9, 4, 1, 0, 0,
                              static_cast<uchar>(image.transparency() & 0xFF), 0};
        out.write(gce, 8);
    }
    out.putByte(0x2C);
    out.putWord(0);
    out.putWord(0);
    out.putWord(static_cast<quint32>(dib.width()));
    out.putWord(static_cast<quint32>(dib.height()));
    out.putByte(0);
    // GIF requires a minimum code size of 2 even for two-colour pictures.
    const int minCodeSize = qMax(bits, 2);
    out.putByte(minCodeSize);
    std::vector<uchar> pixels(static_cast<size_t>(dib.width()) * static_cast<size_t>(dib.height()));
    size_t k = 0;
    for (int y = 0; y < dib.height(); ++y) {
        const uchar* r = dib.row(y);
        for (int x = 0; x < dib.width(); ++x)
            pixels[k++] = static_cast<uchar>(dib.index(r, x));
    }
    LzwEncoder(minCodeSize, out).encode(pixels);
    // An empty block ends the image data and the semicolon ends the file.
    out.putByte(0);
    out.putByte(';');
    return true;
}
