/*
 * Checks creating, correcting and deleting contacts through ContactCommands, and the contact
 * editor opened on its own. init() gives each test a new settings file, a context built on it and
 * a document with Bernard, Dupont and Martin. A command returns only when its dialog has closed,
 * so a handler queued beforehand plays the user, and a dialog opened from another one gets its
 * handler inside the outer handler. Tests of commands look at the document and the returned index,
 * while tests of the editor alone read contact(), the copy it works on.
 */
#include "ModalDriver.h"
#include "WidgetTyping.h"

#include "app/SettingsStore.h"
#include "app/StringTable.h"
#include "data/ContactDocument.h"
#include "data/Limits.h"
#include "editing/CEditionAbonneDlg.h"
#include "editing/CEditionAdresseDlg.h"
#include "editing/CEditionTelephoneDlg.h"
#include "editing/CGestionListesDlg.h"
#include "editing/ContactCommands.h"
#include "editing/EditingContext.h"
#include "common/PhotoFrame.h"

#include "ContactBuilder.h"
#include "TestMain.h"
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Gives the order of the contacts in a form that compares in one line. With an empty first name
// displayName() keeps the separating space, hence the expected "Bernard " with a blank at the end.
QStringList names(const ContactDocument& document)
{
    QStringList result;
    for (const CAbonne& c : document.contacts)
        result.append(c.displayName());
    return result;
}


} // namespace

class TestContactEditor : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void createInsertsAtSortedPlace_data();
    void createInsertsAtSortedPlace();
    void createTakesSelectedListAndSearchMark();
    void emptyNameKeepsEditorOpen();
    void cancelLeavesDocument();
    void correctMovesRenamedContact();
    void correctWithoutChangeMarksModified();
    void deleteRemovesExactlySelection();
    void deleteAnsweredNoKeepsAll();
    void contactLimit_data();
    void contactLimit();
    void phoneLimitInEditor_data();
    void phoneLimitInEditor();
    void addAddressUsesFieldsAsTheyAre();
    void civilitiesFromTextAndSettings();
    void defaultPhotoCombo();
    void defaultPhotoShownWhileComboFocused();
    void listsCheckedAndStored();
    void listsManagementDropsDeletedBit();

private:
    // Declaration order matters for destruction: the context goes first, then the settings it
    // refers to, then the directory that holds their file.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<EditingContext> m_context;
    ContactDocument m_document;
};

void TestContactEditor::init()
{
    ModalDriver::resetTimeouts();
    m_dir = std::make_unique<QTemporaryDir>();
    m_settings = std::make_unique<SettingsStore>(m_dir->filePath(QStringLiteral("s.ini")));
    // Has to be rebuilt after the settings store, because it refers to the store just replaced.
    // Tests that call setSetting() later count on the editor seeing the value through it.
    m_context.reset(new EditingContext{*m_settings, nullptr, {}, QStringLiteral(ZORVIK_SOURCE_DATA_DIR)});
    // The modified flag must be false when init() ends: cancelLeavesDocument() tests it without
    // resetting it first.
    m_document.clear();
    for (const char* name : {"Bernard", "Dupont", "Martin"})
        m_document.insertContact(ContactBuilder(QString::fromLatin1(name)));
}

void TestContactEditor::cleanup()
{
    QVERIFY(!ModalDriver::modalTimedOut());
}

// The expected indexes are places among Bernard, Dupont and Martin: Claude falls after Bernard at
// 1, Zola after Martin at 3.
void TestContactEditor::createInsertsAtSortedPlace_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<int>("index");
    QTest::newRow("first") << "Arnaud" << "" << 0;
    QTest::newRow("middle") << "Claude" << "" << 1;
    QTest::newRow("last") << "Zola" << "" << 3;
    // Equal names in other letter case go after the existing one.
    QTest::newRow("same name other case") << "dupont" << "" << 2;
}

