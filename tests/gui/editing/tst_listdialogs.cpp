/*
 * Drives the list manager and its name dialog with simulated clicks and key presses on a document
 * of three lists and one contact. A handler for a modal dialog is registered with ModalDriver
 * before the action that opens it, because that action returns only once the dialog has closed.
 * For a dialog opened from another, the next handler is registered inside the running one. The
 * document is rebuilt before each test, and a modal dialog that timed out fails the test in
 * cleanup().
 */
#include "ModalDriver.h"

#include "app/StringTable.h"
#include "data/ContactDocument.h"
#include "data/Limits.h"
#include "editing/CGestionListesDlg.h"
#include "editing/CNomListeDlg.h"
#include "editing/ListCommands.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include "TestMain.h"

namespace {

// Keeps the document's own order and sorts nothing, so comparing the result checks the order of
// the lists as well as their names.
QStringList listNames(const ContactDocument& document)
{
    QStringList names;
    for (const CListe& list : document.lists)
        names.append(list.name);
    return names;
}

// Clears the field with Ctrl+A and Delete before typing, since a rename opens with the old name
// filled in. The cast is unchecked: the caller must pass a CNomListeDlg, which the handlers ensure
// by waiting for that object name.
void typeName(QWidget* dialog, const QString& name)
{
    QLineEdit* edit = static_cast<CNomListeDlg*>(dialog)->nameEdit();
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, name);
}

} // namespace

class TestListDialogs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void buttonsFollowSelection();
    void createKeepsNameOrder();
    void emptyNameKeepsDialogOpen();
    void rename_data();
    void rename();
    void deleteClearsMembership();
    void sixtyFifthListRefused();
    void commandReportsChange();

private:
    ContactDocument m_document;
};

void TestListDialogs::init()
{
    ModalDriver::resetTimeouts();
    // The same test object serves all the tests, so without this the contact appended below would
    // pile up from one test to the next.
    m_document.clear();
    // Each list owns one bit of a contact's mask. With 1, 2 and 4 taken, the lowest free bit is 8,
    // which createKeepsNameOrder() expects for its new list.
    m_document.lists = {CListe{QStringLiteral("Amis"), 1}, CListe{QStringLiteral("Famille"), 2},
                        CListe{QStringLiteral("Travail"), 4}};
    CAbonne contact;
    contact.name = QStringLiteral("Martin");
    // Martin belongs to Amis (1) and Famille (2) but not to Travail (4), so the mask is 3.
    contact.listsMask = 1 | 2;
    m_document.contacts.append(contact);
}

void TestListDialogs::cleanup()
{
    QVERIFY(!ModalDriver::modalTimedOut());
}

void TestListDialogs::buttonsFollowSelection()
{
    CGestionListesDlg dialog(m_document);
    dialog.show();
    QCOMPARE(dialog.listBox()->count(), 3);
    QVERIFY(!dialog.editButton()->isEnabled());
    QVERIFY(!dialog.deleteButton()->isEnabled());
    // visualItemRect() answers in viewport coordinates, so the click has to go to the viewport and
    // not to the list widget itself.
    const QRect row = dialog.listBox()->visualItemRect(dialog.listBox()->item(1));
    QTest::mouseClick(dialog.listBox()->viewport(), Qt::LeftButton, {}, row.center());
    QVERIFY(dialog.editButton()->isEnabled());
    QVERIFY(dialog.deleteButton()->isEnabled());
}

void TestListDialogs::createKeepsNameOrder()
{
    CGestionListesDlg dialog(m_document);
    dialog.show();
    ModalDriver::whenModal(QStringLiteral("CNomListeDlg"), [](QWidget* w) {
        QCOMPARE(w->windowTitle(), StringTable::text(1001));
        typeName(w, QStringLiteral("Club"));
        ModalDriver::clickOk(w);
    });
    QTest::mouseClick(dialog.newButton(), Qt::LeftButton);
    QCOMPARE(listNames(m_document), QStringList({"Amis", "Club", "Famille", "Travail"}));
    // The name decides the place and the free bit is chosen apart from it: Club comes second but
    // gets bit 8, and the other lists keep theirs.
    QCOMPARE(m_document.lists[1].bit, quint64(8));
    QCOMPARE(dialog.listBox()->item(1)->text(), QStringLiteral("Club"));
    QVERIFY(dialog.changed());
    QVERIFY(m_document.modified);
}

void TestListDialogs::emptyNameKeepsDialogOpen()
{
    CGestionListesDlg dialog(m_document);
    dialog.show();
    bool refused = false;
    ModalDriver::whenModal(QStringLiteral("CNomListeDlg"), [&](QWidget* w) {
        // Set before OK is clicked, because that click opens the prompt and returns only when the
        // prompt is closed.
        ModalDriver::whenModal(QStringLiteral("prompt1019"), [&](QWidget* box) {
            refused = true;
            ModalDriver::clickOk(box);
        });
        ModalDriver::clickOk(w);
        QVERIFY(w->isVisible());
        // The refused dialog is still open, and newList() below cannot return until it is closed.
        ModalDriver::clickCancel(w);
    });
    dialog.newList();
    QVERIFY(refused);
    QCOMPARE(m_document.lists.size(), 3);
    QVERIFY(!dialog.changed());
}

