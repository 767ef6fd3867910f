#pragma once

#include <QByteArray>

// What a decoder hands back to CImage: the packed bitmap and the fields it sets.
struct DecodedImage
{
    QByteArray dib;
    quint32 transparency = 0;
    int formatCode = 9;
    int pixelKind = 6;
};
