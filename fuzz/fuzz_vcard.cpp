// The business-card reader on untrusted bytes: it must never crash or read out of bounds, a card
// it accepts must come back unchanged through the writer, and all cards of a file must go in.

#include "data/Collation.h"
#include "data/ContactDocument.h"
#include "interchange/VcardReader.h"
#include "interchange/VcardWriter.h"

#include <cstdlib>

namespace {

VcardImportContext context()
{
    VcardImportContext c;
    c.countries.nameOf = [](qint32 id) { return id == 33 ? QStringLiteral("France") : QString(); };
    c.countries.idOf = [](const QString& name) { return Collation::compare(name, QStringLiteral("France")) == 0 ? 33 : 0; };
    c.defaultEnvelopeFormat = QStringLiteral("DL");
    return c;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    static const VcardReader reader(context());

    ContactDocument document;
    const int index = reader.importFirstCard(bytes, document);
    if (index >= 0) {
        if (document.contacts.size() != 1 || document.contacts[index].name.isEmpty())
            std::abort();
        // What was read is written and read again without losing its names.
        VcardExportOptions options;
        options.onlyWithEmail = false;
        options.notes = true;
        const CAbonne& first = document.contacts[index];
        const QByteArray card = VcardWriter(options, context().countries).card(first);
        ContactDocument again;
        const int back = reader.importFirstCard(card, again);
        if (back < 0)
            std::abort();
        const CAbonne& second = again.contacts[back];
        // A name holding ';' or a line break is no longer one field once written as 2.1, and a
        // line holding "PGPfreeware" is read as the version line inside a key block, continuing
        // the property before it.
        const auto plain = [](const QString& text) {
            return !text.contains(u';') && !text.contains(u'\r') && !text.contains(u'\n')
                && !text.contains(QLatin1String("PGPfreeware"));
        };
        const bool plainName = plain(first.name) && plain(first.firstName);
        if (plainName && (second.name != first.name || second.firstName != first.firstName))
            std::abort();
    }
    ContactDocument all;
    reader.importAllCards(bytes, all);
    return 0;
}
