#pragma once

#include "data/CAbonne.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <functional>

class ContactDocument;

// Reads the fixed-record contact files of version 1.0 ("ZORVIK 1.0 ABONNES ") into contacts of
// the current model. A file that ends inside a record keeps the contacts built before it.
class Version10Import
{
public:
    enum class Result { Ok, CannotOpen, BadFormat, TooMany, Truncated };

    // Loads a picture file as a contact photo; false leaves no photo. Without one, CImage::LoadFile.
    using PhotoLoader = std::function<bool(const QString& path, CImage& photo)>;

    struct Outcome
    {
        Result result = Result::CannotOpen;
        int declared = 0; // the record count of the header
        QList<CAbonne> contacts;
    };

    static constexpr int SignatureSize = 20;
    static constexpr int HeaderBlockSize = 1024;
    static constexpr int RecordSize = 1024;
    static constexpr qint64 MaxVoiceSize = 64 * 1024 * 1024;
    static constexpr qint64 MaxFileSize = 256 * 1024 * 1024;

    // Builds the contacts of the file; existingCount is the size of the document they are meant
    // for (TooMany when the two reach 20000 together, before anything is read).
    static Outcome read(QByteArrayView bytes, int existingCount, const PhotoLoader& loadPhoto = {});

    // Reads the file and inserts its contacts, with the lists mask given, at their sorted places.
    // For Truncated the contacts read before the end of the data are inserted too.
    static Outcome importFile(ContactDocument& document, const QString& path, quint64 listsMask,
                              const PhotoLoader& loadPhoto = {});

    // The text that reports the result (0 for Ok): 1028, 1029, 1025; 1028 for a truncated file.
    static int messageId(Result result);

    // The default photo names of the categories 0 to 16.
    static QString categoryPhoto(int category);
};
