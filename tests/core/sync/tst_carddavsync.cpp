/*
 * Drives the sync engine between a ContactDocument and two real servers, while plain HTTP requests
 * play the phone that changes cards in between. The global data runs the tests once per server,
 * and init() points server() at the one whose turn it is. Most tests go through sync(), which
 * makes a new engine for each call, so what one run knows of the last is held in the SyncState
 * passed in. Both servers live as long as the test object and keep their books, so each test needs
 * a book name of its own. Many end with one more sync that must find nothing to do, since a
 * wrongly recorded state would show there.
 */
#include "RadicaleServer_helper.h"
#include "ScriptedHttpServer_helper.h"

#include "app/StringTable.h"
#include "data/ContactDocument.h"
#include "data/ContactFile.h"
#include "data/Limits.h"
#include "interchange/Base64Text.h"
#include "interchange/VcardReader.h"
#include "sync/CardDavSync.h"
#include "sync/CardMapping.h"
#include "sync/ContactFileSync.h"
#include "sync/SyncState.h"

#include <QSignalSpy>
#include <QtTest>
#include "TestMain.h"

// Two-way sync against a real Radicale. Each test works in an address book of its own.
class tst_CardDavSync : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data();
    void initTestCase();
    void init();
    void firstSyncUploadsAndSecondDoesNothing();
    void serverChangeArrivesAndLocalDataStays();
    void localChangeGoesUpKeepingTheCardsOwnProperties();
    void deletionsPropagateBothWays();
    void phoneDeletionsOfCardsThisSyncSentArrive();
    void twoServersAlternatingResurrectNothing();
    void changeOnBothSidesKeepsBothVersions();
    void deletedHereButChangedThereComesBack();
    void firstSyncMergesByUniqueName();
    void firstSyncMeetsThePeopleWrittenDifferently();
    void wrongCredentialsChangeNothing_data();
    void wrongCredentialsChangeNothing();
    void refusedAddressesAndMissingBooks_data();
    void refusedAddressesAndMissingBooks();
    void vanishingServerLeavesStateConsistent();
    void unchangedCardsStayAndChangedOnesKeepWhatIsNotModelled();
    void photosTravelBothWays();
    void addressBookCreatedWhenAsked();
    void fullContactFileReportsCardsLeftOut();
    void twoMachinesAndAPhoneSeeTheSameContacts();

private:
    CardDavSync::Report sync(ContactDocument& document, SyncState& state, const QString& book,
                             const QString& password = {}, std::function<void(CardDavSync&)> prepare = {},
                             const QString& user = {}, bool createAddressBook = false);
    QString hrefOf(const SyncState& state, const QString& name) const;

    // The server of the current row; init() sets it before each test runs.
    RadicaleServer& server() { return *m_current; }

    RadicaleServer m_radicale{RadicaleServer::Kind::Radicale};
    RadicaleServer m_xandikos{RadicaleServer::Kind::Xandikos};
    RadicaleServer* m_current = &m_radicale;
};

namespace {

CAbonne contact(const QString& name, const QString& firstName = QStringLiteral("Jean"))
{
    CAbonne c;
    c.name = name;
    c.firstName = firstName;
    CTelephone phone;
    phone.type = CTelephone::Mobile;
    phone.number = QStringLiteral("06 12 34 56 78");
    phone.zone = QStringLiteral("zone locale");
    phone.annotation = QStringLiteral("le soir");
    c.phones.append(phone);
    CAdresse mail;
    mail.type = CAdresse::Email;
    mail.text = name.toLower() + QStringLiteral("@example.org");
    c.addresses.append(mail);
    return c;
}

// Both names must match exactly, and the first match wins. It gives -1 when there is none, so a
// caller that uses the result directly as an index needs the contact to be there.
int indexOf(const ContactDocument& document, const QString& name, const QString& firstName = QStringLiteral("Jean"))
{
    for (qsizetype i = 0; i < document.contacts.size(); ++i) {
        if (document.contacts[i].name == name && document.contacts[i].firstName == firstName)
            return int(i);
    }
    return -1;
}

// Counts by family name alone, so a copy whose first name was altered is still found.
int countNamed(const ContactDocument& document, const QString& name)
{
    return int(std::count_if(document.contacts.cbegin(), document.contacts.cend(),
                             [&name](const CAbonne& c) { return c.name == name; }));
}

// A card as a phone would write it. Its number differs from the one contact() gives, so a merge of
// the two leaves two numbers. The extra text goes in just before the end of the card and must be
// whole lines, each closed by CR LF.
QByteArray phoneCard(const QString& uid, const QString& name, const QString& extra = {})
{
    return QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:%1\r\nFN:Jean %2\r\nN:%2;Jean;;;\r\n"
                          "TEL;TYPE=CELL:07 00 00 00 01\r\n%3END:VCARD\r\n")
        .arg(uid, name, extra)
        .toUtf8();
}

} // namespace

void tst_CardDavSync::initTestCase_data()
{
    // Every test against both servers: they differ in what a sync report leaves out, in ETags
    // and in how they name and create address books.
    QTest::addColumn<int>("kind");
    QTest::newRow("radicale") << int(RadicaleServer::Kind::Radicale);
    QTest::newRow("xandikos") << int(RadicaleServer::Kind::Xandikos);
}

