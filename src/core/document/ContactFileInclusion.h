#pragma once

#include "data/ContactFile.h"

// Merges the contacts of another contact file (any version) into a document. The other file's
// lists are discarded and every included contact gets the given lists mask instead.
// Nothing is added unless the whole file reads well and the limit is not reached.
class ContactFileInclusion
{
public:
    enum class Result { Ok, CannotOpen, BadFormat, OldCountriesMissing, TooMany, Damaged };

    struct Outcome
    {
        Result result = Result::CannotOpen;
        int added = 0;
    };

    static Outcome include(ContactDocument& document, QByteArrayView bytes, quint64 listsMask,
                           const ContactFile::ConversionProvider& conversion = {});
    static Outcome includeFile(ContactDocument& document, const QString& path, quint64 listsMask,
                               const ContactFile::ConversionProvider& conversion = {});

    // The text that reports the result (0 for Ok): 1028, 1029, 1154, 1025.
    static int messageId(Result result);
};
