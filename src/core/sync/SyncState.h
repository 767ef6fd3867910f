#pragma once

#include <QHash>
#include <QList>
#include <QString>

// What the last sync of one contact file left behind, kept beside the program's settings (the
// contact file's format has no room for it): the address book synced with and, for each of its
// cards, the path, ETag and UID on the server with a fingerprint of the local contact as it was
// then. A contact is recognised by its fingerprint alone, so no identifier is stored in it.
class SyncState
{
public:
    struct Entry
    {
        QString href;
        QString etag;
        QString uid;
        QByteArray fingerprint;
        // Name and first name as last synced: they pair a contact changed here with its card.
        QString name;
        QString firstName;
    };

    QString server;      // the address the user gave
    QString user;
    QString addressBook; // the address book's full address, once found
    QString syncToken;   // the server's token after the last complete listing
    QList<Entry> entries;

    bool isEmpty() const { return entries.isEmpty() && syncToken.isEmpty(); }
    // Whether the state was made with these settings; otherwise it does not apply.
    bool matches(const QString& serverUrl, const QString& userName) const;
    void reset(const QString& serverUrl, const QString& userName);

    // A missing file is an empty state; a damaged one too (errorText tells), since the next sync
    // then starts afresh and matches by content and name rather than lose anything.
    bool load(const QString& path, QString* errorText = nullptr);
    // Written through a temporary file renamed over the old one.
    bool save(const QString& path, QString* errorText = nullptr) const;

    // The state file of a contact file: in the folder "Zorvik-sync" beside the settings file,
    // named after the contact file's full path. Earlier versions kept the state of every server
    // there; it is now only read, for a server that has no file of its own yet (forServer).
    static QString pathFor(const QString& settingsFile, const QString& contactFile);
    // The state of that contact file with one account and address book: each server keeps what
    // it knows, so syncing with another and back deletes nothing twice and brings nothing back.
    static QString forServer(const QString& contactFileState, const QString& serverUrl, const QString& userName,
                             const QString& addressBook);
};