// Starts both servers whatever the row, because the test that alternates between them needs the
// two at once.
void tst_CardDavSync::initTestCase()
{
    for (RadicaleServer* s : {&m_radicale, &m_xandikos}) {
        const QString error = s->start();
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
}

// Called by Qt Test before each test function and each of its data rows, so the pointer is right
// before any book is made.
void tst_CardDavSync::init()
{
    QFETCH_GLOBAL(int, kind);
    m_current = kind == int(RadicaleServer::Kind::Xandikos) ? &m_xandikos : &m_radicale;
}

// Runs one sync to its end and returns its report, or a default one when nothing finished within
// 60 seconds. An empty user or password stands for the server's own account. The prepare function
// gets the engine before it starts, to set it up or connect to its signals.
CardDavSync::Report tst_CardDavSync::sync(ContactDocument& document, SyncState& state, const QString& book,
                                          const QString& password, std::function<void(CardDavSync&)> prepare,
                                          const QString& user, bool createAddressBook)
{
    // A new engine per call, as between two runs of the program: whatever must last has to be in
    // the document or the state.
    CardDavSync engine(document, state, VcardImportContext());
    // The program's own waiting time: a machine busy building lets Radicale answer late.
    if (prepare)
        prepare(engine);
    // Set up before start(), so that the signal cannot be missed.
    QSignalSpy finished(&engine, &CardDavSync::finished);
    CardDavSync::Settings settings;
    settings.server = server().root();
    settings.user = user.isEmpty() ? server().user() : user;
    settings.password = password.isEmpty() ? server().password() : password;
    settings.addressBook = book;
    settings.createAddressBook = createAddressBook;
    engine.start(settings);
    // The spy is looked at first: if the signal had already come, wait() would sit out its time
    // for a second one.
    if (finished.isEmpty() && !finished.wait(60000))
        return {};
    return finished.first().first().value<CardDavSync::Report>();
}

// Finds the server path recorded for a contact of that family name. Callers resolve it against the
// root, and an empty result would resolve to the root itself, so ask for names that have been
// synced.
QString tst_CardDavSync::hrefOf(const SyncState& state, const QString& name) const
{
    for (const SyncState::Entry& entry : state.entries) {
        if (entry.name == name)
            return entry.href;
    }
    return {};
}

// Uploads into an empty book, then syncs again with the same document and state. The second run
// must move nothing in either direction.
void tst_CardDavSync::firstSyncUploadsAndSecondDoesNothing()
{
    server().addAddressBook(QStringLiteral("first"));
    ContactDocument document;
    // Tens of cards, so that the test takes seconds on a busy machine; the large figures are the bench's.
    constexpr int Count = 40;
    // The numbers are padded to three digits, Nom000 to Nom039, so every contact has a name and a
    // mail address of its own.
    for (int i = 0; i < Count; ++i)
        document.insertContact(contact(QStringLiteral("Nom%1").arg(i, 3, 10, QLatin1Char('0'))));
    SyncState state;
    CardDavSync::Report report = sync(document, state, QStringLiteral("first"));
    QVERIFY2(report.outcome == CardDavSync::Report::Outcome::Done, qPrintable(report.errorMessage()));
    QCOMPARE(report.addedRemote, Count);
    // Counts are added up and compared with 0 in one go: since none can be negative, a zero sum
    // means that each of them is zero.
    QCOMPARE(report.addedLocal + report.changedLocal + report.deletedLocal + report.conflicts, 0);
    QCOMPARE(state.entries.size(), Count);
    // The token is what the next sync hands the server to ask for the changes since this one.
    QVERIFY(!state.syncToken.isEmpty());
    // The account stays recorded: without it the next sync would take the state for another's.
    QCOMPARE(state.server, server().root().toString());
    QCOMPARE(state.user, server().user());
    QCOMPARE(state.addressBook, server().bookUrl(QStringLiteral("first")).toString());
    QCOMPARE(server().cards(QStringLiteral("first")).size(), Count);
    // Sending contacts up changes nothing in them, so the document must not ask to be saved.
    QVERIFY(!document.modified);

    report = sync(document, state, QStringLiteral("first"));
    QCOMPARE(report.outcome, CardDavSync::Report::Outcome::Done);
    QCOMPARE(report.addedRemote + report.changedRemote + report.deletedRemote, 0);
    QCOMPARE(report.addedLocal + report.changedLocal + report.deletedLocal + report.conflicts, 0);
    QCOMPARE(document.contacts.size(), Count);
    QCOMPARE(server().cards(QStringLiteral("first")).size(), Count);
}

// Changes a card on the server and checks that the change reaches the contact without wiping the
// fields that a card has no room for.
void tst_CardDavSync::serverChangeArrivesAndLocalDataStays()
{
    server().addAddressBook(QStringLiteral("remote-change"));
    ContactDocument document;
    CAbonne martin = contact(QStringLiteral("Martin"));
    // The annotation, the dossier and the keys exist in the document alone; the copy in martin is
    // what the result is compared with later.
    martin.annotation = QStringLiteral("voisin");
    martin.dossier = QStringLiteral("{\\rtf1 dossier}");
    CSecurite key;
    key.title = QStringLiteral("Digicode");
    key.secret = QStringLiteral("1234A");
    martin.keys.append(key);
    document.insertContact(martin);
    document.insertContact(contact(QStringLiteral("Bernard")));
    SyncState state;
    QCOMPARE(sync(document, state, QStringLiteral("remote-change")).addedRemote, 2);

    const QUrl url = server().root().resolved(QUrl(hrefOf(state, QStringLiteral("Martin"))));
    const RadicaleServer::Http current = server().request("GET", url);
    QCOMPARE(current.status, 200);
    QByteArray changed = current.body;
    // The new lines are slipped in before the end of the card as the server returned it, so the
    // rest stays byte for byte the same. TITLE arrives as the profession.
    changed.replace("END:VCARD", "TITLE:Pilote\r\nNICKNAME:Jeannot\r\nEND:VCARD");
    // If-Match ties the PUT to the version just read: the server refuses it if the card has
    // changed since.
    QVERIFY(server().request("PUT", url, changed, {{"If-Match", current.etag}}).status < 300);

    const CardDavSync::Report report = sync(document, state, QStringLiteral("remote-change"));
    QCOMPARE(report.outcome, CardDavSync::Report::Outcome::Done);
    QCOMPARE(report.changedLocal, 1);
    // A change that has just come down must not be sent back up.
    QCOMPARE(report.changedRemote + report.addedRemote, 0);
    QVERIFY(document.modified);
    const CAbonne& after = document.contacts[indexOf(document, QStringLiteral("Martin"))];
    QCOMPARE(after.profession, QStringLiteral("Pilote"));
    // What a card cannot carry stays as it was.
    QCOMPARE(after.annotation, QStringLiteral("voisin"));
    QCOMPARE(after.dossier, martin.dossier);
    QCOMPARE(after.keys, martin.keys);
    QCOMPARE(after.phones.size(), 1);
    // The phone is recognised as the one already there. Had it been replaced by the card's, its
    // zone and annotation would be gone.
    QCOMPARE(after.phones[0].zone, QStringLiteral("zone locale"));
    QCOMPARE(after.phones[0].annotation, QStringLiteral("le soir"));

    // And nothing more to do.
    const CardDavSync::Report again = sync(document, state, QStringLiteral("remote-change"));
    QCOMPARE(again.changedLocal + again.changedRemote + again.conflicts, 0);
}

// A card made elsewhere comes down, is edited here and goes up again: the same card must be
// updated, with the properties that the document does not hold still in it.
void tst_CardDavSync::localChangeGoesUpKeepingTheCardsOwnProperties()
{
    server().addAddressBook(QStringLiteral("local-change"));
    ContactDocument document;
    SyncState state;
    // A card made by a phone, with properties the program has no field for.
    const QUrl url = server().bookUrl(QStringLiteral("local-change")).resolved(QUrl(QStringLiteral("phone-1.vcf")));
    // With If-None-Match set to * the PUT succeeds only where no card exists yet, and 201 says
    // that one was created.
    QCOMPARE(server().request("PUT", url, phoneCard(QStringLiteral("phone-1"), QStringLiteral("Petit"),
                                                    QStringLiteral("NICKNAME:Titi\r\nX-PHONE-RING:bell\r\n")),
                              {{"If-None-Match", "*"}})
                 .status,
             201);
    CardDavSync::Report report = sync(document, state, QStringLiteral("local-change"));
    QCOMPARE(report.addedLocal, 1);
    const int index = indexOf(document, QStringLiteral("Petit"));
    QVERIFY(index >= 0);
    QCOMPARE(document.contacts[index].phones.size(), 1);

    CAbonne edited = document.contacts[index];
    edited.company = QStringLiteral("Nordalune");
    document.replaceContact(index, edited);
    report = sync(document, state, QStringLiteral("local-change"));
    QCOMPARE(report.outcome, CardDavSync::Report::Outcome::Done);
    // Counted as a change, not an addition: the contact is still tied to the phone's card, and a
    // second card beside it would be a duplicate.
    QCOMPARE(report.changedRemote, 1);
    QCOMPARE(report.addedRemote + report.conflicts, 0);

    const RadicaleServer::Http card = server().request("GET", url);
    // The new company is there, the two lines that only the phone knows are too, and the UID is
    // the phone's own, which keeps the card the same one for other clients.
    QVERIFY(card.body.contains("ORG:Nordalune"));
    QVERIFY(card.body.contains("NICKNAME:Titi"));
    QVERIFY(card.body.contains("X-PHONE-RING:bell"));
    QVERIFY(card.body.contains("UID:phone-1"));
    QCOMPARE(server().cards(QStringLiteral("local-change")).size(), 1);
}

// Of three synced contacts one is deleted here and another on the server; one sync must carry out
// both deletions and leave the third alone.
void tst_CardDavSync::deletionsPropagateBothWays()
{
    server().addAddressBook(QStringLiteral("deletions"));
    ContactDocument document;
    document.insertContact(contact(QStringLiteral("Gardé")));
    document.insertContact(contact(QStringLiteral("Local")));
    document.insertContact(contact(QStringLiteral("Distant")));
    SyncState state;
    QCOMPARE(sync(document, state, QStringLiteral("deletions")).addedRemote, 3);

    document.removeContacts({indexOf(document, QStringLiteral("Local"))});
    // The path is taken from the state because the sync chose it when it uploaded the card.
    const QUrl remote = server().root().resolved(QUrl(hrefOf(state, QStringLiteral("Distant"))));
    // Any 2xx is a success for DELETE; Radicale answers 200, others 204.
    const int deleted = server().request("DELETE", remote).status;
    QVERIFY2(deleted >= 200 && deleted <= 299, qPrintable(QString::number(deleted)));

    const CardDavSync::Report report = sync(document, state, QStringLiteral("deletions"));
    QCOMPARE(report.outcome, CardDavSync::Report::Outcome::Done);
    // A deletion is counted on the side where the sync performs it: "Local" went here, so its card
    // is removed there; "Distant" went there, so its contact is removed here.
    QCOMPARE(report.deletedRemote, 1);
    QCOMPARE(report.deletedLocal, 1);
    QCOMPARE(document.contacts.size(), 1);
    QCOMPARE(document.contacts[0].name, QStringLiteral("Gardé"));
    QCOMPARE(server().cards(QStringLiteral("deletions")).size(), 1);
    // Entries of deleted contacts must go as well; one left behind would describe a card that no
    // longer exists.
    QCOMPARE(state.entries.size(), 1);
}

// Deletes on the server cards that this very state uploaded. The contacts are still in the
// document at that moment, and the sync must take them for deleted there, not for new ones to
// send.
void tst_CardDavSync::phoneDeletionsOfCardsThisSyncSentArrive()
{
    server().addAddressBook(QStringLiteral("phone-deletes"));
    ContactDocument document;
    for (int i = 0; i < 6; ++i)
        document.insertContact(contact(QStringLiteral("Tel%1").arg(i)));
    SyncState state;
    QCOMPARE(sync(document, state, QStringLiteral("phone-deletes")).addedRemote, 6);
    QVERIFY(!state.syncToken.isEmpty());

    // The phone deletes three of the cards this sync made; a server may leave a card made after
    // a token and deleted since out of the report for that token.
    for (const QString& name : {QStringLiteral("Tel1"), QStringLiteral("Tel3"), QStringLiteral("Tel4")}) {
        const int status = server().request("DELETE", server().root().resolved(QUrl(hrefOf(state, name)))).status;
        QVERIFY2(status >= 200 && status <= 299, qPrintable(QString::number(status)));
    }
    CardDavSync::Report report = sync(document, state, QStringLiteral("phone-deletes"));
    QVERIFY2(report.outcome == CardDavSync::Report::Outcome::Done, qPrintable(report.errorMessage()));
    QCOMPARE(report.deletedLocal, 3);
    // Nothing goes up: a contact sent again here would undo what the phone did.
    QCOMPARE(report.addedRemote + report.changedRemote + report.deletedRemote, 0);
    QCOMPARE(document.contacts.size(), 3);
    QCOMPARE(indexOf(document, QStringLiteral("Tel3")), -1);

    // A contact made here, sent, then deleted by the phone before the next sync: gone too.
    document.insertContact(contact(QStringLiteral("Ephemere")));
    QCOMPARE(sync(document, state, QStringLiteral("phone-deletes")).addedRemote, 1);
    // Added, sent and deleted again between two syncs, so the card's whole life on the server
    // falls after the token of the sync before.
    server().request("DELETE", server().root().resolved(QUrl(hrefOf(state, QStringLiteral("Ephemere")))));
    report = sync(document, state, QStringLiteral("phone-deletes"));
    QCOMPARE(report.deletedLocal, 1);
    QCOMPARE(indexOf(document, QStringLiteral("Ephemere")), -1);

    report = sync(document, state, QStringLiteral("phone-deletes"));
    QCOMPARE(report.addedLocal + report.changedLocal + report.deletedLocal + report.addedRemote
                 + report.changedRemote + report.deletedRemote + report.conflicts,
             0);
    QCOMPARE(server().cards(QStringLiteral("phone-deletes")).size(), 3);
}

// Works on a contact file on disk, through ContactFileSync, to check that a deletion learned from
// one server also reaches the other and does not come back from it.
void tst_CardDavSync::twoServersAlternatingResurrectNothing()
{
    // One contact file synced with this row's server and with the other one, in turn.
    RadicaleServer& first = server();
    // Whichever server the row has not chosen, so the two rows run the same story with the roles
    // swapped.
    RadicaleServer& second = &first == &m_radicale ? m_xandikos : m_radicale;
    first.addAddressBook(QStringLiteral("alternate"));
    second.addAddressBook(QStringLiteral("alternate"));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("contacts.zka"));
    ContactDocument document;
    for (const QString& name : {QStringLiteral("Un"), QStringLiteral("Deux"), QStringLiteral("Trois")})
        document.insertContact(contact(name));
    QCOMPARE(ContactFile::save(file, document), ContactFile::Result::Ok);
    // The path of the state is derived from the settings file and the contact file. Both servers
    // are synced with this one path, so what is known of the one must survive a sync with the
    // other.
    const QString stateFile = SyncState::pathFor(dir.filePath(QStringLiteral("settings.ini")), file);
    // One sync of the file with the given server. Each call builds a new ContactFileSync, so
    // contacts and state pass from one call to the next through the disk alone.
    const auto run = [&](RadicaleServer& target) {
        ContactFileSync sync(file, stateFile, VcardImportContext());
        QSignalSpy finished(&sync, &ContactFileSync::finished);
        CardDavSync::Settings settings;
        settings.server = target.root();
        settings.user = target.user();
        settings.password = target.password();
        settings.addressBook = QStringLiteral("alternate");
        sync.start(settings);
        if (finished.isEmpty() && !finished.wait(60000))
            return ContactFileSync::Result();
        return finished.first().first().value<ContactFileSync::Result>();
    };
    // Reads the file anew each time, so it shows what was really saved; sorted, so the order in
    // the file plays no part.
    const auto names = [&file] {
        ContactDocument read;
        ContactFile::load(file, read);
        QStringList out;
        for (const CAbonne& c : read.contacts)
            out << c.name;
        out.sort();
        return out;
    };
    QVERIFY(run(first).ok());
    QVERIFY(run(second).ok());
    // The three contacts went up to the first server and then, from the same file, to the second
    // as new cards there.
    QCOMPARE(first.cards(QStringLiteral("alternate")).size(), 3);
    QCOMPARE(second.cards(QStringLiteral("alternate")).size(), 3);

    // A phone of the first server deletes a card; the file follows, then the second server.
    const QString deleted = first.cards(QStringLiteral("alternate")).first();
    // Fetched before the deletion, since the contact's name is needed at the end and could not be
    // read afterwards.
    const QByteArray card = first.request("GET", first.root().resolved(QUrl(deleted))).body;
    QVERIFY(first.request("DELETE", first.root().resolved(QUrl(deleted))).status < 300);
    ContactFileSync::Result result = run(first);
    QVERIFY(result.ok());
    QCOMPARE(result.report.deletedLocal, 1);
    QCOMPARE(names().size(), 2);
    // The second server still holds the deleted card when the loop begins. If that card were taken
    // for a new one, the contact would return to the file and from there to the first server; two
    // rounds give it time to show.
    for (int round = 0; round < 2; ++round) {
        result = run(second);
        QVERIFY(result.ok());
        result = run(first);
        QVERIFY(result.ok());
        QCOMPARE(result.report.addedRemote + result.report.addedLocal, 0);
    }
    QCOMPARE(names().size(), 2);
    QCOMPARE(first.cards(QStringLiteral("alternate")).size(), 2);
    QCOMPARE(second.cards(QStringLiteral("alternate")).size(), 2);
    // Takes the family name out of the deleted card: "\nN:Deux;Jean;;;" gives "Deux", the three
    // characters before it being skipped. The newline in the search keeps the FN line from
    // matching.
    QVERIFY(!names().contains(QString::fromUtf8(card.mid(card.indexOf("\nN:") + 3).split(';').value(0))));
}

