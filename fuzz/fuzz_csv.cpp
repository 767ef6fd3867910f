// Comma-separated text from outside: reading it never crashes, and what it reads, written back,
// reads again to the same records (the writer and the reader agree on every field).

#include "interchange/CsvText.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<QStringList> records = CsvText::parse(text);
    QString written;
    for (const QStringList& fields : records)
        written += CsvText::record(fields);
    if (CsvText::parse(written) != records)
        std::abort();
    return 0;
}
