/*
 * Drives a real CZorvikDlg through Qt Test and reads the outcome from its title, list, document,
 * settings or written files. A test gets its window from makeWindow, which registers the document
 * commands, initialises the window, waits for the start document and shows it; the test then runs
 * commands by number or sends key and mouse events. The settings store, the file chooser and the
 * clock belong to the test object and are shared with the window, so a test steers them before the
 * call that uses them. Tests end a shown window through closeClean, and two windows made in turn
 * on one store stand for a restart.
 */
#include "WindowFixture.h"

#include "app/SettingsStore.h"
#include "controls/CGfxListControl.h"
#include "data/ContactFile.h"
#include "document/DocumentFeature.h"
#include "reminders/FixedClock.h"
#include "shell/CZorvikDlg.h"
#include "shell/WindowPlacement.h"
#include "shell/ContactListView.h"
#include "shell/ContactPanel.h"
#include "shell/MainPanel.h"
#include "Features.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QScreen>
#include <QtTest>
#include <memory>
#include "TestMain.h"

class TestMainWindow : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object, so a file written by one test is still there for the next.
    // Tests therefore use their own file names, or remove a leftover first.
    QTemporaryDir m_dir;
    // The window receives the store by reference. init replaces it only between tests, when the
    // windows held by the previous test are already destroyed.
    std::unique_ptr<SettingsStore> m_settings;
    FakeFileChooser m_chooser;
    // Pins today to 15 June 2024, so whether an alarm is due does not depend on the day the tests
    // run.
    FixedClock m_clock{QDate(2024, 6, 15)};

    QString path(const QString& name) const { return m_dir.filePath(name); }
    // The defaults, mode 0 and no file, give an untitled document; tests that name a file pass
    // mode 1, and the alarm check passes mode 2. The start document is waited for before the
    // window is returned, so the caller can count rows at once. The result of initialise is not
    // looked at here, so a test about that result builds its own window.
    std::unique_ptr<CZorvikDlg> makeWindow(int mode = 0, const QString& file = {})
    {
        auto window = std::make_unique<CZorvikDlg>(*m_settings, &m_chooser, &m_clock);
        DocumentFeature::registerCommands(window->registry());
        window->initialise(mode, file);
        WindowFixture::waitForStartDocument(*window);
        window->show();
        // A window that is not exposed in time gives a warning only, and the test still runs on
        // it.
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("window not exposed");
        return window;
    }
    // Walks the rows in the order they are displayed, so the result reflects both the filter and
    // the sort. Column 2 holds the full name, such as "Moreau Sophie".
    QStringList shownNames(const CZorvikDlg& window) const
    {
        QStringList names;
        CGfxListControl* list = window.panel()->listView().list();
        for (int r = 0; r < list->rowCount(); ++r)
            names.append(list->gfxModel()->cellText(r, 2));
        return names;
    }
    // Closes the window as the user would, with nothing left to save.
    static void closeClean(CZorvikDlg& window)
    {
        // The flag has to be cleared before the close: a save question raised by close would wait
        // for an answer that nobody gives.
        window.document().modified = false;
        window.close();
    }