// Gives the same field a different value on each side between two syncs. Neither value may be
// lost, so the contact must end up twice, here and on the server.
void tst_CardDavSync::changeOnBothSidesKeepsBothVersions()
{
    server().addAddressBook(QStringLiteral("conflict"));
    ContactDocument document;
    document.insertContact(contact(QStringLiteral("Durand")));
    SyncState state;
    QCOMPARE(sync(document, state, QStringLiteral("conflict")).addedRemote, 1);

    CAbonne local = document.contacts[0];
    local.profession = QStringLiteral("version locale");
    document.replaceContact(0, local);
    const QUrl url = server().root().resolved(QUrl(hrefOf(state, QStringLiteral("Durand"))));
    const RadicaleServer::Http current = server().request("GET", url);
    QByteArray remote = current.body;
    // The title becomes the profession, so this collides with the local edit above.
    remote.replace("END:VCARD", "TITLE:version du serveur\r\nEND:VCARD");
    QVERIFY(server().request("PUT", url, remote, {{"If-Match", current.etag}}).status < 300);

    const CardDavSync::Report report = sync(document, state, QStringLiteral("conflict"));
    QCOMPARE(report.outcome, CardDavSync::Report::Outcome::Done);
    QCOMPARE(report.conflicts, 1);
    QCOMPARE(countNamed(document, QStringLiteral("Durand")), 2);
    QStringList professions;
    int marked = 0;
    for (const CAbonne& c : document.contacts) {
        professions << c.profession;
        // contact() leaves the annotation empty, so one that is filled must come from the sync,
        // which marks one of the two versions.
        if (!c.annotation.isEmpty())
            ++marked;
    }
    professions.sort();
    // Sorted first, because it does not matter which version comes first in the document.
    QCOMPARE(professions, QStringList({QStringLiteral("version du serveur"), QStringLiteral("version locale")}));
    QCOMPARE(marked, 1);
    QCOMPARE(document.contacts[indexOf(document, QStringLiteral("Durand"))].firstName, QStringLiteral("Jean"));
    // Both versions are on the server too, and the next sync is quiet.
    QCOMPARE(server().cards(QStringLiteral("conflict")).size(), 2);
    const CardDavSync::Report again = sync(document, state, QStringLiteral("conflict"));
    // A sync that took the two versions for a new conflict would add another copy each time.
    QCOMPARE(again.conflicts + again.addedRemote + again.changedRemote + again.addedLocal + again.changedLocal, 0);
}

