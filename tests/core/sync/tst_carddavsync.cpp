#include "RadicaleServer_helper.h"

#include "data/ContactDocument.h"
#include "interchange/VcardReader.h"
#include "sync/CardDavSync.h"
#include "sync/CardMapping.h"
#include "sync/SyncState.h"

#include <QSignalSpy>
#include <QtTest>
#include "TestMain.h"

// Two-way sync against a real Radicale. Each test works in an address book of its own.
class tst_CardDavSync : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void firstSyncUploadsAndSecondDoesNothing();
    void serverChangeArrivesAndLocalDataStays();
    void localChangeGoesUpKeepingTheCardsOwnProperties();
    void deletionsPropagateBothWays();
    void changeOnBothSidesKeepsBothVersions();
    void deletedHereButChangedThereComesBack();
    void firstSyncMergesByUniqueName();
    void wrongCredentialsChangeNothing_data();
    void wrongCredentialsChangeNothing();
    void refusedAddressesAndMissingBooks_data();
    void refusedAddressesAndMissingBooks();
    void vanishingServerLeavesStateConsistent();
    void twoMachinesAndAPhoneSeeTheSameContacts();

private:
    CardDavSync::Report sync(ContactDocument& document, SyncState& state, const QString& book,
                             const QString& password = {}, std::function<void(CardDavSync&)> prepare = {},
                             const QString& user = {});
    QString hrefOf(const SyncState& state, const QString& name) const;

    RadicaleServer m_server;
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

int indexOf(const ContactDocument& document, const QString& name, const QString& firstName = QStringLiteral("Jean"))
{
    for (qsizetype i = 0; i < document.contacts.size(); ++i) {
        if (document.contacts[i].name == name && document.contacts[i].firstName == firstName)
            return int(i);
    }
    return -1;
}

int countNamed(const ContactDocument& document, const QString& name)
{
    return int(std::count_if(document.contacts.cbegin(), document.contacts.cend(),
                             [&name](const CAbonne& c) { return c.name == name; }));
}

QByteArray phoneCard(const QString& uid, const QString& name, const QString& extra = {})
{
    return QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:%1\r\nFN:Jean %2\r\nN:%2;Jean;;;\r\n"
                          "TEL;TYPE=CELL:07 00 00 00 01\r\n%3END:VCARD\r\n")
        .arg(uid, name, extra)
        .toUtf8();
}

} // namespace

