/*
 * Drives the sync dialog as a user does: it types into the fields, presses the button, waits for
 * syncFinished and then checks the message, the contact file, the server and the keyring. One
 * Radicale server and one keyring, started by initTestCase, serve all tests. Therefore the tests
 * keep separate settings files, and those that need an address book use one of their own. A
 * second, scripted server records its requests, to show where a password is sent and where it is
 * not.
 */
#include "../../core/secrets/SecretServiceSession_helper.h"
#include "../../core/sync/RadicaleServer_helper.h"
#include "../../core/sync/ScriptedHttpServer_helper.h"

#include "app/SettingsStore.h"
#include "app/StringTable.h"
#include "data/ContactFile.h"
#include "secrets/SecretStore.h"
#include "sync/ContactFileSync.h"
#include "sync/SyncDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include "TestMain.h"

// The sync dialog with real widgets, a real Radicale and a real keyring on a private bus.
class tst_SyncDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void syncStaysResponsiveAndKeepsThePassword();
    void wrongPasswordIsShownAndNotKept();
    void keptPasswordGoesToNoOtherServer_data();
    void keptPasswordGoesToNoOtherServer();
    void missingFieldsAndRefusedAddress();
    void missingAddressBookIsCreatedOnRequest();
    void closingDuringSyncStopsIt();

private:
    QString makeFile(const QString& name);
    // Fields are addressed by their order among the dialog's line edits: 0 is the address, 1 the
    // user, 2 the password, 3 the address book. A new line edit placed before them shifts every
    // index; one out of range gives a null pointer.
    QLineEdit* field(SyncDialog& dialog, int index) { return dialog.findChildren<QLineEdit*>().value(index); }
    QPushButton* syncButton(SyncDialog& dialog);
    bool runSync(SyncDialog& dialog);

    RadicaleServer m_server;
    SecretServiceSession m_session;
    QTemporaryDir m_dir;
};

void tst_SyncDialog::initTestCase()
{
    // Each start returns an error text that is empty on success. The order counts: the private bus
    // comes first, then the session is entered, and only then is the keyring started on it.
    QString error = m_session.startBus();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    m_session.enter();
    error = m_session.startKeyring();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    error = m_server.start();
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

QString tst_SyncDialog::makeFile(const QString& name)
{
    ContactDocument document;
    CAbonne c;
    c.name = name;
    c.firstName = QStringLiteral("Léa");
    document.insertContact(c);
    const QString path = m_dir.filePath(name + QStringLiteral(".zka"));
    // An empty path tells the caller that saving failed. A name used again overwrites the same
    // file, as happens for each row of keptPasswordGoesToNoOtherServer.
    return ContactFile::save(path, document) == ContactFile::Result::Ok ? path : QString();
}

QPushButton* tst_SyncDialog::syncButton(SyncDialog& dialog)
{
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        // The label comes from the string table rather than from a literal, so a reworded button
        // is still found. If no button carries it the result is null, which runSync reports as
        // false.
        if (button->text() == StringTable::text(20318))
            return button;
    }
    return nullptr;
}

bool tst_SyncDialog::runSync(SyncDialog& dialog)
{
    // The spy is set before the click, since a run refused for a missing field can end while the
    // click is still being handled.
    QSignalSpy finished(&dialog, &SyncDialog::syncFinished);
    QPushButton* button = syncButton(dialog);
    if (!button)
        return false;
    QTest::mouseClick(button, Qt::LeftButton);
    // An end that came during the click is looked for first, because wait() counts only new
    // signals and would sit out its 30 seconds. True means that the run ended, not that it
    // succeeded; callers read the outcome from resultText().
    return !finished.isEmpty() || finished.wait(30000);
}

