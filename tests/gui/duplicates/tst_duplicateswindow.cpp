/*
 * Plays a user in front of the duplicates dialog, with mouse clicks and key presses, and checks
 * what becomes of the document, the merge history and the widgets. init() rebuilds the same five
 * contacts before a test: two pairs of doubles and one contact that stands alone. A merge opens a
 * modal question and the click returns only when it has closed, so the answer has to be queued
 * with ModalDriver before the click. cleanup() then fails a test in which ModalDriver recorded a
 * timeout.
 */
#include "ModalDriver.h"

#include "app/StringTable.h"
#include "data/ContactDocument.h"
#include "document/DocumentSession.h"
#include "duplicates/CDoublonsDlg.h"
#include "duplicates/MergeHistory.h"
#include "telephony/CountryTable.h"
#include "text/IniFile.h"

#include "ContactBuilder.h"
#include "TestMain.h"
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Given to the dialogs together with the country table. The first group relies on it: 06 12 34 56
// 78 and +33 6 12 34 56 78 have to count as one phone.
constexpr qint32 kFrance = 250;

// The document questions of a save, answered without a window.
class SilentPrompts : public DocumentPrompts
{
public:
    // Returned as the chosen file when a save asks for one, so a test has to fill it before
    // calling save().
    QString savePath;
    Answer askYesNoCancel(int) override { return Answer::No; }
    QString chooseFileToOpen(const FileQuestion&) override { return {}; }
    QString chooseFileToSave(const FileQuestion&) override { return savePath; }
    void showMessage(int, Icon) override {}
};

} // namespace

class TestDuplicatesWindow : public QObject
{
    Q_OBJECT

    CountryTable m_countries;
    // The dialog works on this object itself, not on a copy, so tests read the outcome of a click
    // straight from here.
    ContactDocument m_doc;
    QList<CAbonne> m_original;

    // Finds a widget by its object name. A missing one ends the whole run through qFatal, so
    // callers may use the result without a null check.
    template <typename T>
    static T* child(QWidget& w, const char* name)
    {
        T* found = w.findChild<T*>(QString::fromLatin1(name));
        if (found == nullptr)
            qFatal("no child %s", name);
        return found;
    }

private slots:
    void initTestCase()
    {
        const QString data = QStringLiteral(ZORVIK_SOURCE_DATA_DIR);
        QCOMPARE(m_countries.load(data + QStringLiteral("/Pays.zkp"), IniFile(data + QStringLiteral("/ZorvikFrench.zkl"))),
                 CountryTable::Result::Ok);
    }

    void init()
    {
        ModalDriver::resetTimeouts();
        // Starting from an empty document drops whatever the previous test merged or edited.
        m_doc = ContactDocument();
        // Tests refer to contacts by position: 0 Aubert, 1 Dupont, 2 DUPONT, 3 and 4 the two Zola.
        // Aubert shares neither name nor phone with another and must stay out of the groups.
        m_doc.insertContact(ContactBuilder(QStringLiteral("Aubert"), QStringLiteral("Luc"))
                                .phone(QStringLiteral("04 78 00 00 01")));
        m_doc.insertContact(ContactBuilder(QStringLiteral("Dupont"), QStringLiteral("Jean"))
                                .phone(QStringLiteral("06 12 34 56 78")));
        m_doc.insertContact(ContactBuilder(QStringLiteral("DUPONT"), QStringLiteral("Jean"))
                                .phone(QStringLiteral("+33 6 12 34 56 78"))
                                .email(QStringLiteral("jean@exemple.fr")));
        m_doc.insertContact(ContactBuilder(QStringLiteral("Zola"), QStringLiteral("Emile"))
                                .phone(QStringLiteral("04 78 00 00 02")));
        m_doc.insertContact(ContactBuilder(QStringLiteral("Zola"), QStringLiteral("Émile"))
                                .phone(QStringLiteral("04 78 00 00 02"))
                                .email(QStringLiteral("emile@exemple.fr")));
        m_doc.modified = false;
        // Taken after the last insert. Comparing with this copy checks content and order at once,
        // which a count alone would miss.
        m_original = m_doc.contacts;
    }

    // init() resets the timeout state and this reads it, so a timeout is charged to the test that
    // caused it.
    void cleanup() { QVERIFY(!ModalDriver::modalTimedOut()); }

