#pragma once

#include "data/ContactDocument.h"
#include "data/CountryConversion.h"
#include "text/WholeFile.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

// The contact file (.zka): reads the current version and the four older ones, writes the current
// one. A file is either read whole or not at all: a damaged or short file changes nothing.
class ContactFile
{
public:
    enum class Result { Ok, CannotOpen, BadFormat, OldCountriesMissing, Damaged, CannotWrite };

    static constexpr auto Magic = "ZORVIKZKA - Nordalune Software System - ZKA";
    // 20000 contacts with photos and voices stay well below; a larger file is refused unread.
    static constexpr qint64 MaxFileSize = 1024LL * 1024 * 1024;

    // Gives the country-name table that files before version 528 need; nothing when the file
    // OldCountries.zkl is missing. Only called for such files.
    using ConversionProvider = std::function<std::optional<CountryConversion>()>;

    // The version of the file whose bytes start here (528, 521, 516, 513 or 512), or 0.
    static int version(QByteArrayView bytes);

    // Reads the lists and contacts into the document; on failure the document is untouched.
    static Result read(QByteArrayView bytes, ContactDocument& document, const ConversionProvider& conversion = {});
    static Result load(const QString& path, ContactDocument& document, const ConversionProvider& conversion = {});

    static QByteArray write(const ContactDocument& document);
    // Writes through a temporary file renamed over the old one: a failed save leaves the
    // previous file as it was.
    static Result save(const QString& path, const ContactDocument& document);

    // The number of the text that tells the user about this result (0 for Ok).
    static int messageId(Result result);
};