private slots:
    // Qt Test calls this before each test function and before each data row. Removing the sections
    // makes each of them begin like a first start, without placement, column layouts or recent
    // files from the one before.
    void init()
    {
        m_settings = std::make_unique<SettingsStore>(m_dir.filePath(QStringLiteral("settings.ini")));
        m_settings->removeSection(QStringLiteral("Settings"));
        m_settings->removeSection(QStringLiteral("GfxLists"));
        m_settings->removeSection(QStringLiteral("Recent File List"));
        // A fresh chooser also drops unused answers and sets saveCount back, which the save test
        // relies on.
        m_chooser = FakeFileChooser();
    }

    // No event loop runs between setModified and the second check, so the title must be refreshed
    // within the call itself.
    void titleShowsNameAndModifiedMark()
    {
        auto window = makeWindow();
        QCOMPARE(window->windowTitle(), QStringLiteral("Zorvik - Sans-Nom.zka"));
        window->setModified();
        QCOMPARE(window->windowTitle(), QStringLiteral("Zorvik - Sans-Nom.zka *"));
        closeClean(*window);
    }

    // Follows one document through Open (57601), Save As (57604) and Save (57603), with the
    // chooser's answers standing in for what the user would pick in the dialogs.
    void openShowsContactsAndSaveAsAddsExtension()
    {
        const QString file = WindowFixture::writeSmallFile(path(QStringLiteral("petit.zka")));
        auto window = makeWindow();
        m_chooser.answers = {file};
        QVERIFY(window->runCommand(57601));
        QCOMPARE(window->windowTitle(), QStringLiteral("Zorvik - petit.zka"));
        QCOMPARE(window->panel()->listView().list()->rowCount(), 5);
        QCOMPARE(window->countLabel()->text(), QStringLiteral(" Abonnés: 5 "));
        // Opening the file must also fill the first recent file entry, whose text begins with the
        // mnemonic "&1 ".
        QVERIFY(window->action(57616)->isVisible());
        QVERIFY(window->action(57616)->text().startsWith(QStringLiteral("&1 ")));

        window->setModified();
        // The name is given without an extension: "Amis" must end up on disk and in the title as
        // "Amis.zka".
        m_chooser.answers = {path(QStringLiteral("Amis"))};
        QVERIFY(window->runCommand(57604));
        QVERIFY(QFile::exists(path(QStringLiteral("Amis.zka"))));
        QCOMPARE(window->windowTitle(), QStringLiteral("Zorvik - Amis.zka"));

        // Save writes to the same file without asking.
        window->selectContact(0);
        // setText alone changes just the field. commitPendingEdits carries the text to the contact
        // and marks the document as modified, which the title check confirms before saving.
        window->panel()->contactPanel().profession()->setText(QStringLiteral("Chef"));
        window->commitPendingEdits();
        QVERIFY(window->windowTitle().endsWith(QStringLiteral(" *")));
        QVERIFY(window->runCommand(57603));
        // The single save question counted is the one from Save As; had Save asked as well, the
        // count would be 2.
        QCOMPARE(m_chooser.saveCount, 1);
        // Read back from disk into a separate document, so the check does not depend on what the
        // window holds in memory.
        ContactDocument reread;
        QCOMPARE(ContactFile::load(path(QStringLiteral("Amis.zka")), reread), ContactFile::Result::Ok);
        QCOMPARE(reread.contacts[0].profession, QStringLiteral("Chef"));
        closeClean(*window);
    }

    // "replaced" tells whether the new document takes the place of the old one, "saved" whether
    // the target file is written. Only "Annuler" keeps the old contacts, and it keeps their
    // unsaved change too.
    void saveQuestion_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("replaced");
        QTest::addColumn<bool>("saved");
        QTest::newRow("Oui") << int(QMessageBox::Yes) << true << true;
        QTest::newRow("Non") << int(QMessageBox::No) << true << false;
        QTest::newRow("Annuler") << int(QMessageBox::Cancel) << false << false;
    }

    void saveQuestion()
    {
        QFETCH(int, button);
        QFETCH(bool, replaced);
        QFETCH(bool, saved);
        const QString file = WindowFixture::writeSmallFile(path(QStringLiteral("question.zka")));
        const QString target = path(QStringLiteral("sauve.zka"));
        // The three rows share one target, and the "Oui" row leaves it behind. Without this
        // removal the "Non" row would find that file and fail.
        QFile::remove(target);
        auto window = makeWindow(1, file);
        window->selectContact(1);
        window->panel()->contactPanel().notes()->setFocus();
        window->panel()->contactPanel().notes()->setPlainText(QStringLiteral("changé"));
        window->commitPendingEdits();
        QVERIFY(window->session().isModified());
        // "Nouveau" after a change asks first; Yes saves through the save dialog of a file
        // that has a name: it is saved in place.
        window->document().path.clear();
        // With the path cleared, saving has to take its name from the chooser, so "Oui" creates
        // sauve.zka. The other two rows leave this answer unused.
        m_chooser.answers = {target};
        QString asked;
        // Must be prepared before the command runs, because runCommand does not return until the
        // message box has been answered.
        WindowFixture::answerNextMessageBox(QMessageBox::StandardButton(button), &asked);
        window->runCommand(57600);
        QCOMPARE(asked, QStringLiteral("Le fichier en cours n'est pas sauvé.\nDésirez-vous l'enregistrer sur disque?"));
        // A new document has no rows, while a cancelled command leaves the five contacts of the
        // small file.
        QCOMPARE(window->panel()->listView().list()->rowCount(), replaced ? 0 : 5);
        QCOMPARE(QFile::exists(target), saved);
        // After "Oui" or "Non" the window holds a new, unmodified document; after "Annuler" the
        // edit is still waiting to be saved.
        QCOMPARE(window->session().isModified(), !replaced);
        closeClean(*window);
    }

    // Moves through the filter by keyboard. The combo holds the entry for all contacts followed by
    // the one list of the small file, hence the count of 2.
    void filterComboShowsListMembers()
    {
        const QString file = WindowFixture::writeSmallFile(path(QStringLiteral("filtre.zka")));
        auto window = makeWindow(1, file);
        QComboBox* combo = window->panel()->listView().filter();
        QCOMPARE(combo->count(), 2);
        QCOMPARE(combo->itemText(0), QStringLiteral("<Tous les abonnés>"));
        window->selectContact(3); // Moreau Sophie, a member of "Amis"
        // The name is remembered rather than the row, since filtering moves the contact to another
        // row.
        const QString current = window->document().contacts[window->currentContact()].name;
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Down);
        QCOMPARE(combo->currentIndex(), 1);
        QCOMPARE(shownNames(*window), (QStringList{QStringLiteral("Moreau Sophie"), QStringLiteral("Petit Anne")}));
        QCOMPARE(window->countLabel()->text(), QStringLiteral(" Abonnés: 2 "));
        // Moreau belongs to the chosen list, so narrowing the rows from five to two must leave it
        // the current contact.
        QCOMPARE(window->document().contacts[window->currentContact()].name, current);
        QTest::keyClick(combo, Qt::Key_Up);
        QCOMPARE(window->panel()->listView().list()->rowCount(), 5);
        closeClean(*window);
    }

    // Three names begin with M. Each press continues after the current row, giving Martin,
    // Mercier, Moreau, and then Martin again once the end is reached.
    void typeAheadFindsNextName()
    {
        const QString file = WindowFixture::writeSmallFile(path(QStringLiteral("frappe.zka")));
        auto window = makeWindow(1, file);
        CGfxListControl* list = window->panel()->listView().list();
        list->setFocus();
        // Looks the name up through the document, so the test sees the window's current contact
        // and not merely the highlighted row. It needs a current contact to index with.
        auto currentName = [&] { return window->document().contacts[window->currentContact()].name; };
        QTest::keyClick(list, Qt::Key_M);
        QCOMPARE(currentName(), QStringLiteral("Martin"));
        QCOMPARE(window->panel()->contactPanel().title()->text(), QStringLiteral("Martin Jean"));
        QTest::keyClick(list, Qt::Key_M);
        QCOMPARE(currentName(), QStringLiteral("Mercier"));
        QTest::keyClick(list, Qt::Key_M);
        QCOMPARE(currentName(), QStringLiteral("Moreau"));
        QTest::keyClick(list, Qt::Key_M);
        QCOMPARE(currentName(), QStringLiteral("Martin")); // around from the top
        QTest::keyClick(list, Qt::Key_D);
        QCOMPARE(currentName(), QStringLiteral("Dubois"));
        QTest::keyClick(list, Qt::Key_7); // no name starts with 7: the key is used up, nothing moves
        QCOMPARE(currentName(), QStringLiteral("Dubois"));
        closeClean(*window);
    }

    // The same shortcut must act on whichever widget has the focus: all rows in the list, all text
    // in the notes.
    void selectAllInListAndInNotes()
    {
        const QString file = WindowFixture::writeSmallFile(path(QStringLiteral("tout.zka")));
        auto window = makeWindow(1, file);
        CGfxListControl* list = window->panel()->listView().list();
        window->selectContact(0);
        list->setFocus();
        QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(list->selectedRows().size(), 5);

        // Goes back from five selected rows to one contact, so that the notes field shows that
        // contact's text.
        window->selectContact(0);
        QPlainTextEdit* notes = window->panel()->contactPanel().notes();
        notes->setFocus();
        QTest::keyClick(notes, Qt::Key_A, Qt::ControlModifier);
        // selectedText puts a paragraph separator where toPlainText has a newline, so this
        // equality works for notes of a single line only. The next check keeps two empty strings
        // from passing.
        QCOMPARE(notes->textCursor().selectedText(), notes->toPlainText());
        QVERIFY(!notes->toPlainText().isEmpty());
        closeClean(*window);
    }

    // A maximised window must store its normal size and position beside the maximised flag, so
    // that a later start can open maximised and still go back to the old size.
    void placementIsStoredAndRestored()
    {
        QSize normal;
        {
            auto window = makeWindow();
            window->resize(window->width() + 100, window->height() + 50);
            window->move(120, 80);
            // Lets the resize and move take effect before the size is noted, and before maximising
            // replaces it.
            QApplication::processEvents();
            normal = window->size();
            window->showMaximized();
            QApplication::processEvents();
            closeClean(*window);
        }
        // The default of -1 differs from the expected values, so a setting that was never written
        // fails the check.
        QCOMPARE(m_settings->setting(QStringLiteral("WindowMaximized"), -1), 1);
        QCOMPARE(m_settings->setting(QStringLiteral("WindowSizeX"), -1), normal.width());
        QCOMPARE(m_settings->setting(QStringLiteral("WindowSizeY"), -1), normal.height());
        QCOMPARE(m_settings->setting(QStringLiteral("WindowPosX"), -1), 120);
        QCOMPARE(m_settings->setting(QStringLiteral("WindowPosY"), -1), 80);
        QCOMPARE(m_settings->setting(QStringLiteral("WindowTopMost"), -1), 0);

        auto again = makeWindow();
        QVERIFY(again->windowState() & Qt::WindowMaximized);
        again->showNormal();
        QApplication::processEvents();
        QCOMPARE(again->size(), normal);
        closeClean(*again);
    }

    // init has removed the stored placement, so the window must take the computed one. The
    // expected rectangle uses the larger of the minimum size and its hint in each direction.
    void firstStartPlacesWindowOnItsScreen()
    {
        auto window = makeWindow();
        const QRect placed = WindowPlacement::firstStartGeometry(
            window->screen()->availableGeometry(), window->minimumSize().expandedTo(window->minimumSizeHint()));
        QCOMPARE(window->pos(), placed.topLeft());
        QVERIFY(!window->isMaximized());
        QCOMPARE(window->size(), placed.size());
        closeClean(*window);
    }

    void columnLayoutSurvivesRestart()
    {
        QList<int> visible;
        int nameWidth = 0;
        {
            auto window = makeWindow();
            CGfxListControl* list = window->panel()->listView().list();
            // The numbers identify columns and their order gives the display positions;
            // buildColumns then applies the new set to the header.
            list->setVisibleColumns({0, 2, 7, 4}); // "Annotation" hidden, "Civilité" moved up
            list->buildColumns();
            // The header counts display positions: with {0, 2, 7, 4}, position 1 is column 2. That
            // is why the width is read back below through displayPosOf(2).
            list->header()->resizeSection(1, 150);
            visible = list->columnSet().visible();
            nameWidth = 150;
            closeClean(*window);
        }
        // The layout has to be in the store once the first window is gone, since the second window
        // can learn of it from nowhere else.
        QVERIFY(m_settings->hasSection(QStringLiteral("GfxLists/AbonneList")));
        auto again = makeWindow();
        CGfxListControl* list = again->panel()->listView().list();
        QCOMPARE(list->columnSet().visible(), visible);
        QCOMPARE(list->header()->sectionSize(list->displayPosOf(2)), nameWidth);
        // Position 2 of {0, 2, 7, 4} is column 7, the one titled "Civilité".
        QCOMPARE(list->gfxModel()->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QStringLiteral("Civilité"));
        closeClean(*again);
    }

    // Closing normally stores a column layout, as the test above shows. After a language change
    // the same close must leave none behind.
    void languageChangeDropsColumnLayouts()
    {
        auto window = makeWindow();
        window->setLanguageChanged();
        closeClean(*window);
        QVERIFY(!m_settings->hasSection(QStringLiteral("GfxLists")));
    }

    // Refilling builds the rows anew, so the list has to apply its descending order again, and the
    // header arrow must still agree with it.
    void descendingSortSurvivesRefill()
    {
        const QString file = WindowFixture::writeSmallFile(path(QStringLiteral("tri.zka")));
        auto window = makeWindow(1, file);
        CGfxListControl* list = window->panel()->listView().list();
        QVERIFY(list->sortBy(2, Qt::DescendingOrder));
        const QStringList expected{QStringLiteral("Petit Anne"), QStringLiteral("Moreau Sophie"),
                                   QStringLiteral("Mercier Paul"), QStringLiteral("Martin Jean"),
                                   QStringLiteral("Dubois Luc")};
        QCOMPARE(shownNames(*window), expected);
        window->refillContactList();
        QCOMPARE(shownNames(*window), expected);
        QCOMPARE(list->header()->sortIndicatorOrder(), Qt::DescendingOrder);
        closeClean(*window);
    }

    void twiceAsWideDoublesWidthsAndKeepsLineHeight()
    {
        auto window = makeWindow();
        QApplication::processEvents();
        const QSize panel = window->panel()->size();
        const int listWidth = window->panel()->listView().list()->width();
        const int notesWidth = window->panel()->contactPanel().notes()->width();
        const int lineHeight = window->panel()->contactPanel().profession()->height();
        // Adding the panel's own width to the window doubles the panel exactly, because what
        // surrounds it keeps its width. A panel of 800 in a window of 810, for instance, becomes
        // 1600 in a window of 1610.
        window->resize(window->width() + panel.width(), window->height() * 2);
        QApplication::processEvents();
        QCOMPARE(window->panel()->width(), panel.width() * 2);
        // One pixel of difference is allowed for rounding when the new width is shared out.
        QVERIFY(qAbs(window->panel()->listView().list()->width() - 2 * listWidth) <= 1);
        QVERIFY(qAbs(window->panel()->contactPanel().notes()->width() - 2 * notesWidth) <= 1);
        // The extra height goes to the notes, while the single-line fields checked below keep the
        // height they had.
        QVERIFY(window->panel()->contactPanel().notes()->height() > lineHeight * 2);
        for (QLineEdit* field : {window->panel()->contactPanel().title(), window->panel()->contactPanel().profession(), window->panel()->contactPanel().company(),
                                 window->panel()->contactPanel().service()})
            QCOMPARE(field->height(), lineHeight);
        window->resize(10, 10); // never smaller than at creation
        QCOMPARE(window->size(), window->minimumSize());
        closeClean(*window);
    }

    // In mode 2 with no alarm due, initialise returns false and leaves neither a recent file nor a
    // window position in the store. The window is built by hand because makeWindow would show it
    // and ignore that result.
    void checkModeEndsQuietlyWhenNothingIsDue()
    {
        const QString file = WindowFixture::writeSmallFile(path(QStringLiteral("verif.zka")));
        CZorvikDlg window(*m_settings, &m_chooser, &m_clock);
        QVERIFY(!window.initialise(2, file));
        QVERIFY(!m_settings->hasSection(QStringLiteral("Recent File List")));
        QVERIFY(!m_settings->contains(QStringLiteral("Settings"), QStringLiteral("WindowPosX")));
    }

    // The alarm's date lies before the fixed clock's 15 June 2024, so it is due. Mode 2 then opens
    // the alarm view with the single contact that carries it.
    void checkModeShowsAlarmsWhenDue()
    {
        ContactDocument doc = WindowFixture::smallDocument();
        CAlarme alarm;
        alarm.date = Dates::make(1, 6, 2024);
        alarm.reason = QStringLiteral("Rappeler");
        doc.contacts[2].alarms.append(alarm);
        const QString file = path(QStringLiteral("alarme.zka"));
        QCOMPARE(ContactFile::save(file, doc), ContactFile::Result::Ok);
        auto window = makeWindow(2, file);
        QVERIFY(window->isAlarmView());
        QCOMPARE(window->panel()->listView().list()->rowCount(), 1);
        QCOMPARE(window->session().recentFiles().value(0), QFileInfo(file).absoluteFilePath());
        closeClean(*window);
    }

    // A command needs both a registered handler and the right state. makeWindow registers the
    // document commands only, so 32799 stays off until the test adds a handler for it.
    void disabledCommandsStayDisabled()
    {
        const QString file = WindowFixture::writeSmallFile(path(QStringLiteral("cmd.zka")));
        auto window = makeWindow(1, file);
        window->selectContact(0);
        window->updateCommandStates();
        QVERIFY(window->action(57601)->isEnabled());
        QVERIFY(window->action(32866)->isEnabled());
        QVERIFY(!window->action(32799)->isEnabled()); // its editor is not wired here
        bool ran = false;
        window->registry().add(32799, [&ran](CommandHost&) { ran = true; });
        // Registering a handler does not count on its own here: the states are worked out again
        // before the action is checked.
        window->updateCommandStates();
        QVERIFY(window->action(32799)->isEnabled());
        window->selectContact(-1);
        window->updateCommandStates();
        QVERIFY(!window->action(32799)->isEnabled()); // no current contact
        // runCommand must refuse by itself, since it is called directly and not through the
        // disabled action; the handler's flag shows that nothing ran.
        QVERIFY(!window->runCommand(32799));
        QVERIFY(!ran);
        closeClean(*window);
    }

    void editingCommandsBecomeAvailable()
    {
        const QString file = WindowFixture::writeSmallFile(path(QStringLiteral("edition.zka")));
        auto window = makeWindow(1, file);
        // The handlers are added after the window is initialised, so updateCommandStates has to
        // run before the actions are checked.
        registerAllFeatures(window->registry());
        window->selectContact(1);
        window->updateCommandStates();
        for (int id : {32801, 32799, 32798, 32802})
            QVERIFY2(window->action(id)->isEnabled(), qPrintable(QString::number(id)));
        closeClean(*window);
    }

    void printFlagToggledByDoubleClick()
    {
        const QString file = WindowFixture::writeSmallFile(path(QStringLiteral("impr.zka")));
        auto window = makeWindow(1, file);
        CGfxListControl* list = window->panel()->listView().list();
        // Column 1 holds the print flag. The model index takes a display position, so the column
        // number is converted first, and the rectangle is in viewport coordinates, which is where
        // the click is sent.
        const QRect cell = list->visualRect(list->gfxModel()->index(0, list->displayPosOf(1)));
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
        // The list is sorted, so row 0 need not be contact 0; the row's item data gives the index
        // into the document's contacts.
        const int index = int(list->itemData(0));
        QCOMPARE(window->document().contacts[index].printFlag, quint16(1));
        QCOMPARE(list->gfxModel()->cellText(0, 1), QStringLiteral("1"));
        QVERIFY(window->session().isModified());
        closeClean(*window);
    }
};

// The moc output is included after this because the Q_OBJECT class is declared in this source file
// and not in a header.
ZORVIK_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
