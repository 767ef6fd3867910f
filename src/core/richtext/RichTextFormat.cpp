/*
 * Maps a font's character set to a code page and a code page to a Qt decoder, so that the bytes of
 * an RTF run become text. Code page 1252 is the fallback at both steps.
 */
#include "richtext/RichTextFormat.h"

#include "text/Cp1252.h"

#include <QStringDecoder>

namespace RichTextFormat {

int codePageOfCharset(int charset)
{
    switch (charset) {
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254: return 437;
    case 255: return 850;
    default: return 1252;
    }
}

QString decode(int codePage, QByteArrayView bytes)
{
    if (codePage == 1252 || bytes.isEmpty())
        return Cp1252::decode(bytes);
    QByteArray name;
    switch (codePage) {
    case 932: name = "Shift_JIS"; break;
    case 936: name = "GBK"; break;
    case 949: name = "windows-949"; break;
    case 950: name = "Big5"; break;
    case 10000: name = "macintosh"; break;
    default:
        // For example, 1251 gives windows-1251 and 437 gives IBM437.
        name = (codePage >= 1250 && codePage <= 1258) || codePage == 874 ? "windows-" : "IBM";
        name += QByteArray::number(codePage);
        break;
    }
    QStringDecoder decoder(name.constData());
    // Qt's codecs depend on its build, so a name it does not know must not lose the text.
    if (!decoder.isValid())
        return Cp1252::decode(bytes);
    return decoder.decode(bytes);
}

// An absent property and an explicit 0 both read as ANSI.
int charsetOf(const QTextFormat& format)
{
    return format.hasProperty(CharsetProperty) ? format.intProperty(CharsetProperty) : kAnsiCharset;
}

} // namespace RichTextFormat
