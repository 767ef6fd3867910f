#pragma once

#include "data/ContactDocument.h"
#include "secrets/SecretStore.h"
#include "sync/CardDavSync.h"
#include "sync/SyncState.h"

#include <QObject>
#include <QString>

// One sync of a contact file on disk, start to end: reads the file and its sync state, syncs,
// then saves the file and after it the state (in that order: a failure between the two leaves a
// state that the next sync reads as "changed on both sides", which keeps both versions, never as
// a reason to overwrite the server). Asynchronous like the sync itself.
class ContactFileSync : public QObject
{
    Q_OBJECT

public:
    struct Result
    {
        CardDavSync::Report report;
        bool fileSaved = false;   // the contact file changed on disk
        int saveMessageId = 0;    // 20334 (file) or 20328 (state) when saving failed
        QString saveDetail;
        bool loadFailed = false;  // the contact file could not be read: nothing was done
        int loadMessageId = 0;

        // Cards left out because the contact file is full make the sync incomplete, not done.
        bool ok() const
        {
            return !loadFailed && saveMessageId == 0 && report.outcome == CardDavSync::Report::Outcome::Done
                && report.notAdded == 0;
        }
        // Everything to tell the user when something went wrong; empty otherwise.
        QString errorMessage() const;
    };

    // stateFile: SyncState::pathFor() of the contact file; each server's state is kept beside it.
    ContactFileSync(QString contactFile, QString stateFile, VcardImportContext context, QObject* parent = nullptr);
    // The state file the last start() used.
    QString stateFile() const { return m_serverStateFile; }

    // As CardDavSync::setCountries.
    void setCountries(const CountryTable* table, qint32 homeCountryId) { m_engine.setCountries(table, homeCountryId); }

    void start(const CardDavSync::Settings& settings);
    void cancel();
    bool isRunning() const;

    // The key under which the password of that account is kept in the secret store: the user and
    // the server's origin (scheme, host, port), so that a password goes to no other server.
    static QString secretKey(const QUrl& server, const QString& user);
    // The key earlier versions kept it under: the user and the full address given. It names the
    // same origin, so a password found there is read, and kept again under secretKey().
    static QString legacySecretKey(const QUrl& server, const QString& user);
    // The password of that account from the secret store, waiting for it (the command line).
    static SecretStore::Result readSecret(const QUrl& server, const QString& user);
    // The same without waiting (the window); `done` runs in the caller's thread unless context goes.
    static void readSecretAsync(const QUrl& server, const QString& user, QObject* context,
                                std::function<void(const SecretStore::Result&)> done);

signals:
    void progress(int done, int total);
    void finished(const ContactFileSync::Result& result);

private:
    void onFinished(const CardDavSync::Report& report);

    QString m_contactFile;
    QString m_stateFile;       // the contact file's, as the caller gives it
    QString m_serverStateFile; // the contact file's with the server of the running sync
    ContactDocument m_document;
    SyncState m_state;
    CardDavSync m_engine;
};

Q_DECLARE_METATYPE(ContactFileSync::Result)