void TestContactEditor::createInsertsAtSortedPlace()
{
    QFETCH(QString, name);
    QFETCH(QString, firstName);
    QFETCH(int, index);
    // The handler captures locals by reference, which holds because it runs inside newContact(),
    // before this function goes on.
    ModalDriver::whenModal(QStringLiteral("CEditionAbonneDlg"), [&](QWidget* w) {
        auto* editor = static_cast<CEditionAbonneDlg*>(w);
        QCOMPARE(editor->windowTitle(), StringTable::text(1003));
        typeInto(editor->nameEdit(), name);
        typeInto(editor->firstNameEdit(), firstName);
        ModalDriver::clickOk(editor);
    });
    const int result = ContactCommands::newContact(nullptr, m_document, *m_context, 0, false);
    QCOMPARE(result, index);
    QCOMPARE(m_document.contacts.size(), 4);
    // Sorting ignores letter case but the name is stored as typed, so "dupont" stays in small
    // letters at index 2.
    QCOMPARE(m_document.contacts[index].name, name);
    QVERIFY(m_document.modified);
}

void TestContactEditor::createTakesSelectedListAndSearchMark()
{
    // The numbers are mask bits, not positions: Travail is the second row but has bit 4. The same
    // 4 is passed to newContact() as the selected list, and only that row may start checked.
    m_document.lists = {CListe{QStringLiteral("Amis"), 1}, CListe{QStringLiteral("Travail"), 4}};
    m_settings->setSetting(QStringLiteral("DefaultPhotoAbonne"), QStringLiteral("Homme"));
    ModalDriver::whenModal(QStringLiteral("CEditionAbonneDlg"), [&](QWidget* w) {
        auto* editor = static_cast<CEditionAbonneDlg*>(w);
        QCOMPARE(editor->listsBox()->item(0)->checkState(), Qt::Unchecked);
        QCOMPARE(editor->listsBox()->item(1)->checkState(), Qt::Checked);
        QCOMPARE(editor->defaultPhotoCombo()->currentText(), QStringLiteral("Homme"));
        typeInto(editor->nameEdit(), QStringLiteral("Leroy"));
        ModalDriver::clickOk(editor);
    });
    const int index = ContactCommands::newContact(nullptr, m_document, *m_context, 4, true);
    QVERIFY(index >= 0);
    QCOMPARE(m_document.contacts[index].listsMask, quint64(4));
    // The last argument of newContact() was true, which has to end up as a search mark of 1 on the
    // new contact.
    QCOMPARE(m_document.contacts[index].searchMark, 1);
    QCOMPARE(m_document.contacts[index].defaultPhoto, QStringLiteral("Homme"));
}

void TestContactEditor::emptyNameKeepsEditorOpen()
{
    bool refused = false;
    ModalDriver::whenModal(QStringLiteral("CEditionAbonneDlg"), [&](QWidget* w) {
        auto* editor = static_cast<CEditionAbonneDlg*>(w);
        // Queued before OK is clicked, since that click does not return until the prompt has been
        // closed.
        ModalDriver::whenModal(QStringLiteral("prompt1026"), [&](QWidget* box) {
            refused = ModalDriver::boxText(box) == StringTable::text(1026);
            ModalDriver::clickOk(box);
        });
        ModalDriver::clickOk(editor);
        // The refusal must only close the prompt. The editor stays open, so the same handler can
        // fill in the name and press OK again.
        QVERIFY(editor->isVisible());
        // A name of spaces counts as filled.
        typeInto(editor->nameEdit(), QStringLiteral("  "));
        ModalDriver::clickOk(editor);
    });
    const int index = ContactCommands::newContact(nullptr, m_document, *m_context, 0, false);
    QVERIFY(refused);
    // The name is neither trimmed nor rejected, and a space sorts before the letter B, so the
    // contact lands in front of Bernard.
    QCOMPARE(index, 0);
    QCOMPARE(m_document.contacts[0].name, QStringLiteral("  "));
}