void tst_SyncDialog::syncStaysResponsiveAndKeepsThePassword()
{
    m_server.addAddressBook(QStringLiteral("dialog"));
    const QString file = makeFile(QStringLiteral("Fenêtre"));
    SettingsStore settings(m_dir.filePath(QStringLiteral("settings.ini")));
    {
        // The dialog lives in its own block, so it is gone before the settings file is read and
        // before a second dialog opens on the same file.
        SyncDialog dialog(file, settings, VcardImportContext());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTest::keyClicks(field(dialog, 0), m_server.root().toString());
        QTest::keyClicks(field(dialog, 1), m_server.user());
        QTest::keyClicks(field(dialog, 2), m_server.password());
        QTest::keyClicks(field(dialog, 3), QStringLiteral("dialog"));

        QSignalSpy finished(&dialog, &SyncDialog::syncFinished);
        QTest::mouseClick(syncButton(dialog), Qt::LeftButton);
        // The sync runs on the event loop: the dialog answers, its fields are locked meanwhile.
        QVERIFY(dialog.isRunning());
        QVERIFY(!field(dialog, 0)->isEnabled());
        QVERIFY(dialog.findChild<QProgressBar*>()->isVisible());
        int ticks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, &timer, [&ticks] { ++ticks; });
        // A timer of 0 fires each time the event loop has nothing else to do. If the sync blocked
        // the loop, ticks would still be 0 when the signal arrives.
        timer.start(0);
        QVERIFY(finished.wait(30000));
        QVERIFY(ticks > 0);
        QCOMPARE(finished.first().first().toBool(), true);
        QVERIFY(dialog.resultText().contains(QStringLiteral("Synchronisation terminée")));
        QVERIFY(field(dialog, 0)->isEnabled());
        QVERIFY(!dialog.fileChanged()); // only sent
    }
    QCOMPARE(m_server.cards(QStringLiteral("dialog")).size(), 1);
    // The settings are kept for this file; the password is not among them.
    QFile ini(settings.fileName());
    QVERIFY(ini.open(QIODevice::ReadOnly));
    const QByteArray stored = ini.readAll();
    // Finding the address book's name shows that the settings have reached the disk. Only then
    // does the absence of the password on the next line mean something.
    QVERIFY(stored.contains("dialog"));
    QVERIFY(!stored.contains(m_server.password().toUtf8()));

    // A card from another client; the next sync brings it with the password from the keyring.
    const QUrl url = m_server.bookUrl(QStringLiteral("dialog")).resolved(QUrl(QStringLiteral("p.vcf")));
    // The status 201 says that the card was created, not replaced. The card goes in by a direct
    // request, so the dialog's contact file knows nothing of it.
    QCOMPARE(m_server.request("PUT", url,
                              "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:p\r\nFN:Léa Autre\r\nN:Autre;Léa;;;\r\nEND:VCARD\r\n")
                 .status,
             201);
    SyncDialog again(file, settings, VcardImportContext());
    again.show();
    QCOMPARE(field(again, 0)->text(), m_server.root().toString());
    QVERIFY(field(again, 2)->text().isEmpty());
    // The password field itself stays empty; a placeholder shows that one is kept. The keyring
    // answers later than the dialog opens, hence the wait.
    QVERIFY(QTest::qWaitFor([&] { return !field(again, 2)->placeholderText().isEmpty(); }, 10000));
    QVERIFY(runSync(again));
    QVERIFY2(again.resultText().contains(QStringLiteral("Synchronisation terminée")), qPrintable(again.resultText()));
    QVERIFY(again.fileChanged());
    ContactDocument document;
    QCOMPARE(ContactFile::load(file, document), ContactFile::Result::Ok);
    // The contact made by makeFile and the card put on the server: 1 + 1 = 2. No password was
    // typed for this run, so it had to come from the keyring.
    QCOMPARE(document.contacts.size(), 2);
}

void tst_SyncDialog::wrongPasswordIsShownAndNotKept()
{
    m_server.addAddressBook(QStringLiteral("dialog-wrong"));
    const QString file = makeFile(QStringLiteral("Refus"));
    SettingsStore settings(m_dir.filePath(QStringLiteral("settings-wrong.ini")));
    SyncDialog dialog(file, settings, VcardImportContext());
    dialog.show();
    QTest::keyClicks(field(dialog, 0), m_server.root().toString());
    QTest::keyClicks(field(dialog, 1), QStringLiteral("bob"));
    QTest::keyClicks(field(dialog, 2), QStringLiteral("pas-le-bon"));
    QVERIFY(runSync(dialog));
    QVERIFY(dialog.resultText().contains(StringTable::text(20320)));
    QVERIFY(!dialog.fileChanged());
    const QUrl url = QUrl::fromUserInput(m_server.root().toString());
    // Lets work already queued on the event loop run, so a password about to be stored would be in
    // the keyring before it is read.
    QTest::qWait(0);
    // NotFound is asked for by name. A check for "not read" would also pass if the keyring itself
    // failed to answer.
    QCOMPARE(SecretStore::read(SecretStore::defaultService(), ContactFileSync::secretKey(url, QStringLiteral("bob")))
                 .status,
             SecretStore::Status::NotFound);
}

