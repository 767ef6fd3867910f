// The sub-item commands and the search window reached from the main window, as a user does.
#include "WindowFixture.h"

#include "ModalDriver.h"

#include "app/SettingsStore.h"
#include "controls/CGfxListControl.h"
#include "search/CChercherDlg.h"
#include "editing/CEditionTelephoneDlg.h"
#include "editing/CIntituleCleDlg.h"
#include "search/SearchWindow.h"
#include "reminders/FixedClock.h"
#include "shell/CZorvikDlg.h"
#include "shell/ContactListView.h"
#include "shell/MainPanel.h"
#include "shell/TabPages.h"
#include "common/CommandTable.h"
#include "Features.h"

#include <QAction>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include "TestMain.h"

// Each test opens its own window on a newly written file, runs commands through runCommand() or a
// button, and compares the document with what the widgets show. A command that opens a modal
// dialog blocks until that dialog closes, so the ModalDriver handler or answer must be set up
// before the command runs.
class TestEditingWiring : public QObject
{
    Q_OBJECT

private:
    // Shared by all the tests, so each one gives openFixture() a file name of its own. The
    // settings file stays here from one test to the next, which is why init() empties sections of
    // it.
    QTemporaryDir m_dir;
    std::unique_ptr<SettingsStore> m_settings;
    FakeFileChooser m_chooser;
    // The windows receive pointers to this clock and to the chooser, and a reference to the
    // settings. Windows are local to a test, so they are gone before these members are.
    FixedClock m_clock{QDate(2024, 6, 15)};

    // Loads the file, waits until the start document is in place, and only then registers the
    // features and shows the window. The tests rely on the finished state: contacts present and
    // feature commands such as Search available.
    std::unique_ptr<CZorvikDlg> openFixture(const QString& name)
    {
        const QString file = WindowFixture::writeSmallFile(m_dir.filePath(name));
        auto window = std::make_unique<CZorvikDlg>(*m_settings, &m_chooser, &m_clock);
        window->initialise(1, file);
        WindowFixture::waitForStartDocument(*window);
        registerAllFeatures(window->registry());
        window->show();
        // A failed wait only prints a warning, because QVERIFY returns without a value and cannot
        // be used in a function that returns one.
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("window not exposed");
        return window;
    }
    // Gives the position in the document's contacts, which is what selectContact() takes, not a
    // row of the displayed list. The name must match exactly; the first match wins and -1 means
    // none.
    static int indexOf(const CZorvikDlg& window, const QString& name)
    {
        const auto& contacts = window.document().contacts;
        for (int i = 0; i < contacts.size(); ++i)
            if (contacts[i].name == name)
                return i;
        return -1;
    }
    // Reads the rows as the list currently shows them, so a filtered list gives fewer names than
    // the document has contacts.
    static QStringList shownNames(const CZorvikDlg& window)
    {
        QStringList names;
        CGfxListControl* list = window.panel()->listView().list();
        for (int r = 0; r < list->rowCount(); ++r)
            names.append(list->gfxModel()->cellText(r, 2));
        return names;
    }
    // Sends real key events instead of calling setText(), so the field reacts as it does to a
    // user, textEdited included. The old text is selected and deleted first; on an empty field
    // that key does nothing.
    static void typeInto(QLineEdit* field, const QString& text)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
    }
    // Clears the modified flag first, so that close() has no unsaved change to ask about and no
    // modal question holds up the test.
    static void closeClean(CZorvikDlg& window)
    {
        window.document().modified = false;
        window.close();
    }