// The contact is deleted here while its card is changed on the server. The change wins: what was
// written there is not thrown away for a deletion that did not know of it.
void tst_CardDavSync::deletedHereButChangedThereComesBack()
{
    server().addAddressBook(QStringLiteral("delete-change"));
    ContactDocument document;
    document.insertContact(contact(QStringLiteral("Retour")));
    SyncState state;
    QCOMPARE(sync(document, state, QStringLiteral("delete-change")).addedRemote, 1);
    document.removeContacts({0});
    const QUrl url = server().root().resolved(QUrl(hrefOf(state, QStringLiteral("Retour"))));
    const RadicaleServer::Http current = server().request("GET", url);
    QByteArray remote = current.body;
    remote.replace("END:VCARD", "NOTE:changé sur le téléphone\r\nEND:VCARD");
    QVERIFY(server().request("PUT", url, remote, {{"If-Match", current.etag}}).status < 300);

    const CardDavSync::Report report = sync(document, state, QStringLiteral("delete-change"));
    QCOMPARE(report.deletedRemote, 0);
    // Counted as an addition, because the document no longer had the contact when the card came
    // down.
    QCOMPARE(report.addedLocal, 1);
    QCOMPARE(document.contacts.size(), 1);
    QCOMPARE(document.contacts[0].notes, QStringLiteral("changé sur le téléphone"));
    QCOMPARE(server().cards(QStringLiteral("delete-change")).size(), 1);
}

// With an empty state nothing ties a contact to a card, so on a first sync the name has to.
// "Unique" is on both sides and must become one contact holding the data of both.
void tst_CardDavSync::firstSyncMergesByUniqueName()
{
    server().addAddressBook(QStringLiteral("merge"));
    const QUrl book = server().bookUrl(QStringLiteral("merge"));
    QCOMPARE(server().request("PUT", book.resolved(QUrl(QStringLiteral("a.vcf"))),
                              phoneCard(QStringLiteral("a"), QStringLiteral("Unique"),
                                        QStringLiteral("EMAIL:autre@example.net\r\n")))
                 .status,
             201);
    QCOMPARE(server().request("PUT", book.resolved(QUrl(QStringLiteral("b.vcf"))),
                              phoneCard(QStringLiteral("b"), QStringLiteral("Seul")))
                 .status,
             201);
    ContactDocument document;
    document.insertContact(contact(QStringLiteral("Unique")));
    document.insertContact(contact(QStringLiteral("Ici")));
    SyncState state;
    const CardDavSync::Report report = sync(document, state, QStringLiteral("merge"));
    QCOMPARE(report.outcome, CardDavSync::Report::Outcome::Done);
    QCOMPARE(document.contacts.size(), 3); // Unique merged, Seul added, Ici kept
    const CAbonne& merged = document.contacts[indexOf(document, QStringLiteral("Unique"))];
    // The number from contact() and the one from phoneCard(), neither of them replaced by the
    // other.
    QCOMPARE(merged.phones.size(), 2);
    QStringList mails;
    for (const CAdresse& a : merged.addresses)
        mails << a.text;
    QVERIFY(mails.contains(QStringLiteral("unique@example.org")));
    QVERIFY(mails.contains(QStringLiteral("autre@example.net")));
    // Two cards were there, a and b, and "Ici" makes the third. "Unique" must not have been sent
    // as a card of its own.
    QCOMPARE(server().cards(QStringLiteral("merge")).size(), 3);
    // The phone's card itself must now hold what was known only here: the merge goes both ways.
    const RadicaleServer::Http card = server().request("GET", book.resolved(QUrl(QStringLiteral("a.vcf"))));
    QVERIFY(card.body.contains("unique@example.org"));
    QVERIFY(card.body.contains("06 12 34 56 78"));
}