void tst_SyncDialog::keptPasswordGoesToNoOtherServer_data()
{
    QTest::addColumn<QString>("host"); // the other server's host name; empty: the same server
    QTest::addColumn<QString>("user");
    QTest::newRow("another port") << QStringLiteral("127.0.0.1") << QString();
    QTest::newRow("another host and port") << QStringLiteral("localhost") << QString();
    // The empty host keeps the address as it is and changes only the user: what is kept belongs to
    // the address and the user together.
    QTest::newRow("another user") << QString() << QStringLiteral("bob");
}

void tst_SyncDialog::keptPasswordGoesToNoOtherServer()
{
    QFETCH(QString, host);
    QFETCH(QString, user);
    // The function runs once per row and the counter lives on between the runs, giving the books
    // origin-1, origin-2 and origin-3. Each row so starts with its own book and its own settings
    // file.
    static int round = 0;
    const QString book = QStringLiteral("origin-%1").arg(++round);
    m_server.addAddressBook(book);
    const QString file = makeFile(QStringLiteral("Origine"));
    SettingsStore settings(m_dir.filePath(QStringLiteral("settings-origin-%1.ini").arg(book)));
    {
        SyncDialog first(file, settings, VcardImportContext());
        first.show();
        QTest::keyClicks(field(first, 0), m_server.root().toString());
        QTest::keyClicks(field(first, 1), m_server.user());
        QTest::keyClicks(field(first, 2), m_server.password());
        QTest::keyClicks(field(first, 3), book);
        QVERIFY(runSync(first));
        QVERIFY2(first.resultText().contains(QStringLiteral("Synchronisation terminée")), qPrintable(first.resultText()));
    }
    // The password may reach the keyring only after syncFinished, so it is polled for. Going on
    // too early would test a dialog that has nothing to offer.
    QTRY_VERIFY_WITH_TIMEOUT(ContactFileSync::readSecret(m_server.root(), m_server.user()).ok(), 20000);

    ScriptedHttpServer other;
    SyncDialog dialog(file, settings, VcardImportContext());
    dialog.show();
    // The dialog shows that a password is kept for the address and user it opened with.
    QTRY_VERIFY_WITH_TIMEOUT(!field(dialog, 2)->placeholderText().isEmpty(), 20000);
    if (!host.isEmpty()) {
        // The field already holds the address from the settings. Selecting it all makes the typed
        // text replace it instead of being added to it.
        field(dialog, 0)->selectAll();
        QTest::keyClicks(field(dialog, 0), other.root(host).toString());
    }
    if (!user.isEmpty()) {
        field(dialog, 1)->selectAll();
        QTest::keyClicks(field(dialog, 1), user);
    }
    // Another origin or user: the kept password is no longer offered, and the dialog asks.
    QVERIFY(field(dialog, 2)->placeholderText().isEmpty());
    // The run ends with a message asking for the password, before any connection is made; the
    // empty request list of the other server confirms it.
    QVERIFY(runSync(dialog));
    QCOMPARE(dialog.resultText(), StringTable::text(20339));
    QVERIFY(!dialog.isRunning());
    QVERIFY(other.requests().isEmpty());

    // In the row with another user the scripted server was never entered in the dialog, so there
    // is nothing more to check on it.
    if (host.isEmpty())
        return;
    // A password typed for that server goes to it, and only that one.
    QTest::keyClicks(field(dialog, 2), QStringLiteral("autre"));
    QVERIFY(runSync(dialog));
    QVERIFY(!other.requests().isEmpty());
    // HTTP Basic sends the word Basic, a space and the Base64 form of user:password. The user is
    // still the first one, as only the address was changed in these rows.
    const QByteArray typed = "Basic " + (m_server.user().toUtf8() + ":autre").toBase64();
    for (const ScriptedHttpServer::Request& request : other.requests()) {
        const QByteArray authorization = request.headers.value("authorization");
        // A request without the header is allowed, since a client may wait to be asked for
        // credentials. The next check skips the 6 characters of "Basic " and looks for the kept
        // password in the decoded rest.
        QVERIFY2(authorization.isEmpty() || authorization == typed, authorization.constData());
        QVERIFY(!QByteArray::fromBase64(authorization.mid(6)).contains(m_server.password().toUtf8()));
    }
}