void TestListDialogs::rename_data()
{
    QTest::addColumn<QString>("newName");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QStringList>("expected");
    // A list may take its own name in another case, so the duplicate test must not count the list
    // being renamed. "Zoo" moves from index 1 to 2, while "travail" clashes with Travail although
    // the case differs.
    QTest::newRow("case only") << "FAMILLE" << true << QStringList({"Amis", "FAMILLE", "Travail"});
    QTest::newRow("moves") << "Zoo" << true << QStringList({"Amis", "Travail", "Zoo"});
    QTest::newRow("duplicate in other case") << "travail" << false << QStringList({"Amis", "Famille", "Travail"});
}

void TestListDialogs::rename()
{
    QFETCH(QString, newName);
    QFETCH(bool, accepted);
    QFETCH(QStringList, expected);
    CGestionListesDlg dialog(m_document);
    dialog.show();
    dialog.listBox()->setCurrentRow(1);
    bool duplicate = false;
    QString reopenedWith;
    ModalDriver::whenModal(QStringLiteral("CNomListeDlg"), [&](QWidget* w) {
        QCOMPARE(w->windowTitle(), QStringLiteral("Correction d'une liste d'abonnés"));
        QCOMPARE(static_cast<CNomListeDlg*>(w)->nameEdit()->text(), QStringLiteral("Famille"));
        typeName(w, newName);
        if (!accepted) {
            ModalDriver::whenModal(QStringLiteral("prompt1108"), [&](QWidget* box) {
                duplicate = true;
                // The name dialog comes back with the typed name; give up there.
                ModalDriver::whenModal(QStringLiteral("CNomListeDlg"), [&](QWidget* again) {
                    // Copied out while the dialog is open, for the comparison made after
                    // everything has closed.
                    reopenedWith = static_cast<CNomListeDlg*>(again)->nameEdit()->text();
                    ModalDriver::clickCancel(again);
                });
                ModalDriver::clickOk(box);
            });
        }
        ModalDriver::clickOk(w);
    });
    QTest::mouseClick(dialog.editButton(), Qt::LeftButton);
    QCOMPARE(listNames(m_document), expected);
    QCOMPARE(duplicate, !accepted);
    if (!accepted)
        QCOMPARE(reopenedWith, newName);
    // The bit stays, so the members stay.
    QCOMPARE(m_document.lists[m_document.findList(accepted ? newName : QStringLiteral("Famille"))].bit, quint64(2));
    QCOMPARE(dialog.changed(), accepted);
}

void TestListDialogs::deleteClearsMembership()
{
    CGestionListesDlg dialog(m_document);
    dialog.show();
    dialog.listBox()->setCurrentRow(0);
    ModalDriver::answer(QStringLiteral("prompt1020"), true);
    QTest::mouseClick(dialog.deleteButton(), Qt::LeftButton);
    QCOMPARE(listNames(m_document), QStringList({"Famille", "Travail"}));
    // Removing Amis takes bit 1 out of the mask 3 and leaves 2. The contact itself is not deleted.
    QCOMPARE(m_document.contacts[0].listsMask, quint64(2));
    QCOMPARE(m_document.contacts.size(), 1);
    // Row 0 now shows Famille, which moved up into the deleted row.
    QCOMPARE(dialog.listBox()->currentRow(), 0);
}

void TestListDialogs::sixtyFifthListRefused()
{
    m_document.lists.clear();
    // The two-digit padding (L00, L01...) makes name order equal number order. The shift starts
    // from a quint64 because an int could not reach the high bits.
    for (int i = 0; i < Limits::MaxLists; ++i)
        m_document.lists.append(CListe{QStringLiteral("L%1").arg(i, 2, 10, QLatin1Char('0')), quint64(1) << i});
    CGestionListesDlg dialog(m_document);
    dialog.show();
    ModalDriver::whenModal(QStringLiteral("prompt1002"), [](QWidget* box) { ModalDriver::clickOk(box); });
    QTest::mouseClick(dialog.newButton(), Qt::LeftButton);
    QCOMPARE(m_document.lists.size(), Limits::MaxLists);
}

void TestListDialogs::commandReportsChange()
{
    // Closing the window without an edit must give false and leave the document unmodified.
    ModalDriver::whenModal(QStringLiteral("CGestionListesDlg"), [](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    QVERIFY(!ListCommands::manageLists(nullptr, m_document));
    QVERIFY(!m_document.modified);
}

ZORVIK_TEST_MAIN(TestListDialogs)
#include "tst_listdialogs.moc"