// A first sync where names, numbers and mail addresses are written differently on the two sides,
// and where two people share a name.
void tst_CardDavSync::firstSyncMeetsThePeopleWrittenDifferently()
{
    server().addAddressBook(QStringLiteral("people"));
    const QUrl book = server().bookUrl(QStringLiteral("people"));
    // Stores a card under its own uid as the file name and returns the HTTP status; the lines
    // passed in must each end with CR LF.
    const auto put = [&](const char* uid, const QByteArray& lines) {
        const QByteArray card = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + QByteArray(uid) + "\r\n" + lines + "END:VCARD\r\n";
        return server().request("PUT", book.resolved(QUrl(QString::fromLatin1(uid) + QStringLiteral(".vcf"))), card).status;
    };
    // Meets "DUPONT Helene" of the document: accents, capitals, the form of the number (+33 6
    // against 06) and the case of the mail address all differ, yet it is one person.
    QCOMPARE(put("h", "FN:H\xc3\xa9l\xc3\xa8ne Dupont\r\nN:Dupont;H\xc3\xa9l\xc3\xa8ne;;;\r\nTEL;TYPE=CELL:+33 6 12 34 56 78\r\n"
                      "EMAIL;TYPE=INTERNET:Helene.Dupont@Example.ORG\r\n"),
             201);
    // Two cards named Jean Martin, told apart by their numbers alone. The document lists its two
    // in the opposite order, so pairing them by position would swap them.
    QCOMPARE(put("m1", "FN:Jean Martin\r\nN:Martin;Jean;;;\r\nTEL;TYPE=HOME:07 99 88 77 66\r\n"), 201);
    QCOMPARE(put("m2", "FN:Jean Martin\r\nN:Martin;Jean;;;\r\nTEL;TYPE=CELL:0611223344\r\nTITLE:Plombier\r\n"), 201);
    QCOMPARE(put("s", "FN:Paul Seul\r\nN:Seul;Paul;;;\r\nTEL:01 23 45 67 89\r\n"), 201);

    // A contact with one number and, if given, one mail address. Unlike contact() it adds nothing
    // else, so one number per person can be expected after the merge.
    const auto person = [](const QString& name, const QString& first, const QString& number, const QString& mail) {
        CAbonne c;
        c.name = name;
        c.firstName = first;
        CTelephone phone;
        phone.number = number;
        c.phones.append(phone);
        if (!mail.isEmpty()) {
            CAdresse a;
            a.type = CAdresse::Email;
            a.text = mail;
            c.addresses.append(a);
        }
        return c;
    };
    ContactDocument document;
    document.insertContact(person(QStringLiteral("DUPONT"), QStringLiteral("Helene"), QStringLiteral("0612345678"),
                                  QStringLiteral("helene.dupont@example.org")));
    document.insertContact(person(QStringLiteral("Martin"), QStringLiteral("Jean"), QStringLiteral("06 11 22 33 44"), {}));
    document.insertContact(person(QStringLiteral("Martin"), QStringLiteral("Jean"), QStringLiteral("07 99 88 77 66"), {}));
    document.insertContact(person(QStringLiteral("Ici"), QStringLiteral("Anne"), QStringLiteral("04 00 00 00 01"), {}));
    SyncState state;
    CardDavSync::Report report = sync(document, state, QStringLiteral("people"));
    QVERIFY2(report.outcome == CardDavSync::Report::Outcome::Done, qPrintable(report.errorMessage()));
    QCOMPARE(report.addedLocal, 1);  // Paul Seul
    QCOMPARE(report.addedRemote, 1); // Anne Ici
    // Four contacts plus Paul Seul make five here, and four cards plus Anne Ici make five there; a
    // pair that was not recognised would raise both figures.
    QCOMPARE(document.contacts.size(), 5);
    QCOMPARE(server().cards(QStringLiteral("people")).size(), 5);
    // Each person once, each number once; the plumber is the Jean Martin of that number.
    for (const CAbonne& c : document.contacts)
        QVERIFY2(c.phones.size() == 1, qPrintable(c.name + c.phones.value(1).number));
    for (const CAbonne& c : document.contacts) {
        // The profession must be filled exactly where the number begins with 06: the card with
        // 0611223344 is the plumber's, and the Martin with 07 99 88 77 66 must have none.
        if (c.name == QLatin1String("Martin"))
            QCOMPARE(c.profession.isEmpty(), !c.phones.first().number.startsWith(QLatin1String("06")));
    }
    report = sync(document, state, QStringLiteral("people"));
    QCOMPARE(report.addedLocal + report.changedLocal + report.addedRemote + report.changedRemote + report.conflicts, 0);
}

void tst_CardDavSync::wrongCredentialsChangeNothing_data()
{
    QTest::addColumn<QString>("user");
    // An empty user makes sync() take the server's own, so that here the password alone is wrong.
    QTest::newRow("wrong password") << QString();
    // Another account: its state would not apply, yet a refused sync must not forget this one.
    QTest::newRow("unknown user") << QStringLiteral("mallory");
}

void tst_CardDavSync::wrongCredentialsChangeNothing()
{
    // Such a server would accept the wrong password, and the sync would go through.
    if (server().kind() == RadicaleServer::Kind::Xandikos)
        QSKIP("Xandikos has no authentication of its own");
    QFETCH(QString, user);
    // Gives each row its own book, for example credentials-wrong-password. Spaces become hyphens
    // because the name ends up in a folder and in a URL.
    const QString book = QStringLiteral("credentials-%1").arg(QTest::currentDataTag()).replace(u' ', u'-');
    server().addAddressBook(book);
    ContactDocument document;
    document.insertContact(contact(QStringLiteral("Secret")));
    SyncState state;
    QCOMPARE(sync(document, state, book).addedRemote, 1);
    // There is work waiting when the sync is refused: a deletion to pass on and a new contact to
    // send. Neither may be done or forgotten.
    document.removeContacts({0});
    document.insertContact(contact(QStringLiteral("Nouveau")));
    const QList<CAbonne> before = document.contacts;
    const SyncState stateBefore = state;
    const CardDavSync::Report report = sync(document, state, book, QStringLiteral("faux"), {}, user);
    QCOMPARE(report.outcome, CardDavSync::Report::Outcome::Failed);
    QCOMPARE(report.messageId, 20320);
    QVERIFY(!report.errorMessage().isEmpty());
    // The password that was tried must not be repeated in a message that may be shown or logged.
    QVERIFY(!report.errorMessage().contains(QStringLiteral("faux")));
    QCOMPARE(document.contacts, before);
    QCOMPARE(state.syncToken, stateBefore.syncToken);
    // The entry of the deleted contact has to stay: with it a later sync can still see that the
    // card was known and delete it on the server.
    QCOMPARE(state.entries.size(), 1);
    QCOMPARE(state.entries[0].href, stateBefore.entries[0].href);
    QCOMPARE(state.server, stateBefore.server);
    QCOMPARE(state.user, stateBefore.user);
    QCOMPARE(state.addressBook, stateBefore.addressBook);
    QCOMPARE(state.entries[0].fingerprint, stateBefore.entries[0].fingerprint);
    QCOMPARE(server().cards(book).size(), 1);
}