    void showsGroupsSideBySide()
    {
        MergeHistory history;
        CDoublonsDlg dlg(m_doc, m_countries, kFrance, history);
        dlg.show();
        auto* groups = child<QListWidget>(dlg, "groups");
        QCOMPARE(groups->count(), 2);
        QCOMPARE(groups->currentRow(), 0);
        // The summary counts the contacts inside groups: 2 + 2 = 4, although the document holds
        // five.
        QCOMPARE(child<QLabel>(dlg, "summary")->text(), QStringLiteral("2 groupe(s), 4 abonné(s)"));
        QVERIFY(child<QLabel>(dlg, "reasons")->text().contains(QStringLiteral("Même téléphone : 06 12 34 56 78")));
        auto* table = child<QTableWidget>(dlg, "comparison");
        QCOMPARE(table->columnCount(), 2);
        QCOMPARE(table->item(1, 0)->text(), QStringLiteral("Dupont"));
        QCOMPARE(table->item(1, 1)->text(), QStringLiteral("DUPONT"));
        // The one with the e-mail holds more: it is the one proposed to keep.
        QVERIFY(table->horizontalHeaderItem(1)->text().endsWith(QStringLiteral("(gardé)")));
        QVERIFY(table->horizontalHeaderItem(1)->font().bold());
        // The combo's data is the contact's index in the document, not its row in the group: 2 is
        // DUPONT, the second column.
        QCOMPARE(child<QComboBox>(dlg, "keep")->currentData().toInt(), 2);
        QVERIFY(!child<QPushButton>(dlg, "undo")->isEnabled());

        // A click on the first contact's column header keeps that one.
        QHeaderView* header = table->horizontalHeader();
        // The header handles mouse events on its viewport, so the point is computed in viewport
        // coordinates: 5 pixels into the first section, at half height.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
        QCOMPARE(child<QComboBox>(dlg, "keep")->currentData().toInt(), 1);
        QVERIFY(table->horizontalHeaderItem(0)->text().endsWith(QStringLiteral("(gardé)")));
        QVERIFY(!table->horizontalHeaderItem(1)->text().endsWith(QStringLiteral("(gardé)")));

        QTest::mouseClick(groups->viewport(), Qt::LeftButton, {}, groups->visualItemRect(groups->item(1)).center());
        QCOMPARE(groups->currentRow(), 1);
        // Emile and Émile have to match here, so the name comparison ignores the accent.
        QVERIFY(child<QLabel>(dlg, "reasons")->text().contains(QStringLiteral("Même nom et prénom")));
    }

    void nothingIsMergedWithoutConfirmation()
    {
        MergeHistory history;
        CDoublonsDlg dlg(m_doc, m_countries, kFrance, history);
        dlg.show();
        QSignalSpy changed(&dlg, &CDoublonsDlg::contactsChanged);
        ModalDriver::answer(QStringLiteral("confirmMerge"), false);
        QTest::mouseClick(child<QPushButton>(dlg, "merge"), Qt::LeftButton);
        QCOMPARE(m_doc.contacts, m_original);
        QCOMPARE(changed.count(), 0);
        ModalDriver::answer(QStringLiteral("confirmMergeAll"), false);
        QTest::mouseClick(child<QPushButton>(dlg, "mergeAll"), Qt::LeftButton);
        QCOMPARE(m_doc.contacts, m_original);
        // Neither refusal may leave a step behind, or undo would offer to revert a merge that
        // never took place.
        QVERIFY(!history.canUndo());
    }

