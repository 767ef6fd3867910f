// The editing commands run in the fake host, without the main window.
#include "FakeCommandHost.h"
#include "ModalDriver.h"

#include "app/SettingsStore.h"
#include "editing/EditingFeature.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtTest>
#include "TestMain.h"

// Each test starts from a new host and settings store made by init(), fills the host's document
// and sets snapshot by hand to stand for what the user has selected in the window. It then runs
// commands by id and reads the result from the document, the recorded changes or the clipboard.
class TestEditingFeature : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<SettingsStore> m_settings;
    // Built from *m_settings and declared after it, so on destruction the host goes first.
    std::unique_ptr<FakeCommandHost> m_host;

    void addContact(const QString& name)
    {
        CAbonne c;
        c.name = name;
        m_host->document().insertContact(c);
    }

private slots:
    void init()
    {
        m_settings = std::make_unique<SettingsStore>(m_dir.filePath(QStringLiteral("settings.ini")));
        m_host = std::make_unique<FakeCommandHost>(*m_settings);
        EditingFeature::registerCommands(m_host->registry());
        SubItemFeature::registerCommands(m_host->registry());
        ModalDriver::resetTimeouts();
    }

    void deleteAsksThenRemovesTheSelectedContacts()
    {
        addContact(QStringLiteral("Dubois"));
        addContact(QStringLiteral("Martin"));
        addContact(QStringLiteral("Petit"));
        m_host->current(1);
        // The indices are Dubois at 0 and Martin at 1, so Petit at index 2 is the one contact left
        // after the deletion.
        m_host->snapshot.selectedContacts = {0, 1};
        QVERIFY(m_host->enabled(Cmd::DeleteContacts));

        // A refused prompt still counts as a command that ran: run() returns true, while the three
        // contacts and the empty change list stay as they were.
        ModalDriver::answer(QStringLiteral("prompt1031"), false);
        QVERIFY(m_host->run(Cmd::DeleteContacts));
        QCOMPARE(m_host->document().contacts.size(), 3);
        QVERIFY(m_host->changes.isEmpty());

        ModalDriver::answer(QStringLiteral("prompt1031"), true);
        QVERIFY(m_host->run(Cmd::DeleteContacts));
        QVERIFY(!ModalDriver::modalTimedOut());
        QCOMPARE(m_host->document().contacts.size(), 1);
        QCOMPARE(m_host->document().contacts[0].name, QStringLiteral("Petit"));
        // One change after two runs shows that the refused one reported nothing.
        QCOMPARE(m_host->changes.size(), 1);
        QCOMPARE(m_host->changes[0].what, CommandHost::Change::Contacts);
        QVERIFY(m_host->changes[0].modified);
        QVERIFY(m_host->session().isModified());
        QCOMPARE(m_host->commits, 2); // the typed fields were stored before each run
    }

    void phoneMovesDownAndStaysFocused()
    {
        addContact(QStringLiteral("Martin"));
        for (const char* number : {"01", "02"}) {
            CTelephone phone;
            phone.number = QString::fromLatin1(number);
            m_host->document().contacts[0].phones.append(phone);
        }
        m_host->current(0);
        m_host->snapshot.tab = CommandState::TabPhones;
        m_host->snapshot.subList = SubList::Phones;
        m_host->snapshot.subFocused = 0;
        QVERIFY(m_host->run(Cmd::SubItemDown));
        // Phone "01" went from row 0 to row 1, and the reported select is 1 too, so the focus
        // follows the moved phone instead of staying on its old row.
        QCOMPARE(m_host->document().contacts[0].phones[1].number, QStringLiteral("01"));
        QCOMPARE(m_host->changes.last().what, CommandHost::Change::SubItems);
        QCOMPARE(m_host->changes.last().select, 1);

        m_host->snapshot.tab = CommandState::TabDossier; // no sub-list there: the rule refuses
        QVERIFY(!m_host->run(Cmd::SubItemDown));
    }

    void keyCopyTakesTheSelectionOrTheWholeSecret()
    {
        addContact(QStringLiteral("Dubois"));
        CSecurite key;
        key.title = QStringLiteral("Banque");
        key.secret = QStringLiteral("secret");
        m_host->document().contacts[0].keys.append(key);
        m_host->current(0);
        QVERIFY(!m_host->enabled(Cmd::KeyCopy)); // no key chosen
        m_host->snapshot.keyIndex = 0;
        QVERIFY(m_host->run(Cmd::KeyCopy));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("secret"));
        // The clipboard still holds "secret" from the run before, so finding "cre" proves that the
        // second copy wrote the selected part.
        m_host->snapshot.keySelectedText = QStringLiteral("cre");
        QVERIFY(m_host->run(Cmd::KeyCopy));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("cre"));
    }
};

ZORVIK_TEST_MAIN(TestEditingFeature)
#include "tst_editingfeature.moc"