// A row gives either a book to look for on the running server or an address to use instead of it,
// with the message expected.
void tst_CardDavSync::refusedAddressesAndMissingBooks_data()
{
    QTest::addColumn<QString>("book");
    QTest::addColumn<QUrl>("address");
    QTest::addColumn<int>("messageId");
    // Basic credentials over plain http could be read on the way, so this address is refused; the
    // loopback servers of these tests use http and are accepted.
    QTest::newRow("plain http elsewhere") << QString() << QUrl(QStringLiteral("http://example.invalid/dav/")) << 20326;
    QTest::newRow("not http") << QString() << QUrl(QStringLiteral("ftp://127.0.0.1/")) << 20326;
    QTest::newRow("password in address") << QString() << QUrl(QStringLiteral("https://u:p@example.invalid/")) << 20326;
    // Without a scheme QUrl takes the text for a relative path, so there is no host to connect to.
    QTest::newRow("no scheme") << QString() << QUrl(QStringLiteral("dav.example.org/dav/")) << 20326;
    QTest::newRow("local file") << QString() << QUrl(QStringLiteral("file:///tmp/contacts/")) << 20326;
    QTest::newRow("missing book") << QStringLiteral("absent") << QUrl() << 20324;
    QTest::newRow("nothing listens") << QString() << QUrl(QStringLiteral("http://127.0.0.1:1/")) << 20321;
}

// Starts the engine itself rather than through sync(), because it has to look at the signal
// between start() and the first turn of the event loop.
void tst_CardDavSync::refusedAddressesAndMissingBooks()
{
    QFETCH(QString, book);
    QFETCH(QUrl, address);
    QFETCH(int, messageId);
    ContactDocument document;
    document.insertContact(contact(QStringLiteral("Reste")));
    SyncState state;
    CardDavSync engine(document, state, VcardImportContext());
    QSignalSpy finished(&engine, &CardDavSync::finished);
    CardDavSync::Settings settings;
    // Rows without an address use the running server, where the book they name is missing.
    settings.server = address.isEmpty() ? server().root() : address;
    settings.user = server().user();
    settings.password = server().password();
    settings.addressBook = book;
    engine.start(settings);
    // Even a refusal at once comes from the event loop: a caller that starts waiting for the end
    // after start() returns sees it.
    QCOMPARE(finished.size(), 0);
    QVERIFY(finished.wait(20000));
    const auto report = finished.first().first().value<CardDavSync::Report>();
    QCOMPARE(report.outcome, CardDavSync::Report::Outcome::Failed);
    QCOMPARE(report.messageId, messageId);
    QCOMPARE(document.contacts.size(), 1);
    QVERIFY(state.entries.isEmpty());
}

// Kills the server in the middle of an upload, then checks that the state holds just what was done
// and that a second sync, after a restart, finishes the rest without duplicates.
void tst_CardDavSync::vanishingServerLeavesStateConsistent()
{
    server().addAddressBook(QStringLiteral("vanish"));
    ContactDocument document;
    for (int i = 0; i < 40; ++i)
        document.insertContact(contact(QStringLiteral("Perte%1").arg(i, 2, 10, QLatin1Char('0'))));
    SyncState state;
    // The server is stopped from within the progress signal, when 10 of 40 steps are done; asking
    // for a total of 40 keeps progress with another total from setting it off. The connection
    // belongs to the engine and ends with it.
    const CardDavSync::Report cut = sync(document, state, QStringLiteral("vanish"), {}, [this](CardDavSync& engine) {
        connect(&engine, &CardDavSync::progress, &engine, [this](int done, int total) {
            if (total == 40 && done == 10)
                server().stop();
        });
    });
    QCOMPARE(cut.outcome, CardDavSync::Report::Outcome::Partial);
    QCOMPARE(cut.messageId, 20321);
    // At least 10 and not exactly 10, so the test does not depend on how many uploads beyond that
    // were completed.
    QVERIFY(cut.addedRemote >= 10);
    // One entry per card reported as uploaded. An entry too many would make the next sync believe
    // that a card exists, or existed, which was never confirmed.
    QCOMPARE(state.entries.size(), cut.addedRemote);
    QCOMPARE(document.contacts.size(), 40);

    // The state goes through its file, as between two runs of the program.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("state.json"));
    QVERIFY(state.save(path));
    SyncState reloaded;
    QVERIFY(reloaded.load(path));
    QCOMPARE(reloaded.entries.size(), state.entries.size());

    // Same port and same folder as before, so the paths in the state still hold and the cards
    // already sent are still there. The tests that follow need this server running too.
    const QString error = server().start();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const CardDavSync::Report rest = sync(document, reloaded, QStringLiteral("vanish"));
    QCOMPARE(rest.outcome, CardDavSync::Report::Outcome::Done);
    // The two runs share the 40 contacts between them, so none was sent twice. No contact may come
    // down either: that would be a card stored before the cut and not recognised afterwards.
    QCOMPARE(cut.addedRemote + rest.addedRemote, 40);
    QCOMPARE(rest.addedLocal, 0);
    QCOMPARE(document.contacts.size(), 40);
    QCOMPARE(server().cards(QStringLiteral("vanish")).size(), 40);
    QCOMPARE(reloaded.entries.size(), 40);
}

// Two documents with a state each stand for two machines sharing one book, with a phone as the
// third party. After changes in all three places, everyone must hold the same contacts.
void tst_CardDavSync::twoMachinesAndAPhoneSeeTheSameContacts()
{
    // The folder is called "shared", but the syncs below ask for the name shown, so the engine has
    // to find the book by its display name.
    server().addAddressBook(QStringLiteral("shared"), QStringLiteral("Carnet partagé"));
    const QString book = QStringLiteral("Carnet partagé"); // by its display name
    ContactDocument first, second;
    SyncState firstState, secondState;
    first.insertContact(contact(QStringLiteral("Alpha")));
    first.insertContact(contact(QStringLiteral("Beta")));
    second.insertContact(contact(QStringLiteral("Gamma")));

    QCOMPARE(sync(first, firstState, book).outcome, CardDavSync::Report::Outcome::Done);
    QCOMPARE(sync(second, secondState, book).outcome, CardDavSync::Report::Outcome::Done);
    // Its own Gamma, with Alpha and Beta that the first machine had already sent.
    QCOMPARE(second.contacts.size(), 3);

    // The phone adds a card; each machine changes a different contact; the first deletes one.
    const QUrl phoneUrl = server().bookUrl(QStringLiteral("shared")).resolved(QUrl(QStringLiteral("tel.vcf")));
    QCOMPARE(server().request("PUT", phoneUrl, phoneCard(QStringLiteral("tel"), QStringLiteral("Delta"))).status, 201);
    CAbonne alpha = first.contacts[indexOf(first, QStringLiteral("Alpha"))];
    alpha.notes = QStringLiteral("modifié sur la première machine");
    first.replaceContact(indexOf(first, QStringLiteral("Alpha")), alpha);
    CAbonne gamma = second.contacts[indexOf(second, QStringLiteral("Gamma"))];
    gamma.profession = QStringLiteral("changé sur la seconde");
    second.replaceContact(indexOf(second, QStringLiteral("Gamma")), gamma);
    first.removeContacts({indexOf(first, QStringLiteral("Beta"))});

    // One round is not enough: the first machine syncs before the second has sent its change to
    // Gamma, and gets it in the second round.
    for (int round = 0; round < 2; ++round) {
        QCOMPARE(sync(first, firstState, book).outcome, CardDavSync::Report::Outcome::Done);
        QCOMPARE(sync(second, secondState, book).outcome, CardDavSync::Report::Outcome::Done);
    }

    // Reduces a document to the sorted fingerprints of its contacts, so two documents compare
    // equal whatever order they keep them in.
    const auto prints = [](const ContactDocument& document) {
        const Vcard30Writer writer(Vcard30Writer::fullOptions(), {});
        QList<QByteArray> out;
        for (const CAbonne& c : document.contacts)
            out.append(CardMapping::fingerprint(c, writer));
        std::sort(out.begin(), out.end());
        return out;
    };
    QCOMPARE(first.contacts.size(), 3); // Alpha, Gamma, Delta
    // Compares the contacts as their cards would be written, beyond the single fields checked
    // below.
    QCOMPARE(prints(first), prints(second));
    QCOMPARE(indexOf(first, QStringLiteral("Beta")), -1);
    QCOMPARE(first.contacts[indexOf(first, QStringLiteral("Gamma"))].profession, QStringLiteral("changé sur la seconde"));
    QCOMPARE(second.contacts[indexOf(second, QStringLiteral("Alpha"))].notes, alpha.notes);
    QVERIFY(indexOf(second, QStringLiteral("Delta")) >= 0);

    // The phone sees the same three cards, the changes included.
    const QStringList cards = server().cards(QStringLiteral("shared"));
    QCOMPARE(cards.size(), 3);
    QByteArray all;
    for (const QString& href : cards)
        all += server().request("GET", server().root().resolved(QUrl(href))).body;
    // The searches stop before the accented letter, so they do not depend on the bytes it is sent
    // as.
    QVERIFY(all.contains("modifi"));
    QVERIFY(all.contains("TITLE:chang"));
    QVERIFY(!all.contains("N:Beta"));
}

