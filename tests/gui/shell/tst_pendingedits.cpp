// What is typed in the contact's fields reaches the contact before any command runs, whether the
// command comes from a menu, a key, a toolbar button, a tab button or a double click.
#include "WindowFixture.h"

#include "ModalDriver.h"
#include "WidgetTyping.h"

#include "app/SettingsStore.h"
#include "common/CommandTable.h"
#include "controls/CGfxListControl.h"
#include "reminders/FixedClock.h"
#include "shell/CZorvikDlg.h"
#include "shell/ContactListView.h"
#include "shell/ContactPanel.h"
#include "shell/MainPanel.h"
#include "shell/TabPages.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>
#include <memory>
#include "TestMain.h"

// The tests type into a field, start a command by one route and then look at the contact in the
// document. None of them calls commitPendingEdits, so the text can only arrive there if the
// command's own route commits it first.
class TestPendingEdits : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<SettingsStore> m_settings;
    FakeFileChooser m_chooser;
    FixedClock m_clock{QDate(2024, 6, 15)};

    // Gives each test its own file holding the small document, already open in a window that
    // shares the store, chooser and clock of this object.
    std::unique_ptr<CZorvikDlg> openFixture(const QString& name)
    {
        return WindowFixture::openWindow(*m_settings, m_chooser, m_clock,
                                         WindowFixture::writeSmallFile(m_dir.filePath(name)));
    }
    // Finds a contact by surname, or returns -1 when there is none. Tests call it again after the
    // editor has closed, because a contact given back by the editor may have another index.
    static int indexOf(const CZorvikDlg& window, const QString& name)
    {
        const auto& contacts = window.document().contacts;
        for (int i = 0; i < contacts.size(); ++i)
            if (contacts[i].name == name)
                return i;
        return -1;
    }
    static void closeClean(CZorvikDlg& window)
    {
        window.document().modified = false;
        window.close();
    }
    // Returns null when the toolbar or the button is missing, so callers check the result before
    // clicking.
    static QWidget* toolButton(CZorvikDlg& window, int id)
    {
        auto* bar = window.findChild<QToolBar*>(QStringLiteral("MainToolBar"));
        return bar ? bar->widgetForAction(window.action(id)) : nullptr;
    }