void TestContactEditor::cancelLeavesDocument()
{
    ModalDriver::whenModal(QStringLiteral("CEditionAbonneDlg"), [&](QWidget* w) {
        typeInto(static_cast<CEditionAbonneDlg*>(w)->nameEdit(), QStringLiteral("Nouveau"));
        ModalDriver::clickCancel(w);
    });
    // Cancel is reported as -1, which cannot be confused with index 0, a valid place for a new
    // contact.
    QCOMPARE(ContactCommands::newContact(nullptr, m_document, *m_context, 0, false), -1);
    QCOMPARE(names(m_document), QStringList({"Bernard ", "Dupont ", "Martin "}));
    QVERIFY(!m_document.modified);
}

void TestContactEditor::correctMovesRenamedContact()
{
    // An empty phone is enough as a marker: finding it again at index 2 shows that the whole
    // record moved, not just its name.
    m_document.contacts[0].phones.append(CTelephone{});
    ModalDriver::whenModal(QStringLiteral("CEditionAbonneDlg"), [&](QWidget* w) {
        auto* editor = static_cast<CEditionAbonneDlg*>(w);
        QCOMPARE(editor->windowTitle(), QStringLiteral("Edition d'un abonné"));
        QCOMPARE(editor->nameEdit()->text(), QStringLiteral("Bernard"));
        typeInto(editor->nameEdit(), QStringLiteral("Petit"));
        ModalDriver::clickOk(editor);
    });
    const int index = ContactCommands::correctContact(nullptr, m_document, 0, *m_context);
    // The returned index is the place after the move. With Bernard gone from 0, Dupont and Martin
    // slide to 0 and 1, and Petit comes at 2.
    QCOMPARE(index, 2);
    QCOMPARE(names(m_document), QStringList({"Dupont ", "Martin ", "Petit "}));
    QCOMPARE(m_document.contacts[2].phones.size(), 1);
    QVERIFY(m_document.modified);
}

void TestContactEditor::correctWithoutChangeMarksModified()
{
    ModalDriver::whenModal(QStringLiteral("CEditionAbonneDlg"), [](QWidget* w) { ModalDriver::clickOk(w); });
    // Pressing OK counts as a correction even with no field touched; the contact keeps its place
    // and the document is marked all the same.
    QCOMPARE(ContactCommands::correctContact(nullptr, m_document, 1, *m_context), 1);
    QVERIFY(m_document.modified);
}

void TestContactEditor::deleteRemovesExactlySelection()
{
    m_document.insertContact(ContactBuilder(QStringLiteral("Zola")));
    // Rows of a list sorted by another column come in any order.
    ModalDriver::answer(QStringLiteral("prompt1031"), true);
    // The current row is itself among those deleted, so the command has to move it to a row that
    // still exists.
    int current = 3;
    // The indexes refer to the list before any removal. Removing them one by one in the given
    // order would go wrong: after 3 and 0 are gone only two contacts remain, and index 2 no longer
    // points to Martin.
    QVERIFY(ContactCommands::deleteContacts(nullptr, m_document, {3, 0, 2}, current));
    QCOMPARE(names(m_document), QStringList({"Dupont "}));
    QCOMPARE(current, 0);
    QVERIFY(m_document.modified);
}

void TestContactEditor::deleteAnsweredNoKeepsAll()
{
    ModalDriver::answer(QStringLiteral("prompt1031"), false);
    int current = 1;
    // On No the command returns false and leaves the caller's current row as it was.
    QVERIFY(!ContactCommands::deleteContacts(nullptr, m_document, {1}, current));
    QCOMPARE(m_document.contacts.size(), 3);
    QCOMPARE(current, 1);
}

void TestContactEditor::contactLimit_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("accepted");
    // The count is what the document holds before the command: one below the limit leaves room for
    // a last contact, while the limit itself leaves none.
    QTest::newRow("20000th accepted") << Limits::MaxContacts - 1 << true;
    QTest::newRow("20001st refused") << Limits::MaxContacts << false;
}