namespace {

// A small picture as the program holds photos: a packed 24-bit bitmap.
CImage picture(quint8 shade)
{
    // A row of a bitmap must fill a multiple of four bytes: 8 pixels of 3 bytes make 24, so no
    // padding is needed. Another size might need some.
    constexpr int Side = 8;
    QByteArray dib(40, '\0');
    // Writes a 32-bit number into the header, lowest byte first: 192 becomes C0 00 00 00.
    const auto put32 = [&dib](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            dib[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    // The header fields in turn: its own size of 40 bytes, the width, the height, one plane, 24
    // bits per pixel and the size of the pixels, 8 x 8 x 3 = 192 bytes. The fields left at zero
    // include the compression, which means none.
    put32(0, 40);
    put32(4, Side);
    put32(8, Side);
    // Planes and bits per pixel are 16-bit fields; both values fit the low byte and the high one
    // is already zero.
    dib[12] = 1;
    dib[14] = 24;
    put32(20, Side * Side * 3);
    for (int y = 0; y < Side; ++y) {
        for (int x = 0; x < Side; ++x)
        {
            // Blue, green and red, in the order a bitmap stores them. The shade tells one test
            // picture from another, and the other two make a gradient that reaches 7 x 30 = 210,
            // within a byte.
            dib += char(shade);
            dib += char(x * 30);
            dib += char(y * 30);
        }
    }
    CImage image;
    image.SetFromDib(dib);
    return image;
}

} // namespace

// Follows one card with a structured address, typed numbers and a property of its own through two
// quiet syncs and two edits. Lines that an edit does not touch must come back exactly as they were
// written.
void tst_CardDavSync::unchangedCardsStayAndChangedOnesKeepWhatIsNotModelled()
{
    server().addAddressBook(QStringLiteral("structured"));
    const QUrl url = server().bookUrl(QStringLiteral("structured")).resolved(QUrl(QStringLiteral("adr-1.vcf")));
    // Kept apart from the rest of the card so that the very same bytes can be looked for after
    // each edit.
    const QByteArray adr = "ADR;TYPE=WORK:;Bureau 3;Rue du Rh\xc3\xb4ne 12;Gen\xc3\xa8ve;GE;1204;Suisse";
    const QByteArray work = "TEL;TYPE=VOICE,WORK:+41 22 123 45 67";
    const QByteArray card = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:adr-1\r\nFN:Claire Morel\r\nN:Morel;Claire;;;\r\n" + adr
        + "\r\n" + work + "\r\nTEL;TYPE=CELL:+41 79 000 00 00\r\nEMAIL;TYPE=INTERNET:claire@example.ch\r\n"
          "X-CUSTOM;X-PARAM=1:garder\r\nEND:VCARD\r\n";
    QCOMPARE(server().request("PUT", url, card).status, 201);
    // Taken before the first sync. The server gives a card a new tag when it is written again, so
    // an equal tag later shows that nobody wrote it.
    const QByteArray etag = server().request("GET", url).etag;

    ContactDocument document;
    SyncState state;
    CardDavSync::Report report = sync(document, state, QStringLiteral("structured"));
    QCOMPARE(report.addedLocal, 1);
    report = sync(document, state, QStringLiteral("structured"));
    QCOMPARE(report.changedRemote + report.changedLocal, 0);
    // Read and synced twice, changed nowhere: never written back.
    QCOMPARE(server().request("GET", url).etag, etag);

    const int index = indexOf(document, QStringLiteral("Morel"), QStringLiteral("Claire"));
    QVERIFY(index >= 0);
    CAbonne edited = document.contacts[index];
    edited.profession = QStringLiteral("Architecte");
    document.replaceContact(index, edited);
    report = sync(document, state, QStringLiteral("structured"));
    QCOMPARE(report.changedRemote, 1);
    QByteArray after = server().request("GET", url).body;
    // Long lines are folded in a card with a line break and a space. They are joined again here,
    // or a fold in the middle of the address would hide it from the search.
    after.replace("\r\n ", ""); // unfolded
    QVERIFY2(after.contains(adr), after.constData());
    QVERIFY2(after.contains(work), after.constData());
    QVERIFY(after.contains("TITLE:Architecte"));
    QVERIFY(after.contains("X-CUSTOM;X-PARAM=1:garder"));
    QVERIFY(after.contains("UID:adr-1"));

    // The mobile number changes here: that line alone is written anew.
    const int again = indexOf(document, QStringLiteral("Morel"), QStringLiteral("Claire"));
    edited = document.contacts[again];
    for (CTelephone& phone : edited.phones) {
        // Picks the mobile number, +41 79 000 00 00; the office number holds no "79" and stays as
        // it is.
        if (phone.number.contains(QLatin1String("79")))
            phone.number = QStringLiteral("+41 78 111 11 11");
    }
    document.replaceContact(again, edited);
    report = sync(document, state, QStringLiteral("structured"));
    QCOMPARE(report.changedRemote, 1);
    after = server().request("GET", url).body;
    after.replace("\r\n ", "");
    QVERIFY(after.contains(adr));
    QVERIFY(after.contains(work));
    QVERIFY(after.contains("+41 78 111 11 11"));
    QVERIFY(!after.contains("+41 79 000 00 00"));
    // Still two numbers: the edited one took the place of its old line and was not added as a
    // third.
    QCOMPARE(after.count("TEL"), 2);
    report = sync(document, state, QStringLiteral("structured"));
    QCOMPARE(report.changedRemote + report.changedLocal + report.conflicts, 0);
}

// Sends one photo down and another up in the same sync, then lets a second machine fetch both.
void tst_CardDavSync::photosTravelBothWays()
{
    server().addAddressBook(QStringLiteral("photos"));
    ContactDocument document;
    document.insertContact(contact(QStringLiteral("Photophone")));
    document.insertContact(contact(QStringLiteral("Photolocal")));
    SyncState state;
    QCOMPARE(sync(document, state, QStringLiteral("photos")).addedRemote, 2);

    // The phone gives one card a photo; the other contact gets one here.
    QByteArray jpeg;
    // Makes JPEG bytes to put in the phone's card; the picture for the local contact below has
    // another shade, so the two are not the same image.
    QVERIFY(picture(200).SaveToMemory(jpeg, 5, 90));
    const QUrl phoneUrl = server().root().resolved(QUrl(hrefOf(state, QStringLiteral("Photophone"))));
    const RadicaleServer::Http current = server().request("GET", phoneUrl);
    QByteArray changed = current.body;
    // Goes in as one long line of base64 text, without folding, so the reader has to cope with a
    // long line too.
    changed.replace("END:VCARD", "PHOTO;ENCODING=b;TYPE=JPEG:" + Base64Text::encode(jpeg) + "\r\nEND:VCARD");
    QVERIFY(server().request("PUT", phoneUrl, changed, {{"If-Match", current.etag}}).status < 300);
    const int local = indexOf(document, QStringLiteral("Photolocal"));
    CAbonne withPhoto = document.contacts[local];
    withPhoto.photo = picture(40);
    document.replaceContact(local, withPhoto);

    CardDavSync::Report report = sync(document, state, QStringLiteral("photos"));
    QVERIFY2(report.outcome == CardDavSync::Report::Outcome::Done, qPrintable(report.errorMessage()));
    // One change in each direction: the phone's photo comes down to one contact, and the local one
    // goes up with the other.
    QCOMPARE(report.changedLocal, 1);
    QCOMPARE(report.changedRemote, 1);
    QCOMPARE(report.conflicts, 0);
    QVERIFY(!document.contacts[indexOf(document, QStringLiteral("Photophone"))].photo.isEmpty());
    const QByteArray uploaded =
        server().request("GET", server().root().resolved(QUrl(hrefOf(state, QStringLiteral("Photolocal"))))).body;
    QVERIFY(uploaded.contains("PHOTO"));

    // Another machine gets both photos; nothing moves on the next round.
    ContactDocument other;
    SyncState otherState;
    QCOMPARE(sync(other, otherState, QStringLiteral("photos")).addedLocal, 2);
    for (const CAbonne& c : other.contacts)
        QVERIFY2(!c.photo.isEmpty(), qPrintable(c.name));
    report = sync(document, state, QStringLiteral("photos"));
    // A photo that has gone through a card must still compare as unchanged; otherwise it would
    // travel again at every sync.
    QCOMPARE(report.changedLocal + report.changedRemote + report.conflicts, 0);
}

// Asks for a book that does not exist, first without and then with leave to create it, and finally
// once more to see that it is found again.
void tst_CardDavSync::addressBookCreatedWhenAsked()
{
    ContactDocument document;
    document.insertContact(contact(QStringLiteral("Premier")));
    SyncState state;
    const QString name = QStringLiteral("Carnet neuf %1").arg(server().name());
    CardDavSync::Report report = sync(document, state, name);
    QCOMPARE(report.outcome, CardDavSync::Report::Outcome::Failed);
    // The same message as for the missing book in the refused addresses, but here the report also
    // says that the book could be created, so a caller can offer that.
    QCOMPARE(report.messageId, 20324);
    QVERIFY(report.canCreateAddressBook());
    QVERIFY(!report.addressBookCreated);

    // The empty function and the empty texts just fill the places before the last argument, which
    // allows the creation; empty user and password still mean the server's account.
    report = sync(document, state, name, {}, [](CardDavSync&) {}, {}, true);
    QVERIFY2(report.outcome == CardDavSync::Report::Outcome::Done, qPrintable(report.errorMessage()));
    QVERIFY(report.addressBookCreated);
    QCOMPARE(report.addressBookName, name);
    QCOMPARE(report.addedRemote, 1);
    // Found by its name from now on, without creating another.
    report = sync(document, state, name);
    // The display name chosen above contains spaces; it must lead back to the book that was
    // created, and the contact must not be sent twice.
    QCOMPARE(report.outcome, CardDavSync::Report::Outcome::Done);
    QVERIFY(!report.addressBookCreated);
    QCOMPARE(report.addedRemote + report.addedLocal, 0);
}

void tst_CardDavSync::fullContactFileReportsCardsLeftOut()
{
    // The limit is the program's, whatever the server: one of them is enough.
    if (server().kind() == RadicaleServer::Kind::Xandikos)
        QSKIP("the limit of the contact file does not depend on the server");
    server().addAddressBook(QStringLiteral("full"));
    ContactDocument document;
    SyncState state;
    // Syncs the empty book once so that the state holds its token and its account; without them
    // the entries added by hand below would not belong to this book.
    QCOMPARE(sync(document, state, QStringLiteral("full")).outcome, CardDavSync::Report::Outcome::Done);
    // A file two contacts short of full, all of them known to the last sync and unchanged
    // since (the server's report for the token says nothing of them).
    const Vcard30Writer writer(Vcard30Writer::fullOptions(), {});
    // Entries hold paths without scheme and host, so the path of the book is what their hrefs
    // begin with.
    const QString book = server().bookUrl(QStringLiteral("full")).path();
    QList<CAbonne> many;
    many.reserve(Limits::MaxContacts - 2);
    for (int i = 0; i < Limits::MaxContacts - 2; ++i) {
        CAbonne c;
        c.name = QStringLiteral("Plein%1").arg(i, 5, 10, QLatin1Char('0'));
        SyncState::Entry entry;
        entry.href = book + c.name + QStringLiteral(".vcf");
        entry.etag = QStringLiteral("\"e\"");
        // Computed from the contact as it stands here, so the sync sees no local change and has
        // nothing to upload for these thousands of entries.
        entry.fingerprint = CardMapping::fingerprint(c, writer);
        entry.name = c.name;
        state.entries.append(entry);
        many.append(c);
    }
    // Handed over in one go, so the document matches the entries of the state one for one.
    document.contacts = many;
    // Five new cards for the two places left, each with a name of its own so that none can merge
    // with another.
    for (int i = 0; i < 5; ++i) {
        const QUrl url = server().bookUrl(QStringLiteral("full")).resolved(QUrl(QStringLiteral("n%1.vcf").arg(i)));
        QCOMPARE(server().request("PUT", url, phoneCard(QStringLiteral("n%1").arg(i), QStringLiteral("Neuf%1").arg(i))).status,
                 201);
    }
    const CardDavSync::Report report = sync(document, state, QStringLiteral("full"));
    // Two cards fill the file to its limit, and the remaining 5 - 2 = 3 must be counted as left
    // out, not dropped in silence.
    QCOMPARE(report.addedLocal, 2);
    QCOMPARE(report.notAdded, 3);
    QCOMPARE(document.contacts.size(), Limits::MaxContacts);
    QVERIFY(report.errorMessage().contains(StringTable::text(20333).arg(3)));
    // Not a sync that did everything: the command line tells it with its "incomplete" status.
    ContactFileSync::Result result;
    // The result is built by hand with nothing but this report in it, so it must be the report
    // that makes ok() say no.
    result.report = report;
    QVERIFY(!result.ok());
}

ZORVIK_TEST_GUILESS_MAIN(tst_CardDavSync)
#include "tst_carddavsync.moc"
