/*
 * Runs the sync command as a child process and compares three things afterwards: its exit code and
 * messages, the contact file, and the cards on the server. The server and the private bus are
 * started once and shared, so the tests that sync use address books with different names. The
 * order of the tests matters in two places: the first sync test counts the state files in the
 * shared home, and the keyring test needs to begin without a keyring. The last test adds two homes
 * of its own to act as separate machines.
 */
#include "../../core/secrets/SecretServiceSession_helper.h"
#include "../../core/sync/RadicaleServer_helper.h"
#include "CliRunner.h"

#include "app/StringTable.h"
#include "data/ContactFile.h"

#include <QDirIterator>
#include <QtTest>
#include "TestMain.h"

// zorvik-cli sync against a real Radicale, with its settings in a temporary home and its
// password either on standard input or in a real keyring on a private bus.
class tst_SyncCli : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void syncsBothWaysWithPasswordOnInput();
    void wrongPasswordChangesNothing();
    void usageErrors_data();
    void usageErrors();
    void refusedAddressFailsAtOnce_data();
    void refusedAddressFailsAtOnce();
    void passwordFromTheKeyring();
    void twoHomesAndAPhoneSeeTheSameContacts();

private:
    using Run = CliRun;
    // The input goes to the program's standard input, and an empty home means the home of the
    // shared session.
    Run cli(const QStringList& args, const QByteArray& input = {}, const QString& home = {});
    // Gives the path of a new contact file, or an empty string if it could not be saved.
    QString makeFile(const QStringList& names);

    RadicaleServer m_server;
    SecretServiceSession m_session;
    QTemporaryDir m_dir;
};