void TestContactEditor::contactLimit()
{
    QFETCH(int, count);
    QFETCH(bool, accepted);
    m_document.contacts.clear();
    m_document.contacts.reserve(count + 1);
    // append() does not sort, so the zero padding is what keeps the list in order: A00002 comes
    // before A00010, whereas A10 would come before A2.
    for (int i = 0; i < count; ++i)
        m_document.contacts.append(ContactBuilder(QStringLiteral("A%1").arg(i, 5, 10, QLatin1Char('0'))));
    if (accepted) {
        ModalDriver::whenModal(QStringLiteral("CEditionAbonneDlg"), [](QWidget* w) {
            typeInto(static_cast<CEditionAbonneDlg*>(w)->nameEdit(), QStringLiteral("Zz"));
            ModalDriver::clickOk(w);
        });
    } else {
        // At the limit only the prompt is expected. No handler is queued for the editor, as it
        // must not open at all.
        ModalDriver::whenModal(QStringLiteral("prompt1025"), [](QWidget* box) { ModalDriver::clickOk(box); });
    }
    const int index = ContactCommands::newContact(nullptr, m_document, *m_context, 0, false);
    QCOMPARE(index >= 0, accepted);
    QCOMPARE(m_document.contacts.size(), accepted ? count + 1 : count);
}

void TestContactEditor::phoneLimitInEditor_data()
{
    QTest::addColumn<int>("phones");
    QTest::addColumn<bool>("added");
    QTest::newRow("1000th added") << Limits::MaxPhones - 1 << true;
    QTest::newRow("1001st refused") << Limits::MaxPhones << false;
}

void TestContactEditor::phoneLimitInEditor()
{
    QFETCH(int, phones);
    QFETCH(bool, added);
    CAbonne c = ContactBuilder(QStringLiteral("Durand"));
    // Only the number of phones matters for the limit, so empty ones will do.
    for (int i = 0; i < phones; ++i)
        c.phones.append(CTelephone{});
    CEditionAbonneDlg editor(c, true, m_document, *m_context);
    editor.show();
    if (added) {
        ModalDriver::whenModal(QStringLiteral("CEditionTelephoneDlg"), [](QWidget* w) {
            auto* dialog = static_cast<CEditionTelephoneDlg*>(w);
            QTest::keyClicks(dialog->numberEdit(), QStringLiteral("0102030405"));
            ModalDriver::clickOk(dialog);
        });
    } else {
        ModalDriver::whenModal(QStringLiteral("prompt1046"), [](QWidget* box) { ModalDriver::clickOk(box); });
    }
    // Through the "Ajouter" menu's first entry.
    editor.addMenu()->actions().at(0)->trigger();
    // The phone is in the editor's copy as soon as its own dialog is accepted; the editor's OK is
    // not needed for it.
    QCOMPARE(editor.contact().phones.size(), added ? phones + 1 : phones);
    if (added)
        QCOMPARE(editor.contact().phones.last().number, QStringLiteral("0102030405"));
}

void TestContactEditor::addAddressUsesFieldsAsTheyAre()
{
    CEditionAbonneDlg editor(ContactBuilder(QStringLiteral("Durand")), true, m_document, *m_context);
    editor.show();
    typeInto(editor.nameEdit(), QStringLiteral("Duval"));
    typeInto(editor.firstNameEdit(), QStringLiteral("Anne"));
    editor.civilityCombo()->setEditText(QStringLiteral("Mme"));
    QStringList offered;
    // The offered lines are collected while the address dialog is open, since addAddress() returns
    // only after it has closed.
    ModalDriver::whenModal(QStringLiteral("CEditionAdresseDlg"), [&](QWidget* w) {
        auto* dialog = static_cast<CEditionAdresseDlg*>(w);
        for (int i = 0; i < dialog->firstLineCombo()->count(); ++i)
            offered.append(dialog->firstLineCombo()->itemText(i));
        ModalDriver::clickOk(dialog);
    });
    editor.addAddress();
    // The suggestions come from the fields as typed a moment ago, from the full "Mme Anne Duval"
    // down to the bare name, and not from the stored name Durand.
    QCOMPARE(offered.first(), QStringLiteral("Mme Anne Duval"));
    QCOMPARE(offered.last(), QStringLiteral("Duval"));
    QCOMPARE(editor.contact().addresses.size(), 1);
    // The copy keeps its old name until OK.
    QCOMPARE(editor.contact().name, QStringLiteral("Durand"));
}