void tst_SyncDialog::missingFieldsAndRefusedAddress()
{
    const QString file = makeFile(QStringLiteral("Champs"));
    SettingsStore settings(m_dir.filePath(QStringLiteral("settings-fields.ini")));
    SyncDialog dialog(file, settings, VcardImportContext());
    dialog.show();
    // All fields are still empty, so the run ends at once with its message.
    QVERIFY(runSync(dialog));
    QCOMPARE(dialog.resultText(), StringTable::text(20336));
    QTest::keyClicks(field(dialog, 0), QStringLiteral("http://example.invalid/dav"));
    QTest::keyClicks(field(dialog, 1), QStringLiteral("u"));
    QVERIFY(runSync(dialog));
    // No password was typed here either, yet the message is the one about the address: a refused
    // address is reported ahead of a missing password.
    QCOMPARE(dialog.resultText(), StringTable::text(20326));
    QVERIFY(!dialog.isRunning());
}

void tst_SyncDialog::missingAddressBookIsCreatedOnRequest()
{
    const QString file = makeFile(QStringLiteral("Création"));
    SettingsStore settings(m_dir.filePath(QStringLiteral("settings-create.ini")));
    SyncDialog dialog(file, settings, VcardImportContext());
    dialog.show();
    QTest::keyClicks(field(dialog, 0), m_server.root().toString());
    QTest::keyClicks(field(dialog, 1), m_server.user());
    QTest::keyClicks(field(dialog, 2), m_server.password());
    QTest::keyClicks(field(dialog, 3), QStringLiteral("Carnet de la fenetre"));
    QPushButton* create = nullptr;
    // The button exists from the start and is only hidden. findChildren also returns hidden
    // widgets, so it can be fetched before it is offered.
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        if (button->text() == StringTable::text(20340))
            create = button;
    }
    QVERIFY(create);
    QVERIFY(!create->isVisible());
    // True here although the sync does not succeed: the book is missing on the server, and the run
    // ends with the message that names it.
    QVERIFY(runSync(dialog));
    QVERIFY2(dialog.resultText().contains(StringTable::text(20324).arg(QStringLiteral("Carnet de la fenetre"))),
             qPrintable(dialog.resultText()));
    // Offered once the server said there is none.
    QVERIFY(create->isVisible());
    // runSync presses the sync button only, so the create button needs a spy and a click of its
    // own. Creating the book and the sync after it end in one successful syncFinished.
    QSignalSpy finished(&dialog, &SyncDialog::syncFinished);
    QTest::mouseClick(create, Qt::LeftButton);
    QVERIFY(finished.wait(30000));
    QCOMPARE(finished.first().first().toBool(), true);
    QVERIFY2(dialog.resultText().contains(StringTable::text(20341).arg(QStringLiteral("Carnet de la fenetre"))),
             qPrintable(dialog.resultText()));
    QVERIFY(!create->isVisible());
    // The next sync finds it by its name.
    QVERIFY(runSync(dialog));
    QVERIFY2(dialog.resultText().startsWith(QStringLiteral("Synchronisation terminée")), qPrintable(dialog.resultText()));
}

void tst_SyncDialog::closingDuringSyncStopsIt()
{
    m_server.addAddressBook(QStringLiteral("dialog-close"));
    const QString file = makeFile(QStringLiteral("Fermeture"));
    SettingsStore settings(m_dir.filePath(QStringLiteral("settings-close.ini")));
    SyncDialog dialog(file, settings, VcardImportContext());
    dialog.show();
    QTest::keyClicks(field(dialog, 0), m_server.root().toString());
    QTest::keyClicks(field(dialog, 1), m_server.user());
    QTest::keyClicks(field(dialog, 2), m_server.password());
    dialog.findChild<QCheckBox*>()->setChecked(false);
    QSignalSpy finished(&dialog, &SyncDialog::syncFinished);
    QTest::mouseClick(syncButton(dialog), Qt::LeftButton);
    QVERIFY(dialog.isRunning());
    // Escape would normally close a dialog at once. While a sync is running it asks for a stop
    // instead, and the dialog stays visible until that stop has been reported.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    // The end comes from the event loop, as every end of a sync, not from inside the closing.
    QCOMPARE(finished.size(), 0);
    QVERIFY(dialog.isVisible());
    QVERIFY(finished.wait(30000));
    // The dialog hides itself after the signal, possibly a turn of the event loop later, so this
    // is waited for rather than checked straight away.
    QVERIFY(QTest::qWaitFor([&dialog] { return !dialog.isVisible(); }, 5000));
    QVERIFY(!dialog.isRunning());
}

ZORVIK_TEST_MAIN(tst_SyncDialog)
#include "tst_syncdialog.moc"