void tst_CardDavSync::initTestCase()
{
    const QString error = m_server.start();
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

CardDavSync::Report tst_CardDavSync::sync(ContactDocument& document, SyncState& state, const QString& book,
                                          const QString& password, std::function<void(CardDavSync&)> prepare,
                                          const QString& user)
{
    CardDavSync engine(document, state, VcardImportContext());
    // The program's own waiting time: a machine busy building lets Radicale answer late.
    if (prepare)
        prepare(engine);
    QSignalSpy finished(&engine, &CardDavSync::finished);
    CardDavSync::Settings settings;
    settings.server = m_server.root();
    settings.user = user.isEmpty() ? m_server.user() : user;
    settings.password = password.isEmpty() ? m_server.password() : password;
    settings.addressBook = book;
    engine.start(settings);
    if (finished.isEmpty() && !finished.wait(60000))
        return {};
    return finished.first().first().value<CardDavSync::Report>();
}

QString tst_CardDavSync::hrefOf(const SyncState& state, const QString& name) const
{
    for (const SyncState::Entry& entry : state.entries) {
        if (entry.name == name)
            return entry.href;
    }
    return {};
}

void tst_CardDavSync::firstSyncUploadsAndSecondDoesNothing()
{
    m_server.addAddressBook(QStringLiteral("first"));
    ContactDocument document;
    for (int i = 0; i < 500; ++i)
        document.insertContact(contact(QStringLiteral("Nom%1").arg(i, 3, 10, QLatin1Char('0'))));
    SyncState state;
    CardDavSync::Report report = sync(document, state, QStringLiteral("first"));
    QVERIFY2(report.outcome == CardDavSync::Report::Outcome::Done, qPrintable(report.errorMessage()));
    QCOMPARE(report.addedRemote, 500);
    QCOMPARE(report.addedLocal + report.changedLocal + report.deletedLocal + report.conflicts, 0);
    QCOMPARE(state.entries.size(), 500);
    QVERIFY(!state.syncToken.isEmpty());
    // The account stays recorded: without it the next sync would take the state for another's.
    QCOMPARE(state.server, m_server.root().toString());
    QCOMPARE(state.user, m_server.user());
    QCOMPARE(state.addressBook, m_server.bookUrl(QStringLiteral("first")).toString());
    QCOMPARE(m_server.cards(QStringLiteral("first")).size(), 500);
    QVERIFY(!document.modified);

    report = sync(document, state, QStringLiteral("first"));
    QCOMPARE(report.outcome, CardDavSync::Report::Outcome::Done);
    QCOMPARE(report.addedRemote + report.changedRemote + report.deletedRemote, 0);
    QCOMPARE(report.addedLocal + report.changedLocal + report.deletedLocal + report.conflicts, 0);
    QCOMPARE(document.contacts.size(), 500);
    QCOMPARE(m_server.cards(QStringLiteral("first")).size(), 500);
}

void tst_CardDavSync::serverChangeArrivesAndLocalDataStays()
{
    m_server.addAddressBook(QStringLiteral("remote-change"));
    ContactDocument document;
    CAbonne martin = contact(QStringLiteral("Martin"));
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

    const QUrl url = m_server.root().resolved(QUrl(hrefOf(state, QStringLiteral("Martin"))));
    const RadicaleServer::Http current = m_server.request("GET", url);
    QCOMPARE(current.status, 200);
    QByteArray changed = current.body;
    changed.replace("END:VCARD", "TITLE:Pilote\r\nNICKNAME:Jeannot\r\nEND:VCARD");
    QVERIFY(m_server.request("PUT", url, changed, {{"If-Match", current.etag}}).status < 300);

    const CardDavSync::Report report = sync(document, state, QStringLiteral("remote-change"));
    QCOMPARE(report.outcome, CardDavSync::Report::Outcome::Done);
    QCOMPARE(report.changedLocal, 1);
    QCOMPARE(report.changedRemote + report.addedRemote, 0);
    QVERIFY(document.modified);
    const CAbonne& after = document.contacts[indexOf(document, QStringLiteral("Martin"))];
    QCOMPARE(after.profession, QStringLiteral("Pilote"));
    // What a card cannot carry stays as it was.
    QCOMPARE(after.annotation, QStringLiteral("voisin"));
    QCOMPARE(after.dossier, martin.dossier);
    QCOMPARE(after.keys, martin.keys);
    QCOMPARE(after.phones.size(), 1);
    QCOMPARE(after.phones[0].zone, QStringLiteral("zone locale"));
    QCOMPARE(after.phones[0].annotation, QStringLiteral("le soir"));

    // And nothing more to do.
    const CardDavSync::Report again = sync(document, state, QStringLiteral("remote-change"));
    QCOMPARE(again.changedLocal + again.changedRemote + again.conflicts, 0);
}

void tst_CardDavSync::localChangeGoesUpKeepingTheCardsOwnProperties()
{
    m_server.addAddressBook(QStringLiteral("local-change"));
    ContactDocument document;
    SyncState state;
    // A card made by a phone, with properties the program has no field for.
    const QUrl url = m_server.bookUrl(QStringLiteral("local-change")).resolved(QUrl(QStringLiteral("phone-1.vcf")));
    QCOMPARE(m_server.request("PUT", url, phoneCard(QStringLiteral("phone-1"), QStringLiteral("Petit"),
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
    QCOMPARE(report.changedRemote, 1);
    QCOMPARE(report.addedRemote + report.conflicts, 0);

    const RadicaleServer::Http card = m_server.request("GET", url);
    QVERIFY(card.body.contains("ORG:Nordalune"));
    QVERIFY(card.body.contains("NICKNAME:Titi"));
    QVERIFY(card.body.contains("X-PHONE-RING:bell"));
    QVERIFY(card.body.contains("UID:phone-1"));
    QCOMPARE(m_server.cards(QStringLiteral("local-change")).size(), 1);
}

void tst_CardDavSync::deletionsPropagateBothWays()
{
    m_server.addAddressBook(QStringLiteral("deletions"));
    ContactDocument document;
    document.insertContact(contact(QStringLiteral("Gardé")));
    document.insertContact(contact(QStringLiteral("Local")));
    document.insertContact(contact(QStringLiteral("Distant")));
    SyncState state;
    QCOMPARE(sync(document, state, QStringLiteral("deletions")).addedRemote, 3);

    document.removeContacts({indexOf(document, QStringLiteral("Local"))});
    const QUrl remote = m_server.root().resolved(QUrl(hrefOf(state, QStringLiteral("Distant"))));
    // Any 2xx is a success for DELETE; Radicale answers 200, others 204.
    const int deleted = m_server.request("DELETE", remote).status;
    QVERIFY2(deleted >= 200 && deleted <= 299, qPrintable(QString::number(deleted)));

    const CardDavSync::Report report = sync(document, state, QStringLiteral("deletions"));
    QCOMPARE(report.outcome, CardDavSync::Report::Outcome::Done);
    QCOMPARE(report.deletedRemote, 1);
    QCOMPARE(report.deletedLocal, 1);
    QCOMPARE(document.contacts.size(), 1);
    QCOMPARE(document.contacts[0].name, QStringLiteral("Gardé"));
    QCOMPARE(m_server.cards(QStringLiteral("deletions")).size(), 1);
    QCOMPARE(state.entries.size(), 1);
}

void tst_CardDavSync::changeOnBothSidesKeepsBothVersions()
{
    m_server.addAddressBook(QStringLiteral("conflict"));
    ContactDocument document;
    document.insertContact(contact(QStringLiteral("Durand")));
    SyncState state;
    QCOMPARE(sync(document, state, QStringLiteral("conflict")).addedRemote, 1);

    CAbonne local = document.contacts[0];
    local.profession = QStringLiteral("version locale");
    document.replaceContact(0, local);
    const QUrl url = m_server.root().resolved(QUrl(hrefOf(state, QStringLiteral("Durand"))));
    const RadicaleServer::Http current = m_server.request("GET", url);
    QByteArray remote = current.body;
    remote.replace("END:VCARD", "TITLE:version du serveur\r\nEND:VCARD");
    QVERIFY(m_server.request("PUT", url, remote, {{"If-Match", current.etag}}).status < 300);

    const CardDavSync::Report report = sync(document, state, QStringLiteral("conflict"));
    QCOMPARE(report.outcome, CardDavSync::Report::Outcome::Done);
    QCOMPARE(report.conflicts, 1);
    QCOMPARE(countNamed(document, QStringLiteral("Durand")), 2);
    QStringList professions;
    int marked = 0;
    for (const CAbonne& c : document.contacts) {
        professions << c.profession;
        if (!c.annotation.isEmpty())
            ++marked;
    }
    professions.sort();
    QCOMPARE(professions, QStringList({QStringLiteral("version du serveur"), QStringLiteral("version locale")}));
    QCOMPARE(marked, 1);
    QCOMPARE(document.contacts[indexOf(document, QStringLiteral("Durand"))].firstName, QStringLiteral("Jean"));
    // Both versions are on the server too, and the next sync is quiet.
    QCOMPARE(m_server.cards(QStringLiteral("conflict")).size(), 2);
    const CardDavSync::Report again = sync(document, state, QStringLiteral("conflict"));
    QCOMPARE(again.conflicts + again.addedRemote + again.changedRemote + again.addedLocal + again.changedLocal, 0);
}

void tst_CardDavSync::deletedHereButChangedThereComesBack()
{
    m_server.addAddressBook(QStringLiteral("delete-change"));
    ContactDocument document;
    document.insertContact(contact(QStringLiteral("Retour")));
    SyncState state;
    QCOMPARE(sync(document, state, QStringLiteral("delete-change")).addedRemote, 1);
    document.removeContacts({0});
    const QUrl url = m_server.root().resolved(QUrl(hrefOf(state, QStringLiteral("Retour"))));
    const RadicaleServer::Http current = m_server.request("GET", url);
    QByteArray remote = current.body;
    remote.replace("END:VCARD", "NOTE:changé sur le téléphone\r\nEND:VCARD");
    QVERIFY(m_server.request("PUT", url, remote, {{"If-Match", current.etag}}).status < 300);

    const CardDavSync::Report report = sync(document, state, QStringLiteral("delete-change"));
    QCOMPARE(report.deletedRemote, 0);
    QCOMPARE(report.addedLocal, 1);
    QCOMPARE(document.contacts.size(), 1);
    QCOMPARE(document.contacts[0].notes, QStringLiteral("changé sur le téléphone"));
    QCOMPARE(m_server.cards(QStringLiteral("delete-change")).size(), 1);
}

void tst_CardDavSync::firstSyncMergesByUniqueName()
{
    m_server.addAddressBook(QStringLiteral("merge"));
    const QUrl book = m_server.bookUrl(QStringLiteral("merge"));
    QCOMPARE(m_server.request("PUT", book.resolved(QUrl(QStringLiteral("a.vcf"))),
                              phoneCard(QStringLiteral("a"), QStringLiteral("Unique"),
                                        QStringLiteral("EMAIL:autre@example.net\r\n")))
                 .status,
             201);
    QCOMPARE(m_server.request("PUT", book.resolved(QUrl(QStringLiteral("b.vcf"))),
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
    QCOMPARE(merged.phones.size(), 2);
    QStringList mails;
    for (const CAdresse& a : merged.addresses)
        mails << a.text;
    QVERIFY(mails.contains(QStringLiteral("unique@example.org")));
    QVERIFY(mails.contains(QStringLiteral("autre@example.net")));
    QCOMPARE(m_server.cards(QStringLiteral("merge")).size(), 3);
    const RadicaleServer::Http card = m_server.request("GET", book.resolved(QUrl(QStringLiteral("a.vcf"))));
    QVERIFY(card.body.contains("unique@example.org"));
    QVERIFY(card.body.contains("06 12 34 56 78"));
}

void tst_CardDavSync::wrongCredentialsChangeNothing_data()
{
    QTest::addColumn<QString>("user");
    QTest::newRow("wrong password") << QString();
    // Another account: its state would not apply, yet a refused sync must not forget this one.
    QTest::newRow("unknown user") << QStringLiteral("mallory");
}

void tst_CardDavSync::wrongCredentialsChangeNothing()
{
    QFETCH(QString, user);
    const QString book = QStringLiteral("credentials-%1").arg(QTest::currentDataTag()).replace(u' ', u'-');
    m_server.addAddressBook(book);
    ContactDocument document;
    document.insertContact(contact(QStringLiteral("Secret")));
    SyncState state;
    QCOMPARE(sync(document, state, book).addedRemote, 1);
    document.removeContacts({0});
    document.insertContact(contact(QStringLiteral("Nouveau")));
    const QList<CAbonne> before = document.contacts;
    const SyncState stateBefore = state;
    const CardDavSync::Report report = sync(document, state, book, QStringLiteral("faux"), {}, user);
    QCOMPARE(report.outcome, CardDavSync::Report::Outcome::Failed);
    QCOMPARE(report.messageId, 20320);
    QVERIFY(!report.errorMessage().isEmpty());
    QVERIFY(!report.errorMessage().contains(QStringLiteral("faux")));
    QCOMPARE(document.contacts, before);
    QCOMPARE(state.syncToken, stateBefore.syncToken);
    QCOMPARE(state.entries.size(), 1);
    QCOMPARE(state.entries[0].href, stateBefore.entries[0].href);
    QCOMPARE(state.server, stateBefore.server);
    QCOMPARE(state.user, stateBefore.user);
    QCOMPARE(state.addressBook, stateBefore.addressBook);
    QCOMPARE(state.entries[0].fingerprint, stateBefore.entries[0].fingerprint);
    QCOMPARE(m_server.cards(book).size(), 1);
}

void tst_CardDavSync::refusedAddressesAndMissingBooks_data()
{
    QTest::addColumn<QString>("book");
    QTest::addColumn<QUrl>("server");
    QTest::addColumn<int>("messageId");
    QTest::newRow("plain http elsewhere") << QString() << QUrl(QStringLiteral("http://example.invalid/dav/")) << 20326;
    QTest::newRow("not http") << QString() << QUrl(QStringLiteral("ftp://127.0.0.1/")) << 20326;
    QTest::newRow("password in address") << QString() << QUrl(QStringLiteral("https://u:p@example.invalid/")) << 20326;
    QTest::newRow("missing book") << QStringLiteral("absent") << QUrl() << 20324;
    QTest::newRow("nothing listens") << QString() << QUrl(QStringLiteral("http://127.0.0.1:1/")) << 20321;
}

void tst_CardDavSync::refusedAddressesAndMissingBooks()
{
    QFETCH(QString, book);
    QFETCH(QUrl, server);
    QFETCH(int, messageId);
    ContactDocument document;
    document.insertContact(contact(QStringLiteral("Reste")));
    SyncState state;
    CardDavSync engine(document, state, VcardImportContext());
    QSignalSpy finished(&engine, &CardDavSync::finished);
    CardDavSync::Settings settings;
    settings.server = server.isEmpty() ? m_server.root() : server;
    settings.user = m_server.user();
    settings.password = m_server.password();
    settings.addressBook = book;
    engine.start(settings);
    QVERIFY(finished.size() == 1 || finished.wait(20000));
    const auto report = finished.first().first().value<CardDavSync::Report>();
    QCOMPARE(report.outcome, CardDavSync::Report::Outcome::Failed);
    QCOMPARE(report.messageId, messageId);
    QCOMPARE(document.contacts.size(), 1);
    QVERIFY(state.entries.isEmpty());
}

void tst_CardDavSync::vanishingServerLeavesStateConsistent()
{
    m_server.addAddressBook(QStringLiteral("vanish"));
    ContactDocument document;
    for (int i = 0; i < 40; ++i)
        document.insertContact(contact(QStringLiteral("Perte%1").arg(i, 2, 10, QLatin1Char('0'))));
    SyncState state;
    const CardDavSync::Report cut = sync(document, state, QStringLiteral("vanish"), {}, [this](CardDavSync& engine) {
        connect(&engine, &CardDavSync::progress, &engine, [this](int done, int total) {
            if (total == 40 && done == 10)
                m_server.stop();
        });
    });
    QCOMPARE(cut.outcome, CardDavSync::Report::Outcome::Partial);
    QCOMPARE(cut.messageId, 20321);
    QVERIFY(cut.addedRemote >= 10);
    QCOMPARE(state.entries.size(), cut.addedRemote);
    QCOMPARE(document.contacts.size(), 40);

    // The state goes through its file, as between two runs of the program.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("state.json"));
    QVERIFY(state.save(path));
    SyncState reloaded;
    QVERIFY(reloaded.load(path));
    QCOMPARE(reloaded.entries.size(), state.entries.size());

    const QString error = m_server.start();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const CardDavSync::Report rest = sync(document, reloaded, QStringLiteral("vanish"));
    QCOMPARE(rest.outcome, CardDavSync::Report::Outcome::Done);
    QCOMPARE(cut.addedRemote + rest.addedRemote, 40);
    QCOMPARE(rest.addedLocal, 0);
    QCOMPARE(document.contacts.size(), 40);
    QCOMPARE(m_server.cards(QStringLiteral("vanish")).size(), 40);
    QCOMPARE(reloaded.entries.size(), 40);
}

void tst_CardDavSync::twoMachinesAndAPhoneSeeTheSameContacts()
{
    m_server.addAddressBook(QStringLiteral("shared"), QStringLiteral("Carnet partagé"));
    const QString book = QStringLiteral("Carnet partagé"); // by its display name
    ContactDocument first, second;
    SyncState firstState, secondState;
    first.insertContact(contact(QStringLiteral("Alpha")));
    first.insertContact(contact(QStringLiteral("Beta")));
    second.insertContact(contact(QStringLiteral("Gamma")));

    QCOMPARE(sync(first, firstState, book).outcome, CardDavSync::Report::Outcome::Done);
    QCOMPARE(sync(second, secondState, book).outcome, CardDavSync::Report::Outcome::Done);
    QCOMPARE(second.contacts.size(), 3);

    // The phone adds a card; each machine changes a different contact; the first deletes one.
    const QUrl phoneUrl = m_server.bookUrl(QStringLiteral("shared")).resolved(QUrl(QStringLiteral("tel.vcf")));
    QCOMPARE(m_server.request("PUT", phoneUrl, phoneCard(QStringLiteral("tel"), QStringLiteral("Delta"))).status, 201);
    CAbonne alpha = first.contacts[indexOf(first, QStringLiteral("Alpha"))];
    alpha.notes = QStringLiteral("modifié sur la première machine");
    first.replaceContact(indexOf(first, QStringLiteral("Alpha")), alpha);
    CAbonne gamma = second.contacts[indexOf(second, QStringLiteral("Gamma"))];
    gamma.profession = QStringLiteral("changé sur la seconde");
    second.replaceContact(indexOf(second, QStringLiteral("Gamma")), gamma);
    first.removeContacts({indexOf(first, QStringLiteral("Beta"))});

    for (int round = 0; round < 2; ++round) {
        QCOMPARE(sync(first, firstState, book).outcome, CardDavSync::Report::Outcome::Done);
        QCOMPARE(sync(second, secondState, book).outcome, CardDavSync::Report::Outcome::Done);
    }

    const auto prints = [](const ContactDocument& document) {
        const Vcard30Writer writer(Vcard30Writer::fullOptions(), {});
        QList<QByteArray> out;
        for (const CAbonne& c : document.contacts)
            out.append(CardMapping::fingerprint(c, writer));
        std::sort(out.begin(), out.end());
        return out;
    };
    QCOMPARE(first.contacts.size(), 3); // Alpha, Gamma, Delta
    QCOMPARE(prints(first), prints(second));
    QCOMPARE(indexOf(first, QStringLiteral("Beta")), -1);
    QCOMPARE(first.contacts[indexOf(first, QStringLiteral("Gamma"))].profession, QStringLiteral("changé sur la seconde"));
    QCOMPARE(second.contacts[indexOf(second, QStringLiteral("Alpha"))].notes, alpha.notes);
    QVERIFY(indexOf(second, QStringLiteral("Delta")) >= 0);

    // The phone sees the same three cards, the changes included.
    const QStringList cards = m_server.cards(QStringLiteral("shared"));
    QCOMPARE(cards.size(), 3);
    QByteArray all;
    for (const QString& href : cards)
        all += m_server.request("GET", m_server.root().resolved(QUrl(href))).body;
    QVERIFY(all.contains("modifi"));
    QVERIFY(all.contains("TITLE:chang"));
    QVERIFY(!all.contains("N:Beta"));
}

ZORVIK_TEST_GUILESS_MAIN(tst_CardDavSync)
#include "tst_carddavsync.moc"