void TestContactEditor::civilitiesFromTextAndSettings()
{
    // Splitting at the semicolons gives "Pr", an empty piece, "Mgr" and another empty piece; the
    // empty ones must be dropped. The setting is written before the editor is built because the
    // combo is read right after construction.
    m_settings->setSetting(QStringLiteral("CivilitesPersos"), QStringLiteral("Pr;;Mgr;"));
    CEditionAbonneDlg editor(ContactBuilder(QStringLiteral("Durand")), true, m_document, *m_context);
    QStringList items;
    for (int i = 0; i < editor.civilityCombo()->count(); ++i)
        items.append(editor.civilityCombo()->itemText(i));
    // The built-in entries come first, starting with an empty one for no civility, and the
    // personal ones follow in the order of the setting.
    QCOMPARE(items, QStringList({"", "Mme", "Mlle", "M.", "Mmes", "Mlles", "Mm", "M. & Mme", "Dr", "Me", "Sté",
                                 "Pr", "Mgr"}));
}

void TestContactEditor::defaultPhotoCombo()
{
    CAbonne c = ContactBuilder(QStringLiteral("Durand"));
    c.defaultPhoto = QStringLiteral("Pharmacie");
    {
        CEditionAbonneDlg editor(c, true, m_document, *m_context);
        QComboBox* combo = editor.defaultPhotoCombo();
        QCOMPARE(combo->count(), 16);
        QCOMPARE(combo->itemText(0), QStringLiteral("Administration"));
        QCOMPARE(combo->currentText(), QStringLiteral("Pharmacie"));
        QVERIFY(combo->findText(QStringLiteral("Société")) >= 0);
        // Case ignored: the entry's base name is stored.
        combo->setEditText(QStringLiteral("société"));
        editor.show();
        ModalDriver::clickOk(&editor);
        // The typed "société" matches an entry apart from its capital, and it is the entry's own
        // spelling that gets stored.
        QCOMPARE(editor.contact().defaultPhoto, QStringLiteral("Société"));
    }
    {
        // A name that matches no entry must survive: it is shown as it is and comes back unchanged
        // after OK.
        c.defaultPhoto = QStringLiteral("Mon image");
        CEditionAbonneDlg editor(c, true, m_document, *m_context);
        QCOMPARE(editor.defaultPhotoCombo()->currentText(), QStringLiteral("Mon image"));
        editor.show();
        ModalDriver::clickOk(&editor);
        QCOMPARE(editor.contact().defaultPhoto, QStringLiteral("Mon image"));
    }
}

void TestContactEditor::defaultPhotoShownWhileComboFocused()
{
    CEditionAbonneDlg editor(ContactBuilder(QStringLiteral("Durand")), true, m_document, *m_context);
    editor.show();
    // Focus events arrive only in an active window, and the preview depends on them.
    QVERIFY(QTest::qWaitForWindowActive(&editor));
    editor.defaultPhotoCombo()->setEditText(QStringLiteral("Homme"));
    // Choosing a default photo is not enough to show it: the frame stays empty until the combo has
    // the focus.
    QVERIFY(editor.photoFrame()->image().isEmpty());
    editor.defaultPhotoCombo()->setFocus();
    // The focus change may need the event loop to run, so the check is repeated until it holds or
    // times out.
    QTRY_VERIFY(editor.defaultPhotoLabel()->isVisible());
    QVERIFY(!editor.photoFrame()->image().isEmpty());
    QCOMPARE(editor.photoFrame()->image().width(), 96);
    editor.nameEdit()->setFocus();
    QTRY_VERIFY(!editor.defaultPhotoLabel()->isVisible());
    // Once the focus leaves, the frame must be empty again, so the default photo is never taken
    // for the contact's own.
    QVERIFY(editor.photoFrame()->image().isEmpty());
}