    void mergeTheChosenOneThenUndoWithCtrlZ()
    {
        MergeHistory history;
        CDoublonsDlg dlg(m_doc, m_countries, kFrance, history);
        dlg.show();
        // Keyboard focus is only given inside the active window, so the test waits for it before
        // using the combo.
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        QSignalSpy changed(&dlg, &CDoublonsDlg::contactsChanged);
        // Keep the first record instead of the proposed one.
        auto* keep = child<QComboBox>(dlg, "keep");
        keep->setFocus();
        // The proposal is contact 2; one step up in the combo selects contact 1.
        QTest::keyClick(keep, Qt::Key_Up);
        QCOMPARE(keep->currentData().toInt(), 1);
        QVERIFY(child<QTableWidget>(dlg, "comparison")->horizontalHeaderItem(0)->text().endsWith(QStringLiteral("(gardé)")));

        QString question;
        // A handler is used instead of answer() because the text of the question must be read
        // before Yes closes the box.
        ModalDriver::whenModal(QStringLiteral("confirmMerge"), [&](QWidget* box) {
            question = ModalDriver::boxText(box);
            QTest::mouseClick(qobject_cast<QMessageBox*>(box)->button(QMessageBox::Yes), Qt::LeftButton);
        });
        QTest::mouseClick(child<QPushButton>(dlg, "merge"), Qt::LeftButton);
        QVERIFY2(question.contains(QStringLiteral("« Dupont Jean »")), qPrintable(question));
        QCOMPARE(m_doc.contacts.size(), 4);
        QCOMPARE(m_doc.contacts[1].name, QStringLiteral("Dupont"));
        // The kept record had no e-mail, so its one address comes from the record merged into it.
        // The phones stay at one because both spellings are the same number.
        QCOMPARE(m_doc.contacts[1].addresses.size(), 1);
        QCOMPARE(m_doc.contacts[1].phones.size(), 1);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(child<QListWidget>(dlg, "groups")->count(), 1);
        QVERIFY(child<QPushButton>(dlg, "undo")->isEnabled());

        // Shortcuts reach the active window; without a window manager nothing gives the
        // activation back to the dialog when the question closes.
        dlg.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        QTest::keyClick(&dlg, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(m_doc.contacts, m_original);
        // Undo announces a change too: one signal for the merge plus one for the undo.
        QCOMPARE(changed.count(), 2);
        QVERIFY(!history.canUndo());
        QCOMPARE(child<QListWidget>(dlg, "groups")->count(), 2);
    }

    void mergeAllThenUndoOneByOne()
    {
        MergeHistory history;
        CDoublonsDlg dlg(m_doc, m_countries, kFrance, history);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        ModalDriver::answer(QStringLiteral("confirmMergeAll"), true);
        QTest::mouseClick(child<QPushButton>(dlg, "mergeAll"), Qt::LeftButton);
        QCOMPARE(m_doc.contacts.size(), 3);
        // Merging everything stores one step per group, not one for the whole operation; the two
        // undos below depend on that.
        QCOMPARE(history.size(), 2);
        QCOMPARE(child<QListWidget>(dlg, "groups")->count(), 0);
        QCOMPARE(child<QLabel>(dlg, "summary")->text(), StringTable::text(20631));
        QVERIFY(!child<QPushButton>(dlg, "merge")->isEnabled());

        dlg.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        QTest::keyClick(&dlg, Qt::Key_Z, Qt::ControlModifier);
        // One undo brings back one contact, 3 + 1 = 4, and its group shows up again. The second
        // restores the starting list, order included.
        QCOMPARE(m_doc.contacts.size(), 4);
        QCOMPARE(child<QListWidget>(dlg, "groups")->count(), 1);
        QTest::keyClick(&dlg, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(m_doc.contacts, m_original);
    }

    void undoIsForgottenWhenTheFileIsSaved()
    {
        QTemporaryDir dir;
        SilentPrompts prompts;
        prompts.savePath = dir.filePath(QStringLiteral("carnet.zka"));
        DocumentSession session(prompts, nullptr);
        session.document().contacts = m_doc.contacts;
        MergeHistory history;
        // The history has to watch the session before the save, since it is the save that empties
        // it.
        history.watch(session);
        CDoublonsDlg dlg(session.document(), m_countries, kFrance, history);
        // Passes the dialog's signal on to the session, so that a merge marks it modified. The
        // session is declared before the dialog and therefore outlives it.
        QObject::connect(&dlg, &CDoublonsDlg::contactsChanged, &session, [&] { session.setModified(true); });
        dlg.show();
        ModalDriver::answer(QStringLiteral("confirmMerge"), true);
        QTest::mouseClick(child<QPushButton>(dlg, "merge"), Qt::LeftButton);
        QVERIFY(history.canUndo());
        QVERIFY(session.isModified());

        QCOMPARE(session.save(), DocumentSession::Outcome::Done);
        QVERIFY(!history.canUndo());
        QVERIFY(!child<QPushButton>(dlg, "undo")->isEnabled());
        QTest::keyClick(&dlg, Qt::Key_Z, Qt::ControlModifier);
        // The shortcut must do nothing once the history is empty: a merge undone here would give
        // five contacts.
        QCOMPARE(session.document().contacts.size(), 4);
    }

    void undoOfAChangedContactIsRefused()
    {
        MergeHistory history;
        CDoublonsDlg dlg(m_doc, m_countries, kFrance, history);
        dlg.show();
        ModalDriver::answer(QStringLiteral("confirmMerge"), true);
        QTest::mouseClick(child<QPushButton>(dlg, "merge"), Qt::LeftButton);
        QCOMPARE(m_doc.contacts.size(), 4);
        // Position 1 holds the merged contact, right after Aubert. Changing it directly makes it
        // differ from what the merge left, which is the case undo must refuse.
        m_doc.contacts[1].notes = QStringLiteral("modifié depuis");
        QString message;
        ModalDriver::whenModal(QStringLiteral("undoRefused"), [&](QWidget* box) {
            message = ModalDriver::boxText(box);
            ModalDriver::clickOk(box);
        });
        QTest::mouseClick(child<QPushButton>(dlg, "undo"), Qt::LeftButton);
        QCOMPARE(message, StringTable::text(20635));
        QCOMPARE(m_doc.contacts.size(), 4);
        // A refused undo also gives up its step, so the same refusal cannot come back on a second
        // click.
        QVERIFY(!history.canUndo());
    }
};

// The test class is declared in a .cpp file with Q_OBJECT, so its generated moc code has to be
// included below it.
ZORVIK_TEST_MAIN(TestDuplicatesWindow)
#include "tst_duplicateswindow.moc"
