/*
 * Drives a SearchWindow through typed keys and mouse clicks in its CChercherDlg, then checks which
 * contacts of a small document stay marked. The tests build their own SearchWindow over the
 * document that init() refills, call open() with the indexes of the contacts listed at that
 * moment, and only then ask for window(). Search results are read back from the document through
 * ContactSearch::marked, not from the window, so the marks are the state that links one search to
 * the next. Other tests follow the choice of criterion, the buttons during a modal dialog and the
 * position kept between openings.
 */
#include "ModalDriver.h"
#include "WidgetTyping.h"

#include "app/SettingsStore.h"
#include "data/ContactDocument.h"
#include "search/CChercherDlg.h"
#include "common/DateLineEdit.h"
#include "search/SearchWindow.h"
#include "search/ContactSearch.h"
#include "common/ModalGuard.h"

#include "ContactBuilder.h"
#include "TestMain.h"
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Keeps the order in which the indexes come back, so comparing with a QStringList checks the order
// as well as the names.
QStringList markedNames(const ContactDocument& document)
{
    QStringList names;
    for (int index : ContactSearch::marked(document))
        names.append(document.contacts[index].name);
    return names;
}


} // namespace

class TestSearchWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void opensOnListedContacts();
    void twoSearchesCombine();
    void doesNotContainThenReset();
    void automaticCriterion();
    void listCriterion();
    void dateCriterionParsesInPastMode();
    void buttonsDisabledWhileModal();
    void positionRemembered();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<QMainWindow> m_main;
    ContactDocument m_document;
};

void TestSearchWindow::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_settings = std::make_unique<SettingsStore>(m_dir->filePath(QStringLiteral("s.ini")));
    m_main = std::make_unique<QMainWindow>();
    m_main->setGeometry(100, 100, 800, 600);
    m_main->show();
    m_document.clear();
    // The second value is the list's bit, and a contact's lists() is a mask of these bits: Bernard
    // has 1 | 2 and is in both lists, Denis has 0 and is in none.
    m_document.lists = {CListe{QStringLiteral("Amis"), 1}, CListe{QStringLiteral("Travail"), 2}};
    m_document.contacts = {
        ContactBuilder(QStringLiteral("Arnaud")).profession(QStringLiteral("Boulanger patissier")).lists(1),
        ContactBuilder(QStringLiteral("Bernard")).profession(QStringLiteral("Boulanger")).lists(1 | 2),
        ContactBuilder(QStringLiteral("Claude")).profession(QStringLiteral("Patissier")).lists(2),
        ContactBuilder(QStringLiteral("Denis")).profession(QStringLiteral("Plombier")).lists(0)};
}

void TestSearchWindow::opensOnListedContacts()
{
    SearchWindow search(m_document, *m_settings, m_main.get());
    // The spy has to be connected before open(), or the signal would be missed.
    QSignalSpy opened(&search, &SearchWindow::opened);
    search.open({1, 3});
    QVERIFY(search.isOpen());
    QCOMPARE(opened.count(), 1);
    QCOMPARE(markedNames(m_document), QStringList({"Bernard", "Denis"}));
    CChercherDlg* window = search.window();
    QVERIFY(window->criterionButton(SearchCriterion::Contains)->isChecked());
    for (auto group : {SearchCriterion::ContactGroup, SearchCriterion::AddressGroup, SearchCriterion::PhoneGroup,
                       SearchCriterion::KeyGroup})
        QVERIFY(window->groupCheck(group)->isChecked());
    QCOMPARE(window->listsBox()->count(), 2);
    QVERIFY(!window->isModal());
}

// A search only looks among the contacts still marked. "boulanger" leaves Arnaud and Bernard;
// "patiss" then leaves Arnaud alone, although Claude is a "Patissier" too, because Claude lost its
// mark in the first search.
void TestSearchWindow::twoSearchesCombine()
{
    SearchWindow search(m_document, *m_settings, m_main.get());
    search.open({0, 1, 2, 3});
    // Connected after open(), so the expected count of 2 stands for the two searches alone.
    QSignalSpy changed(&search, &SearchWindow::resultsChanged);
    CChercherDlg* window = search.window();
    typeInto(window->textEdit(), QStringLiteral("boulanger"));
    QTest::mouseClick(window->searchButton(), Qt::LeftButton);
    QCOMPARE(markedNames(m_document), QStringList({"Arnaud", "Bernard"}));
    typeInto(window->textEdit(), QStringLiteral("patiss"));
    QTest::keyClick(window->textEdit(), Qt::Key_Return); // "Chercher" is the default button
    QCOMPARE(markedNames(m_document), QStringList({"Arnaud"}));
    QCOMPARE(changed.count(), 2);
}

// Only Arnaud and Bernard are marked at the start. Excluding "PATISSIER" drops Arnaud, whose
// profession has it in lower case, and the reset then marks all four contacts, not just the two
// the window was opened on.
void TestSearchWindow::doesNotContainThenReset()
{
    SearchWindow search(m_document, *m_settings, m_main.get());
    search.open({0, 1});
    CChercherDlg* window = search.window();
    QTest::mouseClick(window->criterionButton(SearchCriterion::DoesNotContain), Qt::LeftButton);
    typeInto(window->textEdit(), QStringLiteral("PATISSIER"));
    // Typing keeps "does not contain".
    QVERIFY(window->criterionButton(SearchCriterion::DoesNotContain)->isChecked());
    QTest::mouseClick(window->searchButton(), Qt::LeftButton);
    QCOMPARE(markedNames(m_document), QStringList({"Bernard"}));
    QTest::mouseClick(window->resetButton(), Qt::LeftButton);
    QCOMPARE(markedNames(m_document), QStringList({"Arnaud", "Bernard", "Claude", "Denis"}));
}

