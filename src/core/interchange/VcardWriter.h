#pragma once

#include "interchange/CountryLookup.h"
#include "interchange/VcardExportOptions.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class CAbonne;

// Writes contacts as vCard 2.1 files, one per contact. Text that code page 1252 holds is
// written as its bytes; a property holding any other character is written in UTF-8 and says so
// with CHARSET=UTF-8, so that no character is lost.
class VcardWriter
{
public:
    struct Report
    {
        int messageId = 0;        // 0, or 1084 when a file could not be created or written
        QStringList files;        // the files written, in order
        QList<int> photoFailures; // indices (into the given contacts) whose photo was left out (text 1051)
        int skipped = 0;          // contacts left out for having no e-mail address
    };

    VcardWriter(const VcardExportOptions& options, CountryLookup countries);

    // Whether the options leave this contact out (no e-mail address while that is required).
    bool skips(const CAbonne& contact) const;
    // The whole card; photoFailed tells whether a requested photo could not be included.
    QByteArray card(const CAbonne& contact, bool* photoFailed = nullptr) const;

    // Writes each contact that is not skipped into the options' folder (the current folder when
    // empty), under "Name First.vcf" or the first free "Name First #n.vcf". Stops at the first
    // file that cannot be created for another reason than its existence.
    Report exportContacts(const QList<CAbonne>& contacts) const;

    // "Name First" or "Name", made safe as one file name.
    static QString baseFileName(const CAbonne& contact);
    // The first name of the series that does not exist yet in the folder, or an empty text.
    static QString freeFileName(const QString& folder, const QString& baseName);

    // The 1051 text filled with the contact's name and first name.
    static QString photoFailureText(const CAbonne& contact);

private:
    VcardExportOptions m_options;
    CountryLookup m_countries;
};