void tst_SyncCli::initTestCase()
{
    // The helpers return an error text, where empty means success, so a failure shows its reason
    // in the test log.
    QString error = m_server.start();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Only the bus is started. The keyring waits until passwordFromTheKeyring(), which first has
    // to see a desktop without one.
    error = m_session.startBus();
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

tst_SyncCli::Run tst_SyncCli::cli(const QStringList& args, const QByteArray& input, const QString& home)
{
    // The session's environment leads the program to the private bus and the temporary home, away
    // from the user's own.
    QProcessEnvironment environment = m_session.environment();
    if (!home.isEmpty()) {
        // Another machine: settings and sync state of its own.
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    }
    return runCli(args, input, environment);
}

QString tst_SyncCli::makeFile(const QStringList& names)
{
    ContactDocument document;
    for (const QString& name : names) {
        CAbonne c;
        c.name = name;
        // The contacts share first name and phone number and differ in their last name alone, so
        // that is what the tests look them up by.
        c.firstName = QStringLiteral("Anne");
        CTelephone phone;
        phone.number = QStringLiteral("01 02 03 04 05");
        c.phones.append(phone);
        document.insertContact(c);
    }
    // Static, so the number goes on rising from one test to the next (contacts1.zka,
    // contacts2.zka) and no file in the shared folder is overwritten.
    static int count = 0;
    const QString path = m_dir.filePath(QStringLiteral("contacts%1.zka").arg(++count));
    if (ContactFile::save(path, document) != ContactFile::Result::Ok)
        return {};
    return path;
}

void tst_SyncCli::syncsBothWaysWithPasswordOnInput()
{
    m_server.addAddressBook(QStringLiteral("cli"));
    const QString file = makeFile({QStringLiteral("Un"), QStringLiteral("Deux"), QStringLiteral("Trois")});
    QVERIFY(!file.isEmpty());
    // The same arguments serve three runs: the first sends the contacts, the second fetches a
    // card, the third has nothing left to do.
    const QStringList args{QStringLiteral("sync"), file, QStringLiteral("--server"), m_server.root().toString(),
                           QStringLiteral("--user"), m_server.user(), QStringLiteral("--addressbook"),
                           QStringLiteral("cli"), QStringLiteral("--password-stdin")};
    // The password ends with a line break here and has none in the later runs; both forms must be
    // accepted.
    Run run = cli(args, m_server.password().toUtf8() + '\n');
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY(run.out.contains(QStringLiteral("Synchronisation terminée")));
    // Including the start of the next line ties these counts to the line just above the conflicts,
    // since the report has a counts line for each side.
    QVERIFY(run.out.contains(QStringLiteral("3 ajoutés, 0 modifiés, 0 supprimés.\nConflits")));
    QVERIFY(!run.out.contains(m_server.password()));
    QCOMPARE(m_server.cards(QStringLiteral("cli")).size(), 3);

    // The state lives beside the settings, not in the contact file.
    QStringList states;
    QDirIterator it(m_session.home(), {QStringLiteral("*.json")}, QDir::Files | QDir::Hidden,
                    QDirIterator::Subdirectories); // the settings folder is hidden (~/.config)
    while (it.hasNext())
        states << it.next();
    // Counts all the .json files under the shared home, so this holds only while no earlier test
    // has synced there.
    QCOMPARE(states.size(), 1);
    QVERIFY(states.first().contains(QStringLiteral("/Nordalune Software System/Zorvik-sync/")));

    // A card added by another client arrives in the file.
    const QUrl url = m_server.bookUrl(QStringLiteral("cli")).resolved(QUrl(QStringLiteral("other.vcf")));
    // Status 201 means the card was created, not replaced, so the next sync really has something
    // new to fetch.
    QCOMPARE(m_server.request("PUT", url,
                              "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:other\r\nFN:Anne Quatre\r\nN:Quatre;Anne;;;\r\nEND:VCARD\r\n")
                 .status,
             201);
    run = cli(args, m_server.password().toUtf8());
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    ContactDocument document;
    QCOMPARE(ContactFile::load(file, document), ContactFile::Result::Ok);
    // The three contacts made here and the one from the other client.
    QCOMPARE(document.contacts.size(), 4);

    // With no change since the last run, both sides must report zeros. A card just fetched and
    // then taken for a local change would show up here.
    run = cli(args, m_server.password().toUtf8());
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY(run.out.contains(QStringLiteral("Sur ce poste : 0 ajoutés, 0 modifiés, 0 supprimés.")));
    QVERIFY(run.out.contains(QStringLiteral("Sur le serveur : 0 ajoutés, 0 modifiés, 0 supprimés.")));
}

void tst_SyncCli::wrongPasswordChangesNothing()
{
    m_server.addAddressBook(QStringLiteral("cli-wrong"));
    const QString file = makeFile({QStringLiteral("Intact")});
    // The bytes are kept from before the run, and the file is closed so that the program has it to
    // itself.
    QFile before(file);
    QVERIFY(before.open(QIODevice::ReadOnly));
    const QByteArray bytes = before.readAll();
    before.close();
    const Run run = cli({QStringLiteral("sync"), file, QStringLiteral("--server"), m_server.root().toString(),
                         QStringLiteral("--user"), m_server.user(), QStringLiteral("--password-stdin")},
                        "mauvais-mot\n");
    // The same code 3 is expected in the keyring test when no password can be had.
    QCOMPARE(run.exitCode, 3);
    QVERIFY(run.err.contains(QStringLiteral("refusé l'utilisateur ou le mot de passe")));
    QVERIFY(!run.err.contains(QStringLiteral("mauvais-mot")));
    QFile after(file);
    QVERIFY(after.open(QIODevice::ReadOnly));
    // The whole file is compared byte by byte, so even saving the same contacts in another form
    // would fail.
    QCOMPARE(after.readAll(), bytes);
    QVERIFY(m_server.cards(QStringLiteral("cli-wrong")).isEmpty());
}

void tst_SyncCli::usageErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    // The tests create no x.zka, so code 2 here, and not 1, shows that the arguments are checked
    // before the file is opened.
    QTest::newRow("no server") << QStringList{QStringLiteral("sync"), QStringLiteral("x.zka"), QStringLiteral("--user"), QStringLiteral("u")} << 2;
    QTest::newRow("unknown option") << QStringList{QStringLiteral("sync"), QStringLiteral("x.zka"), QStringLiteral("--server"),
                                                   QStringLiteral("https://h/"), QStringLiteral("--user"), QStringLiteral("u"),
                                                   QStringLiteral("--bogus")} << 2;
    QTest::newRow("missing file") << QStringList{QStringLiteral("sync"), QStringLiteral("/nonexistent/x.zka"), QStringLiteral("--server"),
                                                 QStringLiteral("https://h/"), QStringLiteral("--user"), QStringLiteral("u"),
                                                 QStringLiteral("--password-stdin")} << 1;
}

