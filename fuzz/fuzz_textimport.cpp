// The delimited text import on untrusted bytes: it must never crash or read out of bounds, and
// every record must become exactly one contact with a name.

#include "data/ContactDocument.h"
#include "data/Limits.h"
#include "interchange/TextImporter.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    // The first bytes choose the separators and whether lists are created; the rest is the file.
    static const QString FieldSeparators[] = {QStringLiteral("\t"), QStringLiteral("\r\n"), QStringLiteral(";"),
                                              QStringLiteral(","), QStringLiteral("\"\""), QString()};
    static const QString RecordSeparators[] = {QStringLiteral("\r\n"), QStringLiteral("\t"), QStringLiteral("ab"),
                                               QStringLiteral("\n"), QString()};
    TextFormat format;
    format.fieldSeparator = FieldSeparators[data[0] % 6];
    format.recordSeparator = RecordSeparators[(data[0] / 6) % 5];
    for (int type = 0; type < TextFormat::ImportTypeCount; ++type)
        format.fields.append(TextFieldEntry{(type + data[1]) % TextFormat::ImportTypeCount, 1});
    format.fields.append(TextFieldEntry{TextFormat::Name, 1});
    TextImporter::Options options;
    options.recreateLists = (data[0] & 0x80) != 0;

    const QByteArrayView bytes(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2));
    ContactDocument document;
    const TextImporter importer(format, options);
    const TextImporter::Result result = importer.importBytes(bytes, document);
    if (result.added != document.contacts.size() || document.lists.size() > Limits::MaxLists)
        std::abort();
    for (const CAbonne& contact : document.contacts) {
        if (contact.name.isEmpty() || contact.phones.size() > Limits::MaxPhones)
            std::abort();
    }
    return 0;
}