void TestContactEditor::listsCheckedAndStored()
{
    m_document.lists = {CListe{QStringLiteral("Amis"), 2}, CListe{QStringLiteral("Famille"), 1},
                        CListe{QStringLiteral("Travail"), 8}};
    CAbonne c = ContactBuilder(QStringLiteral("Durand"));
    // Rows follow the order of the document's lists while bits come from the lists themselves: row
    // 0 is bit 2, row 1 bit 1, row 2 bit 8.
    c.listsMask = 2 | 8;
    CEditionAbonneDlg editor(c, true, m_document, *m_context);
    editor.show();
    QListWidget* lists = editor.listsBox();
    QCOMPARE(lists->count(), 3);
    QCOMPARE(lists->item(0)->checkState(), Qt::Checked);
    QCOMPARE(lists->item(1)->checkState(), Qt::Unchecked);
    lists->item(0)->setCheckState(Qt::Unchecked);
    lists->item(1)->setCheckState(Qt::Checked);
    ModalDriver::clickOk(&editor);
    // Starting from 2 | 8 = 10, unchecking row 0 removes 2 and checking row 1 adds 1, which gives
    // 9. The untouched row 2 keeps its 8.
    QCOMPARE(editor.contact().listsMask, quint64(1 | 8));
}

void TestContactEditor::listsManagementDropsDeletedBit()
{
    m_document.lists = {CListe{QStringLiteral("Amis"), 1}, CListe{QStringLiteral("Travail"), 2}};
    CAbonne c = ContactBuilder(QStringLiteral("Durand"));
    // The contact begins in both lists, mask 3, so it carries the bit of the list about to be
    // deleted.
    c.listsMask = 1 | 2;
    CEditionAbonneDlg editor(c, true, m_document, *m_context);
    bool notified = false;
    connect(&editor, &CEditionAbonneDlg::listsManaged, this, [&] { notified = true; });
    editor.show();
    ModalDriver::whenModal(QStringLiteral("CGestionListesDlg"), [](QWidget* w) {
        auto* lists = static_cast<CGestionListesDlg*>(w);
        lists->listBox()->setCurrentRow(0);
        // The confirmation is queued before the click on delete, because that click waits for the
        // answer.
        ModalDriver::answer(QStringLiteral("prompt1020"), true);
        QTest::mouseClick(lists->deleteButton(), Qt::LeftButton);
        // A new list takes the freed bit 1.
        ModalDriver::whenModal(QStringLiteral("CNomListeDlg"), [](QWidget* name) {
            QTest::keyClicks(name->findChild<QLineEdit*>(), QStringLiteral("Voisins"));
            ModalDriver::clickOk(name);
        });
        QTest::mouseClick(lists->newButton(), Qt::LeftButton);
        // Leaving through reject() does not take back the deletion or the new list: both were
        // already applied to the document.
        lists->reject();
    });
    QTest::mouseClick(editor.listsButton(), Qt::LeftButton);
    QVERIFY(notified);
    QCOMPARE(m_document.lists.size(), 2);
    QCOMPARE(editor.listsBox()->count(), 2);
    QCOMPARE(editor.listsBox()->item(0)->text(), QStringLiteral("Travail"));
    QCOMPARE(editor.listsBox()->item(0)->checkState(), Qt::Checked);
    QCOMPARE(editor.listsBox()->item(1)->text(), QStringLiteral("Voisins"));
    // Voisins reuses bit 1. Had the editor kept that bit from the deleted Amis, the contact would
    // appear in a list it was never put in.
    QCOMPARE(editor.listsBox()->item(1)->checkState(), Qt::Unchecked);
    ModalDriver::clickOk(&editor);
    // Of the starting mask 3 only Travail's bit 2 is left, so the dropped bit does not return when
    // OK rebuilds the mask.
    QCOMPARE(editor.contact().listsMask, quint64(2));
}

ZORVIK_TEST_MAIN(TestContactEditor)
#include "tst_contacteditor.moc"
