#pragma once

#include "data/ContactDocument.h"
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

        bool ok() const { return !loadFailed && saveMessageId == 0 && report.outcome == CardDavSync::Report::Outcome::Done; }
        // Everything to tell the user when something went wrong; empty otherwise.
        QString errorMessage() const;
    };

    ContactFileSync(QString contactFile, QString stateFile, VcardImportContext context, QObject* parent = nullptr);

    void start(const CardDavSync::Settings& settings);
    void cancel();
    bool isRunning() const;

    // The key under which the password of that account is kept in the secret store.
    static QString secretKey(const QUrl& server, const QString& user);

signals:
    void progress(int done, int total);
    void finished(const ContactFileSync::Result& result);

private:
    void onFinished(const CardDavSync::Report& report);

    QString m_contactFile;
    QString m_stateFile;
    ContactDocument m_document;
    SyncState m_state;
    CardDavSync m_engine;
};

Q_DECLARE_METATYPE(ContactFileSync::Result)