// Editing a field selects a default criterion for its kind (DateEqual, Contains or InAll) when the
// current one is of another kind. A criterion of the same kind that the user clicked, such as
// DateAfter or NotIn, must survive further editing.
void TestSearchWindow::automaticCriterion()
{
    SearchWindow search(m_document, *m_settings, m_main.get());
    search.open({0});
    CChercherDlg* window = search.window();
    QTest::keyClicks(window->dateEdit(), QStringLiteral("14/07"));
    QVERIFY(window->criterionButton(SearchCriterion::DateEqual)->isChecked());
    QTest::mouseClick(window->criterionButton(SearchCriterion::DateAfter), Qt::LeftButton);
    QTest::keyClicks(window->dateEdit(), QStringLiteral("/1990"));
    QVERIFY(window->criterionButton(SearchCriterion::DateAfter)->isChecked());
    QTest::keyClicks(window->textEdit(), QStringLiteral("x"));
    QVERIFY(window->criterionButton(SearchCriterion::Contains)->isChecked());
    window->listsBox()->item(1)->setCheckState(Qt::Checked);
    QVERIFY(window->criterionButton(SearchCriterion::InAll)->isChecked());
    QTest::mouseClick(window->criterionButton(SearchCriterion::NotIn), Qt::LeftButton);
    window->listsBox()->item(0)->setCheckState(Qt::Checked);
    QVERIFY(window->criterionButton(SearchCriterion::NotIn)->isChecked());
}

void TestSearchWindow::listCriterion()
{
    SearchWindow search(m_document, *m_settings, m_main.get());
    search.open({0, 1, 2, 3});
    CChercherDlg* window = search.window();
    window->listsBox()->item(0)->setCheckState(Qt::Checked);
    window->listsBox()->item(1)->setCheckState(Qt::Checked);
    // Has to come after the boxes are ticked, as ticking selects InAll by itself. With InAll, only
    // Bernard, who is in both lists, would remain.
    QTest::mouseClick(window->criterionButton(SearchCriterion::InAny), Qt::LeftButton);
    // Both boxes ticked give 1 | 2 = 3. Arnaud (1), Bernard (3) and Claude (2) share a bit with
    // it, Denis (0) does not.
    QCOMPARE(window->criterion().listMask, quint64(3));
    QTest::mouseClick(window->searchButton(), Qt::LeftButton);
    QCOMPARE(markedNames(m_document), QStringList({"Arnaud", "Bernard", "Claude"}));
}

void TestSearchWindow::dateCriterionParsesInPastMode()
{
    // Claude is the only contact given a date, and it is added before open().
    m_document.contacts[2].dates.append(CDateNaissance{CDateNaissance::Birth, Dates::make(14, 7, 1990), 0, 0, 0, {}});
    SearchWindow search(m_document, *m_settings, m_main.get());
    search.open({0, 1, 2, 3});
    CChercherDlg* window = search.window();
    window->activateWindow();
    // Qt gives keyboard focus only to a widget in the active window, so without this wait the
    // setFocus() below might not make the date field lose its focus.
    QVERIFY(QTest::qWaitForWindowActive(window));
    typeInto(window->dateEdit(), QStringLiteral("14/07/90"));
    // Leaving the date field is what completes the year, turning 90 into 1990.
    window->textEdit()->setFocus();
    QCOMPARE(window->dateEdit()->text(), QStringLiteral("14/07/1990"));
    QTest::mouseClick(window->searchButton(), Qt::LeftButton);
    QCOMPARE(markedNames(m_document), QStringList({"Claude"}));
}

void TestSearchWindow::buttonsDisabledWhileModal()
{
    SearchWindow search(m_document, *m_settings, m_main.get());
    search.open({0, 1, 2, 3});
    CChercherDlg* window = search.window();
    {
        // The buttons stay disabled for the life of this object. At the closing brace `other` is
        // destroyed first and the guard last, after which the first window's buttons must be
        // enabled again.
        ModalGuard::Scope guard;
        QVERIFY(!window->searchButton()->isEnabled());
        QVERIFY(!window->resetButton()->isEnabled());
        // A window opened while a dialog is up starts disabled too.
        SearchWindow other(m_document, *m_settings, m_main.get());
        other.open({});
        QVERIFY(!other.window()->searchButton()->isEnabled());
    }
    QVERIFY(window->searchButton()->isEnabled());
    QVERIFY(window->resetButton()->isEnabled());
}

void TestSearchWindow::positionRemembered()
{
    SearchWindow search(m_document, *m_settings, m_main.get());
    QSignalSpy closed(&search, &SearchWindow::closed);
    search.open({});
    // There is no position until the window has been closed once, so lastPosition() must not be
    // dereferenced before that.
    QVERIFY(!search.lastPosition());
    search.window()->move(40, 50);
    QTest::mouseClick(search.window()->closeButton(), Qt::LeftButton);
    QCOMPARE(closed.count(), 1);
    QVERIFY(!search.isOpen());
    QCOMPARE(*search.lastPosition(), QPoint(40, 50));
    // toggle() opens a closed window, at the remembered position, and closes an open one. The
    // second toggle therefore emits closed again, which brings the count to 2.
    search.toggle({});
    QVERIFY(search.isOpen());
    QCOMPARE(search.window()->pos(), QPoint(40, 50));
    search.toggle({});
    QVERIFY(!search.isOpen());
    QCOMPARE(closed.count(), 2);
}

// The moc output is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
ZORVIK_TEST_MAIN(TestSearchWindow)
#include "tst_searchwindow.moc"
