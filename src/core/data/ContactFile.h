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
    enum class Result {
        Ok,
        CannotOpen,
        BadFormat,
        OldCountriesMissing,
        Damaged,
        CannotWrite,
        TooLarge,      // a save that would pass MaxFileSize: refused, the file on disk untouched
        ChangedOnDisk, // a save over a file someone changed (or put a link in place of) since it
                       // was read: refused, the file on disk untouched
        Busy,          // another program holds the file's lock (ContactFileLock) for too long
    };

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
    // Also stamps the document with the file it read (ContactDocument::stamp).
    static Result load(const QString& path, ContactDocument& document, const ConversionProvider& conversion = {});

    static QByteArray write(const ContactDocument& document);
    // Writes through a temporary file renamed over the old one: a failed save leaves the
    // previous file as it was. Refuses a file the reader would refuse (TooLarge). When the
    // document was read from this very path (its stamp names it), refuses to replace a file
    // that changed since (ChangedOnDisk); the save holds the file's lock meanwhile, so that
    // two saves never both pass that check. On success newStamp, when given, gets the stamp of
    // the file written, for the next save to check.
    static Result save(const QString& path, const ContactDocument& document, FileStamp* newStamp = nullptr);
    // The same without looking at what is on disk: the user chose to overwrite it.
    static Result overwrite(const QString& path, const ContactDocument& document, FileStamp* newStamp = nullptr);

    // The number of the text that tells the user about this result (0 for Ok).
    static int messageId(Result result);
};