private slots:
    void init()
    {
        m_settings = std::make_unique<SettingsStore>(m_dir.filePath(QStringLiteral("settings.ini")));
        m_settings->removeSection(QStringLiteral("Settings"));
        m_settings->removeSection(QStringLiteral("GfxLists"));
        // Clears the timeout state of the previous test, so that modalTimedOut speaks for the
        // current one alone.
        ModalDriver::resetTimeouts();
    }

    // F8 turns the alarm view on, where the contact is not listed: the profession typed before
    // must not go with the contact's fields.
    void keyF8KeepsTheProfession()
    {
        auto window = openFixture(QStringLiteral("f8.zka"));
        const int moreau = indexOf(*window, QStringLiteral("Moreau"));
        window->selectContact(moreau);
        typeInto(window->panel()->contactPanel().profession(), QStringLiteral("Pilote"));
        // The key goes to the field being edited, which has not lost the focus, so no focus change
        // can have stored the text beforehand.
        QTest::keyClick(window->panel()->contactPanel().profession(), Qt::Key_F8);
        QVERIFY(window->isAlarmView());
        // The earlier index still serves here: F8 changes which contacts are listed, not their
        // order in the document.
        QCOMPARE(window->document().contacts[moreau].profession, QStringLiteral("Pilote"));
        QVERIFY(window->session().isModified());
        closeClean(*window);
    }

    // Ctrl+R opens the editor on the contact: it must show, and give back, the typed company.
    void ctrlRKeepsTheCompany()
    {
        auto window = openFixture(QStringLiteral("ctrlr.zka"));
        const int dubois = indexOf(*window, QStringLiteral("Dubois"));
        window->selectContact(dubois);
        // A disabled action ignores its shortcut, so the states are brought up to date for the
        // selected contact before Ctrl+R is sent.
        window->updateCommandStates();
        typeInto(window->panel()->contactPanel().company(), QStringLiteral("Fournil SA"));
        bool shown = false;
        // Has to be set up before the key is sent: the editor is modal, so keyClick returns only
        // after this callback has closed it. The flag proves that the editor really opened.
        ModalDriver::whenModal(QStringLiteral("CEditionAbonneDlg"), [&shown](QWidget* w) {
            shown = true;
            ModalDriver::clickOk(w);
        });
        QTest::keyClick(window->panel()->contactPanel().company(), Qt::Key_R, Qt::ControlModifier);
        QVERIFY(shown);
        QVERIFY(!ModalDriver::modalTimedOut());
        const int index = indexOf(*window, QStringLiteral("Dubois"));
        QCOMPARE(window->document().contacts[index].company, QStringLiteral("Fournil SA"));
        // The field is checked as well as the document, since accepting the editor must not bring
        // the old company back on screen.
        QCOMPARE(window->panel()->contactPanel().company()->text(), QStringLiteral("Fournil SA"));
        closeClean(*window);
    }

    // F3 switches to the search view, which takes the contact's fields away just as the alarm view
    // does; the service typed before must already be stored.
    void keyF3KeepsTheService()
    {
        auto window = openFixture(QStringLiteral("f3.zka"));
        const int petit = indexOf(*window, QStringLiteral("Petit"));
        window->selectContact(petit);
        typeInto(window->panel()->contactPanel().service(), QStringLiteral("Urgences"));
        QTest::keyClick(window->panel()->contactPanel().service(), Qt::Key_F3);
        QVERIFY(window->isSearchView());
        QCOMPARE(window->document().contacts[petit].service, QStringLiteral("Urgences"));
        // The command must still be accepted while the search view is on.
        QVERIFY(window->runCommand(Cmd::Search));
        closeClean(*window);
    }

    // A toolbar button takes no focus, so the notes field never loses it.
    void toolbarButtonKeepsTheNotes()
    {
        auto window = openFixture(QStringLiteral("barre.zka"));
        const int martin = indexOf(*window, QStringLiteral("Martin"));
        window->selectContact(martin);
        window->updateCommandStates();
        typeInto(window->panel()->contactPanel().notes(), QStringLiteral("Rappeler lundi"));
        QWidget* button = toolButton(*window, Cmd::EditContact);
        // Stops the test here if there is no button, as the click below needs one.
        QVERIFY(button);
        bool shown = false;
        ModalDriver::whenModal(QStringLiteral("CEditionAbonneDlg"), [&shown](QWidget* w) {
            shown = true;
            ModalDriver::clickOk(w);
        });
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(shown);
        QVERIFY(!ModalDriver::modalTimedOut());
        const int index = indexOf(*window, QStringLiteral("Martin"));
        // Compares the whole text, so what was typed must have replaced the earlier notes and not
        // been added to them.
        QCOMPARE(window->document().contacts[index].notes, QStringLiteral("Rappeler lundi"));
        closeClean(*window);
    }

    void menuKeepsTheProfession()
    {
        auto window = openFixture(QStringLiteral("menu.zka"));
        const int mercier = indexOf(*window, QStringLiteral("Mercier"));
        window->selectContact(mercier);
        typeInto(window->panel()->contactPanel().profession(), QStringLiteral("Huissier"));
        // trigger runs the action without any key, mouse or focus event, so the command is the
        // only thing that can store the typed text.
        window->action(Cmd::Alarms)->trigger();
        QCOMPARE(window->document().contacts[mercier].profession, QStringLiteral("Huissier"));
        closeClean(*window);
    }

    void doubleClickKeepsTheProfession()
    {
        auto window = openFixture(QStringLiteral("double.zka"));
        const int moreau = indexOf(*window, QStringLiteral("Moreau"));
        window->selectContact(moreau);
        typeInto(window->panel()->contactPanel().profession(), QStringLiteral("Juge"));
        CGfxListControl* list = window->panel()->listView().list();
        // Converts the contact's index to its row, which differs when the list is sorted or
        // filtered.
        const int row = list->rowOfItemData(moreau);
        // The name cell is chosen on purpose: a double click there opens the editor, whereas one
        // in the print flag column toggles the flag.
        const QRect cell = list->visualRect(list->gfxModel()->index(row, list->displayPosOf(2)));
        bool shown = false;
        ModalDriver::whenModal(QStringLiteral("CEditionAbonneDlg"), [&shown](QWidget* w) {
            shown = true;
            ModalDriver::clickOk(w);
        });
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
        QVERIFY(shown);
        QVERIFY(!ModalDriver::modalTimedOut());
        QCOMPARE(window->document().contacts[indexOf(*window, QStringLiteral("Moreau"))].profession,
                 QStringLiteral("Juge"));
        closeClean(*window);
    }

    // The key's text typed, then "--> Copier": the secret is stored and copied.
    void keyCopyButtonStoresAndCopiesTheSecret()
    {
        auto window = openFixture(QStringLiteral("copier.zka"));
        const int dubois = indexOf(*window, QStringLiteral("Dubois"));
        CSecurite key;
        key.title = QStringLiteral("Banque");
        // The key is added before the contact is selected, so that the selection fills the keys
        // tab with it.
        window->document().contacts[dubois].keys.append(key);
        window->selectContact(dubois);
        window->panel()->pages().tabs()->setCurrentIndex(CZorvikDlg::TabKeys);
        window->updateCommandStates();
        QPushButton* copy = window->panel()->pages().keyButton(3);
        QVERIFY(copy->isEnabled());
        typeInto(window->panel()->pages().keyText(), QStringLiteral("4321"));
        // Emptied first, so that text left on the clipboard by something else cannot satisfy the
        // check.
        QGuiApplication::clipboard()->clear();
        QTest::mouseClick(copy, Qt::LeftButton);
        // One click does two things in order: it stores the typed text in the key, then copies it.
        // Both places must therefore hold "4321".
        QCOMPARE(window->document().contacts[dubois].keys[0].secret, QStringLiteral("4321"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("4321"));

        // A selected part alone is copied.
        QTextCursor cursor = window->panel()->pages().keyText()->textCursor();
        // Positions lie between characters: from 1 to 3 in "4321" covers the second and third,
        // which gives "32".
        cursor.setPosition(1);
        cursor.setPosition(3, QTextCursor::KeepAnchor);
        window->panel()->pages().keyText()->setTextCursor(cursor);
        QTest::mouseClick(copy, Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("32"));

        // Without a current contact there is no key to copy, so the button must go off once the
        // states are updated.
        window->selectContact(-1);
        window->updateCommandStates();
        QVERIFY(!copy->isEnabled());
        closeClean(*window);
    }
};

// Starts the tests of this class; the moc include below supplies the meta-object code for the
// Q_OBJECT class declared above.
ZORVIK_TEST_MAIN(TestPendingEdits)
#include "tst_pendingedits.moc"
