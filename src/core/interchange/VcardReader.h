#pragma once

#include "interchange/VcardImportContext.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QString>
#include <functional>
#include <optional>

class CAbonne;
class ContactDocument;

// Reads business cards. Cards of version 2.1 are read the way the program always read them,
// bytes taken in code page 1252; cards of versions 3.0 and 4.0 (folded lines, escaped
// characters, UTF-8), quoted-printable values and UTF-8 text are understood as well.
class VcardReader
{
public:
    // Larger files are no business cards; they are refused before being read.
    static constexpr qint64 MaxFileSize = 64 * 1024 * 1024;

    explicit VcardReader(VcardImportContext context);

    // Whether the bytes start like a card ("BEGIN:VCARD", spaces allowed around the colon).
    static bool startsWithCard(QByteArrayView bytes);

    // Reads the card that starts at the beginning of the bytes into a new contact, fix-ups
    // included; nothing when the bytes are no card. The name of the result may be empty (such a
    // contact is not added). next receives the offset just after the card's END line (the end of
    // the bytes when there is none).
    std::optional<CAbonne> parseCard(QByteArrayView bytes, qsizetype* next = nullptr) const;

    // Inserts the first card of the bytes into the document; the new index, or -1. messageId
    // gets 1025 when the document is full, else 0.
    int importFirstCard(QByteArrayView bytes, ContactDocument& document, int* messageId = nullptr) const;
    int importFile(const QString& path, ContactDocument& document, int* messageId = nullptr) const;

    // Every card of a file holding several (address-book exports); the number of contacts added.
    int importAllCards(QByteArrayView bytes, ContactDocument& document, int* messageId = nullptr) const;

    // What importFiles did with one file.
    struct FileOutcome
    {
        bool read = false; // the file could be read
        int added = 0;     // contacts taken from it
        int messageId = 0; // 1025 when the document was full before or while it was read
    };
    // How a long import reports: total is called once with the number of cards found, step
    // after each card with the number done so far; step returning false cancels the import.
    struct Progress
    {
        std::function<void(int total)> total;
        std::function<bool(int done)> step;
    };

    // Reads the first card (or every card) of each file, then merges all the contacts into the
    // document at once, in the order importFile one file after the other would give. A
    // cancelled import adds nothing (cancelled, when given, tells).
    QList<FileOutcome> importFiles(const QStringList& paths, bool allCards, ContactDocument& document,
                                   const Progress& progress = {}, bool* cancelled = nullptr) const;
    // The same reading without the merge: the contacts importFiles would add, in that order, for
    // a document that holds existing contacts; nothing when the progress cancelled it.
    std::optional<QList<CAbonne>> readFiles(const QStringList& paths, bool allCards, qsizetype existing,
                                            QList<FileOutcome>& outcomes, const Progress& progress = {}) const;

    // The file's bytes, or nothing when it cannot be opened or is too large.
    static std::optional<QByteArray> readFile(const QString& path);

    // The colon that ends the name of a content line; parameter values of 3.0 and 4.0 cards may
    // be quoted and hold colons of their own. -1 when there is none outside quotes.
    static qsizetype colonOutsideQuotes(QByteArrayView line);
    // Names and parameters compare without case; only ASCII letters are raised.
    static QByteArray upperAscii(QByteArrayView text);

    // The decoded values one import shares among its cards; the reader's own.
    class SharedTexts;

private:
    std::optional<CAbonne> parseCard(QByteArrayView bytes, bool fileIsUtf8, SharedTexts* shared, qsizetype* next) const;
    // Appends the file's cards to pending while the document and pending together stay below
    // the contact limit; the number appended.
    int collectCards(QByteArrayView bytes, bool allCards, qsizetype existing, QList<CAbonne>& pending,
                     SharedTexts& shared, int* messageId, const std::function<bool()>& step = {}) const;
    // Where each card of the bytes starts (every card, or the first when it opens the bytes).
    static QList<qsizetype> cardStarts(QByteArrayView bytes, bool allCards);

    VcardImportContext m_context;
};
