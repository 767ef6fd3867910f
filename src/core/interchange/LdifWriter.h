#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class ContactDocument;

// The LDIF export for mail programs' address books: one person entry per e-mail address of each
// chosen contact, then one group entry per list that has some of them as members.
class LdifWriter
{
public:
    // utf8: every character in its UTF-8 form (the euro sign and the other characters that code
    // page 1252 places at 0x80-0x9F included). Otherwise the text is written in code page 1252,
    // and only a line holding a character that the code page lacks is written in UTF-8.
    static QByteArray write(const ContactDocument& document, const QList<int>& contactIndices, bool utf8);

    // Writes the file, replacing an existing one; 0, or the text number 1090 on failure.
    static int save(const QString& path, const ContactDocument& document, const QList<int>& contactIndices, bool utf8);

    // A name without extension gets ".ldif".
    static QString withExtension(const QString& path);
};