private slots:
    void init()
    {
        m_settings = std::make_unique<SettingsStore>(m_dir.filePath(QStringLiteral("settings.ini")));
        // The store is opened on the same file each time, so what an earlier test's window saved
        // in these sections would otherwise carry over.
        m_settings->removeSection(QStringLiteral("Settings"));
        m_settings->removeSection(QStringLiteral("GfxLists"));
        m_chooser = FakeFileChooser();
        // Without this, a timeout in one test would still show in modalTimedOut() during the next.
        ModalDriver::resetTimeouts();
    }

    // A new sub-item needs a selected contact and a tab that holds sub-items; editing one also
    // needs an existing row. The states are refreshed with updateCommandStates() after each change
    // of contact or tab, before the actions are read.
    void subItemCommandsFollowTheirRule()
    {
        auto window = openFixture(QStringLiteral("regles.zka"));
        // -1 leaves no contact selected.
        window->selectContact(-1);
        window->updateCommandStates();
        QVERIFY(!window->action(Cmd::NewSubItem)->isEnabled());
        window->selectContact(indexOf(*window, QStringLiteral("Moreau")));
        window->panel()->pages().tabs()->setCurrentIndex(CZorvikDlg::TabPhones);
        window->updateCommandStates();
        QVERIFY(window->action(Cmd::NewSubItem)->isEnabled());
        QVERIFY(!window->action(Cmd::EditSubItem)->isEnabled()); // no phone yet
        window->panel()->pages().tabs()->setCurrentIndex(CZorvikDlg::TabDossier);
        window->updateCommandStates();
        QVERIFY(!window->action(Cmd::NewSubItem)->isEnabled());
        closeClean(*window);
    }

    void addPhoneThenDeleteIt()
    {
        auto window = openFixture(QStringLiteral("telephone.zka"));
        const int moreau = indexOf(*window, QStringLiteral("Moreau"));
        QVERIFY(moreau >= 0);
        window->selectContact(moreau);
        window->panel()->pages().tabs()->setCurrentIndex(CZorvikDlg::TabPhones);
        QVERIFY(!window->windowTitle().endsWith(QStringLiteral(" *")));

        // The handler finds the dialog by its class name, which is what makes the static_cast
        // below valid. It runs while runCommand() is still waiting for the dialog to close.
        ModalDriver::whenModal(QStringLiteral("CEditionTelephoneDlg"), [&](QWidget* w) {
            auto* dialog = static_cast<CEditionTelephoneDlg*>(w);
            typeInto(dialog->numberEdit(), QStringLiteral("0612345678"));
            ModalDriver::clickOk(dialog);
        });
        QVERIFY(window->runCommand(Cmd::NewSubItem));
        // Tells a dialog that never appeared from one that appeared but stored nothing.
        QVERIFY(!ModalDriver::modalTimedOut());
        const CAbonne& contact = window->document().contacts[moreau];
        QCOMPARE(contact.phones.size(), 1);
        QCOMPARE(contact.phones[0].number, QStringLiteral("0612345678"));
        QVERIFY(window->session().isModified());
        QVERIFY(window->windowTitle().endsWith(QStringLiteral(" *")));
        QCOMPARE(window->panel()->pages().phones()->rowCount(), 1);
        // The new row takes the focus, and the delete commands below act on it without any further
        // selection.
        QCOMPARE(window->panel()->pages().phones()->focusedRow(), 0);

        // "No" keeps the phone, "Yes" removes it.
        window->updateCommandStates();
        QVERIFY(window->action(Cmd::DeleteSubItems)->isEnabled());
        // The answer is given in advance for the prompt with this name: false is "No", true is
        // "Yes". runCommand() returns true in both cases, so its result says that the command ran,
        // not that a phone was removed.
        ModalDriver::answer(QStringLiteral("prompt1047"), false);
        QVERIFY(window->runCommand(Cmd::DeleteSubItems));
        // Fetched from the document again, so the check does not depend on the earlier reference
        // still being valid after a command.
        QCOMPARE(window->document().contacts[moreau].phones.size(), 1);
        ModalDriver::answer(QStringLiteral("prompt1047"), true);
        QVERIFY(window->runCommand(Cmd::DeleteSubItems));
        QVERIFY(!ModalDriver::modalTimedOut());
        QCOMPARE(window->document().contacts[moreau].phones.size(), 0);
        QCOMPARE(window->panel()->pages().phones()->rowCount(), 0);
        closeClean(*window);
    }

    void moveDownKeepsTheFocusOnTheRecord()
    {
        auto window = openFixture(QStringLiteral("ordre.zka"));
        const int martin = indexOf(*window, QStringLiteral("Martin"));
        CAbonne& contact = window->document().contacts[martin];
        // The phones go straight into the document, before selectContact() fills the phone page
        // from it.
        for (const char* number : {"01", "02", "03"}) {
            CTelephone phone;
            phone.number = QString::fromLatin1(number);
            contact.phones.append(phone);
        }
        window->selectContact(martin);
        window->panel()->pages().tabs()->setCurrentIndex(CZorvikDlg::TabPhones);
        window->panel()->pages().phones()->selectRow(0);
        // The order 01, 02, 03 becomes 02, 01, 03. The focus goes from row 0 to row 1 with the
        // moved phone, so repeating the command would keep moving the same one.
        QVERIFY(window->runCommand(Cmd::SubItemDown));
        QCOMPARE(window->document().contacts[martin].phones[1].number, QStringLiteral("01"));
        QCOMPARE(window->panel()->pages().phones()->focusedRow(), 1);
        window->panel()->pages().phones()->selectRow(2);
        window->updateCommandStates();
        // On the last row the command still returns true, but 03 remains at index 2.
        QVERIFY(window->runCommand(Cmd::SubItemDown)); // the last row stays where it is
        QCOMPARE(window->document().contacts[martin].phones[2].number, QStringLiteral("03"));
        QVERIFY(window->session().isModified());
        closeClean(*window);
    }

    // Of the key buttons used here, 0 asks for a title and adds a key, and 2 deletes the current
    // key after a confirmation. Buttons 1 and 2 depend on a key being there, while 0 needs only
    // the contact.
    void keyTabAddsStoresAndDeletes()
    {
        auto window = openFixture(QStringLiteral("cles.zka"));
        const int dubois = indexOf(*window, QStringLiteral("Dubois"));
        window->selectContact(dubois);
        window->panel()->pages().tabs()->setCurrentIndex(CZorvikDlg::TabKeys);
        window->updateCommandStates();
        QVERIFY(window->panel()->pages().keyButton(0)->isEnabled());
        QVERIFY(!window->panel()->pages().keyButton(1)->isEnabled()); // no key yet
        ModalDriver::whenModal(QStringLiteral("CIntituleCleDlg"), [&](QWidget* w) {
            auto* dialog = static_cast<CIntituleCleDlg*>(w);
            typeInto(dialog->titleEdit(), QStringLiteral("Banque"));
            ModalDriver::clickOk(dialog);
        });
        QTest::mouseClick(window->panel()->pages().keyButton(0), Qt::LeftButton);
        QVERIFY(!ModalDriver::modalTimedOut());
        QCOMPARE(window->document().contacts[dubois].keys.size(), 1);
        // The added key becomes the current one, so the secret typed next belongs to it.
        QCOMPARE(window->panel()->pages().keyTitles()->currentText(), QStringLiteral("Banque"));
        QVERIFY(window->windowTitle().endsWith(QStringLiteral(" *")));
        QVERIFY(window->panel()->pages().keyButton(2)->isEnabled());

        // The secret is stored when its field loses the focus.
        QPlainTextEdit* secret = window->panel()->pages().keyText();
        QVERIFY(!secret->isReadOnly());
        secret->setFocus();
        QTest::keyClicks(secret, QStringLiteral("1234"));
        QCOMPARE(secret->toPlainText(), QStringLiteral("1234"));
        // The event is sent directly to the field, so storing the secret does not depend on the
        // desktop really moving the focus. Until it arrives, the typed text is only checked in the
        // field itself.
        QFocusEvent focusOut(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(secret, &focusOut);
        QCOMPARE(window->document().contacts[dubois].keys[0].secret, QStringLiteral("1234"));

        ModalDriver::answer(QStringLiteral("prompt1044"), true);
        QTest::mouseClick(window->panel()->pages().keyButton(2), Qt::LeftButton);
        QVERIFY(!ModalDriver::modalTimedOut());
        QVERIFY(window->document().contacts[dubois].keys.isEmpty());
        QCOMPARE(window->panel()->pages().keyTitles()->count(), 0);
        // With the last key gone, the button goes back to its state from before the key was added.
        QVERIFY(!window->panel()->pages().keyButton(2)->isEnabled());
        closeClean(*window);
    }

    void startupCheckOpensItsDialog()
    {
        auto window = openFixture(QStringLiteral("demarrage.zka"));
        QVERIFY(window->action(Cmd::StartupCheck)->isEnabled());
        // Set only inside the handler, so it proves that the dialog really appeared; a true result
        // from runCommand() would not be enough.
        bool shown = false;
        ModalDriver::whenModal(QStringLiteral("CVerificationAlarmesDlg"), [&](QWidget* w) {
            shown = true;
            ModalDriver::clickCancel(w); // nothing is written on Cancel
        });
        QVERIFY(window->runCommand(Cmd::StartupCheck));
        QVERIFY(shown);
        closeClean(*window);
    }

    void searchWindowFiltersTheList()
    {
        auto window = openFixture(QStringLiteral("chercher.zka"));
        // The count before any search, which must come back once the search window is closed.
        QCOMPARE(window->panel()->listView().list()->rowCount(), 5);
        QVERIFY(window->runCommand(Cmd::Search));
        // The SearchWindow is a child object of the main window and is separate from its dialog,
        // so the same pointer serves after the dialog has closed.
        auto* search = window->findChild<SearchWindow*>();
        QVERIFY(search);
        QVERIFY(search->isOpen());
        QVERIFY(window->isSearchView());
        CChercherDlg* dialog = search->window();
        typeInto(dialog->textEdit(), QStringLiteral("Moreau"));
        QTest::mouseClick(dialog->searchButton(), Qt::LeftButton);
        const QStringList names = shownNames(*window);
        QCOMPARE(names.size(), 1);
        // Uses contains() because the cell may show more than the bare name.
        QVERIFY(names[0].contains(QStringLiteral("Moreau")));

        // Running the command again closes the window and shows every contact again.
        QVERIFY(window->runCommand(Cmd::Search));
        QVERIFY(!search->isOpen());
        QVERIFY(!window->isSearchView());
        QCOMPARE(window->panel()->listView().list()->rowCount(), 5);
        closeClean(*window);
    }

    // The search marks contacts of the document it was opened on, so replacing that document has
    // to end the search and leave the search view.
    void newDocumentClosesTheSearchWindow()
    {
        auto window = openFixture(QStringLiteral("nouveau.zka"));
        QVERIFY(window->runCommand(Cmd::Search));
        auto* search = window->findChild<SearchWindow*>();
        QVERIFY(search && search->isOpen());
        // Nothing has been modified at this point, so no answer is prepared for a question about
        // saving.
        QVERIFY(window->runCommand(Cmd::FileNew));
        QVERIFY(!search->isOpen());
        QVERIFY(!window->isSearchView());
        closeClean(*window);
    }
};

// As the test class is declared in this source file, its moc output has to be included here as
// well.
ZORVIK_TEST_MAIN(TestEditingWiring)
#include "tst_editingwiring.moc"
