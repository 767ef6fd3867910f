#pragma once

#include "data/CAbonne.h"
#include "interchange/Vcard30Writer.h"
#include "interchange/VcardImportContext.h"
#include "sync/CardDavClient.h"
#include "sync/DavXml.h"
#include "sync/SyncState.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <optional>

class ContactDocument;
class CountryTable;

// Two-way synchronisation of a contact document with one CardDAV address book, without blocking:
// start() returns at once, progress() and finished() follow in the caller's thread.
//
// Nothing is ever lost: a contact changed on both sides keeps both versions (the server's as a
// second contact marked in its annotation); a deletion meets a change and the change wins. The
// server is read completely before the document changes; the document changes in memory only,
// and when the server fails midway the document and the state still agree with each other, so
// the caller saves the document first, then the state, and the next sync finishes the work.
class CardDavSync : public QObject
{
    Q_OBJECT

public:
    struct Settings
    {
        QUrl server;          // an address book, a principal, or just the server
        QString user;
        QString password;
        QString addressBook;  // the name or last path part of the address book; empty: the first
        // When the account has no such address book: make one (named addressBook, or "Contacts")
        // in the user's address book home, then sync with it.
        bool createAddressBook = false;
    };

    struct Report
    {
        // Failed: nothing changed, neither the document nor the state. Partial: some work was
        // done and both must be saved (the document first) for the next sync to finish it.
        enum class Outcome { Done, Partial, Failed };
        Outcome outcome = Outcome::Failed;
        int messageId = 0;    // the text telling what failed (0 when nothing did)
        QString detail;       // the server's or the network's words, for that text
        int addedLocal = 0;
        int changedLocal = 0;
        int deletedLocal = 0;
        int addedRemote = 0;
        int changedRemote = 0;
        int deletedRemote = 0;
        int conflicts = 0;
        int notAdded = 0;     // server cards left out because the document is full
        QString addressBookUrl;
        QString addressBookName;
        bool addressBookCreated = false;
        // The sync found no address book that creating one would have helped (20323, 20324).
        bool canCreateAddressBook() const { return outcome == Outcome::Failed && (messageId == 20323 || messageId == 20324); }

        bool documentChanged() const { return addedLocal + changedLocal + deletedLocal > 0; }
        // The end summary (text 20330).
        QString summary() const;
        // What went wrong, in French; empty when nothing did.
        QString errorMessage() const;
    };

    CardDavSync(ContactDocument& document, SyncState& state, VcardImportContext context, QObject* parent = nullptr);
    ~CardDavSync() override;

    void start(const Settings& settings);
    // Stops at the next step; what was done is reported as a partial sync.
    void cancel();
    bool isRunning() const { return m_running; }

    // The countries whose rules tell that two phone numbers are one (a first sync meeting the same
    // people on both sides), and the home country of numbers written without one. Without a
    // table, numbers are compared by their digits. The table must outlive the sync.
    void setCountries(const CountryTable* table, qint32 homeCountryId)
    {
        m_countryTable = table;
        m_homeCountryId = homeCountryId;
    }
    static constexpr qint32 DefaultHomeCountry = 250;

    // The writer whose cards the sync sends, and whose fingerprints it keeps.
    const Vcard30Writer& writer() const { return m_writer; }
    // Requests that make no progress for this long fail (milliseconds).
    void setTransferTimeout(int ms) { m_client.setTransferTimeout(ms); }
    // Limits against a server that never ends: a whole sync, one request, one answer's size.
    void setDeadline(int ms) { m_deadlineMs = ms; }
    void setRequestDeadline(int ms) { m_client.setRequestDeadline(ms); }
    void setMaxAnswerSize(qint64 bytes) { m_client.setMaxAnswerSize(bytes); }
    static constexpr int DefaultDeadlineMs = 3 * 60 * 60 * 1000;

signals:
    void progress(int done, int total);
    void finished(const CardDavSync::Report& report);

private:
    // One change to send to the server.
    struct Push
    {
        enum Kind { Create, Update, Delete };
        Kind kind = Create;
        CAbonne contact;
        QString href;
        QString uid;
        QString etag;
        QByteArray original; // the card on the server, patched rather than replaced
        int retries = 0;
    };
    // A server card read into a contact.
    struct Card
    {
        bool ok = false;
        CAbonne contact;
        QString uid;
        QByteArray bytes;
    };

    void discover(const QUrl& url, int step);
    void listCollections(const QUrl& home);
    void createAddressBook(const QUrl& home);
    void list();
    void listWithPropfind();
    void onListed(const DavXml::MultiStatus& status, bool complete);
    void fetch(QStringList hrefs, std::function<void()> then);
    void reconcile();
    void pushNext();
    void pushReply(const Push& push, const CardDavClient::Reply& reply);
    void confirmToken();
    void fetchOne(const Push& push, std::function<void(const QString& etag, const Card& card)> then);
    Card readCard(const QByteArray& bytes) const;
    void setEntry(qsizetype index, const QString& href, const QString& etag, const QString& uid, const CAbonne& contact);
    qsizetype addEntry(const QString& href, const QString& etag, const QString& uid, const CAbonne& contact);
    void dropEntry(const QString& href);
    bool insertIntoDocument(const CAbonne& contact);
    CAbonne conflictCopy(const Card& card, const CAbonne& local) const;
    void fail(int messageId, const QString& detail = QString());
    void failFrom(const CardDavClient::Reply& reply);
    // The listing of a 207 answer; nothing, the sync failed, for any other answer or a damaged one.
    std::optional<DavXml::MultiStatus> multiStatus(const CardDavClient::Reply& reply);
    void finish();
    QUrl urlOf(const QString& href) const;

    ContactDocument& m_document;
    SyncState& m_state;
    SyncState m_stateBefore; // the state as start() found it, put back when the sync fails
    VcardImportContext m_context;
    Vcard30Writer m_writer;     // the fingerprints'
    Vcard30Writer m_cardWriter; // the cards sent, photo included
    CardDavClient m_client;
    Settings m_settings;
    const CountryTable* m_countryTable = nullptr;
    qint32 m_homeCountryId = DefaultHomeCountry;
    Report m_report;
    QUrl m_addressBook;
    bool m_running = false;
    bool m_cancelled = false;
    bool m_timedOut = false;     // the whole sync passed its deadline
    int m_deadlineMs = DefaultDeadlineMs;
    QTimer* m_deadline = nullptr;
    bool m_rediscovered = false;
    bool m_changedDocument = false; // the reconciliation changed the document
    bool m_reconciled = false;      // the document or the state may have changed

    struct Fetched
    {
        QString etag;
        QByteArray card;
    };
    QHash<QString, QString> m_listing;    // href -> etag, as the server listed them
    QSet<QString> m_removed;              // hrefs a sync report gave as removed
    bool m_complete = false;              // the listing holds every card
    QString m_newToken;
    QHash<QString, Fetched> m_fetched;
    int m_fetchTotal = 0;
    QList<QByteArray> m_prints; // the contacts' fingerprints, from the listing to the reconciliation
    QHash<QString, qsizetype> m_entryIndex; // href -> index into the state's entries
    QList<Push> m_pushes;
    QHash<QString, QString> m_writtenHere; // href -> ETag of the cards this sync sent
    QSet<QString> m_deletedHere;           // hrefs this sync deleted
    int m_pushTotal = 0;
    int m_pushed = 0;
};

Q_DECLARE_METATYPE(CardDavSync::Report)
