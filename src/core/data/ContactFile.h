#pragma once

#include "data/ContactDocument.h"
#include "data/CountryConversion.h"
#include "text/WholeFile.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <functional>
#include <optional>
#include <vector>

class ArchiveReader;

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

    class SharedRead;
};

// A read whose contacts several threads decode at once: the one that calls finish() and any
// other that calls help() meanwhile, each taking the next run of contacts in turn. It gives
// what read() gives without a conversion: files of the older versions, which need one, come
// out as OldCountriesMissing.
class ContactFile::SharedRead
{
public:
    // Reads the header and the lists and finds where each run of contacts starts, which takes a
    // small part of the time of decoding them. The bytes are the whole file.
    explicit SharedRead(QByteArray bytes);
    explicit SharedRead(WholeFile::Result file);
    SharedRead(const SharedRead&) = delete;
    SharedRead& operator=(const SharedRead&) = delete;

    // Decodes runs of contacts until none is left to take. Any number of threads at once.
    void help();
    // Helps, waits for the runs that other threads are still decoding, and on success hands
    // the lists and contacts over to the document, untouched otherwise. Called once.
    Result finish(ContactDocument& document);

private:
    void prepare();
    bool decodeRun(ArchiveReader& ar, qsizetype run);

    WholeFile::Result m_file;
    QByteArrayView m_view;
    Result m_result = Result::Ok;
    QList<CListe> m_lists;
    QList<CAbonne> m_contacts;
    // The array's elements, taken once: each thread writes the contacts of its own runs only,
    // and nothing resizes the array until every run is done.
    CAbonne* m_slots = nullptr;
    qsizetype m_count = 0;
    // Where each run of contacts starts in the bytes, and where the last one ends.
    std::vector<qsizetype> m_runStarts;
    std::atomic<qsizetype> m_nextRun{0};
    std::atomic<qsizetype> m_runsDone{0};
    std::atomic<bool> m_failed{false};
};