void tst_SyncCli::usageErrors()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    // The rows share one input; it matters to the one that passes --password-stdin, where the file
    // is missing but the password is there.
    const Run run = cli(args, "pw\n");
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY(!run.err.isEmpty());
}

void tst_SyncCli::refusedAddressFailsAtOnce_data()
{
    QTest::addColumn<QString>("server");
    // The rows cover an address without a scheme, one that is not on the network, and one that
    // carries a password of its own.
    QTest::newRow("no scheme") << QStringLiteral("dav.example.org/dav/");
    QTest::newRow("local file") << QStringLiteral("file:///tmp/contacts/");
    QTest::newRow("password in the address") << QStringLiteral("https://u:p@dav.example.org/");
}

void tst_SyncCli::refusedAddressFailsAtOnce()
{
    QFETCH(QString, server);
    // The file exists and is valid, so the failure can only come from the address.
    const QString file = makeFile({QStringLiteral("Adresse")});
    const Run run = cli({QStringLiteral("sync"), file, QStringLiteral("--server"), server, QStringLiteral("--user"),
                         QStringLiteral("u"), QStringLiteral("--password-stdin")},
                        "pw\n");
    QCOMPARE(run.exitCode, 1);
    // Compares just the first 40 characters of the message, taken from the program's own string
    // table, and leaves the rest unchecked.
    QVERIFY2(run.err.contains(StringTable::text(20326).left(40)), qPrintable(run.err));
}

void tst_SyncCli::passwordFromTheKeyring()
{
    m_server.addAddressBook(QStringLiteral("cli-keyring"));
    const QString file = makeFile({QStringLiteral("Trousseau")});
    const QStringList args{QStringLiteral("sync"), file, QStringLiteral("--server"), m_server.root().toString(),
                           QStringLiteral("--user"), m_server.user(), QStringLiteral("--addressbook"),
                           QStringLiteral("cli-keyring")};

    // No keyring on this desktop: a clear refusal, and no password written anywhere in clear.
    Run run = cli(args);
    QCOMPARE(run.exitCode, 3);
    QVERIFY(run.err.contains(QStringLiteral("trousseau")));
    QVERIFY(m_server.cards(QStringLiteral("cli-keyring")).isEmpty());
    // The sum is a new list, so args itself stays without a password option for the later run that
    // depends on the keyring.
    run = cli(args + QStringList{QStringLiteral("--password-stdin"), QStringLiteral("--save-password")},
              m_server.password().toUtf8());
    QCOMPARE(run.exitCode, 4); // synced, but the password could not be kept
    // Searches the home for the password's bytes: when the keyring is missing, it must not end up
    // in a file there.
    QVERIFY(!m_session.homeContains(m_server.password().toUtf8()));

    // From here on the bus has a keyring, so the same command that gave code 4 must now give 0.
    const QString error = m_session.startKeyring();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    run = cli(args + QStringList{QStringLiteral("--password-stdin"), QStringLiteral("--save-password")},
              m_server.password().toUtf8());
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // Neither an option nor the input supplies a password this time, so success means it was read
    // back from the keyring.
    run = cli(args);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY(run.out.contains(QStringLiteral("Synchronisation terminée")));
    QVERIFY(!m_session.homeContains(m_server.password().toUtf8()));
}

