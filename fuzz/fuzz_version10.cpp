// The version 1.0 import on untrusted bytes: whatever the record count or the texts say, it
// must never crash, read out of bounds or follow the photo and voice paths it names.

#include "document/Version10Import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto noPhoto = [](const QString&, CImage&) { return false; };
    Version10Import::read(bytes, 0, noPhoto);
    return 0;
}