void tst_SyncCli::twoHomesAndAPhoneSeeTheSameContacts()
{
    m_server.addAddressBook(QStringLiteral("cli-shared"));
    QTemporaryDir firstHome, secondHome;
    const QString first = makeFile({QStringLiteral("Alpha"), QStringLiteral("Beta")});
    const QString second = makeFile({QStringLiteral("Gamma")});
    // Call it with the same home for a given file: the sync state is kept in the home, and the two
    // together make one machine.
    const auto syncIn = [&](const QString& file, const QString& home) {
        const Run run = cli({QStringLiteral("sync"), file, QStringLiteral("--server"), m_server.root().toString(),
                             QStringLiteral("--user"), m_server.user(), QStringLiteral("--addressbook"),
                             QStringLiteral("cli-shared"), QStringLiteral("--password-stdin")},
                            m_server.password().toUtf8(), home);
        if (run.exitCode != 0)
            qWarning("%s", qPrintable(run.err));
        return run.exitCode == 0;
    };
    // Loads, changes and saves the file without the program, as work between two syncs would. It
    // returns false if either step fails.
    const auto edit = [](const QString& file, const std::function<void(ContactDocument&)>& change) {
        ContactDocument document;
        if (ContactFile::load(file, document) != ContactFile::Result::Ok)
            return false;
        change(document);
        return ContactFile::save(file, document) == ContactFile::Result::Ok;
    };
    // Gives the first contact with that name, or -1. The edits below use the result directly as an
    // index, so the names they ask for must be in the file.
    const auto indexOf = [](const ContactDocument& document, const QString& name) {
        for (qsizetype i = 0; i < document.contacts.size(); ++i) {
            if (document.contacts[i].name == name)
                return int(i);
        }
        return -1;
    };
    // The first machine sends Alpha and Beta; the second then adds Gamma and fetches those two, so
    // the address book holds three cards.
    QVERIFY(syncIn(first, firstHome.path()));
    QVERIFY(syncIn(second, secondHome.path()));

    // The phone adds a card; each machine changes a contact; the first deletes one.
    const QUrl phone = m_server.bookUrl(QStringLiteral("cli-shared")).resolved(QUrl(QStringLiteral("phone.vcf")));
    QCOMPARE(m_server.request("PUT", phone,
                              "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:phone\r\nFN:Anne Delta\r\nN:Delta;Anne;;;\r\nEND:VCARD\r\n")
                 .status,
             201);
    QVERIFY(edit(first, [&](ContactDocument& document) {
        CAbonne alpha = document.contacts[indexOf(document, QStringLiteral("Alpha"))];
        alpha.notes = QStringLiteral("modifié sur la première machine");
        document.replaceContact(indexOf(document, QStringLiteral("Alpha")), alpha);
        // The position is looked up again after the replacement, so it is right even if the
        // contacts have moved.
        document.removeContacts({indexOf(document, QStringLiteral("Beta"))});
    }));
    QVERIFY(edit(second, [&](ContactDocument& document) {
        CAbonne gamma = document.contacts[indexOf(document, QStringLiteral("Gamma"))];
        gamma.profession = QStringLiteral("changé sur la seconde");
        document.replaceContact(indexOf(document, QStringLiteral("Gamma")), gamma);
    }));
    // The first machine sends its note and its deletion and fetches the phone's card. The second
    // then sends Gamma's change and fetches the rest. Gamma's change reaches the server after the
    // first machine has synced, so that machine needs one more run.
    QVERIFY(syncIn(first, firstHome.path()));
    QVERIFY(syncIn(second, secondHome.path()));
    QVERIFY(syncIn(first, firstHome.path()));

    for (const QString& file : {first, second}) {
        ContactDocument document;
        QCOMPARE(ContactFile::load(file, document), ContactFile::Result::Ok);
        QStringList names;
        for (const CAbonne& c : document.contacts)
            names << c.name;
        // Sorted because the two files may hold the same contacts in a different order.
        names.sort();
        QCOMPARE(names, QStringList({QStringLiteral("Alpha"), QStringLiteral("Delta"), QStringLiteral("Gamma")}));
        // Both edits have to be in both files, so a machine's own change must survive the sync and
        // also reach the other one.
        QCOMPARE(document.contacts[indexOf(document, QStringLiteral("Alpha"))].notes,
                 QStringLiteral("modifié sur la première machine"));
        QCOMPARE(document.contacts[indexOf(document, QStringLiteral("Gamma"))].profession,
                 QStringLiteral("changé sur la seconde"));
    }
    // Three cards to begin with, one added by the phone and one deleted: 3 + 1 - 1 = 3.
    QCOMPARE(m_server.cards(QStringLiteral("cli-shared")).size(), 3);
}

// The .moc include has to follow the class, because the generated code needs its full definition.
ZORVIK_TEST_GUILESS_MAIN(tst_SyncCli)
#include "tst_synccli.moc"
