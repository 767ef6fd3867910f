/*
 * Exercises a list control whose columns are declared once by id and then shown in an order that
 * can change, along with its header, its two column dialogs and its stored layout. The tests share
 * one six-column declaration and four sample rows. They sort rows given in full or fetched on
 * demand, save and load layouts through a settings file, and drive dialogs, tips and header
 * dragging with simulated input. Column ids and display positions differ once columns are moved,
 * so the tests convert with displayPosOf() where it matters.
 */
#include "app/SettingsStore.h"
#include "controls/CFormatColonnesDlg.h"
#include "controls/CGfxListControl.h"
#include "controls/CGfxListHeader.h"
#include "controls/CPersonnaliserColonnesDlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include "TestMain.h"

namespace {

using D = GfxColumnDef;

// Gives the columns different kinds so that each rule has a case: 1 is a fixed image column
// without header text, 2 sorts as text, 3 by value, 4 as a number, and 5 can't be sorted. Column 0
// has no width, and the dialogs do not list it. buildColumns() comes last, once the visible
// columns and the style bits are set.
void declareContacts(CGfxListControl& list)
{
    list.declareColumn(0, {}, {}, D::Left, 0, D::Unused80 | D::FixedWidth, -1);
    list.declareColumn(1, {}, {}, D::Centre, 22, D::ImageColumn | D::FixedWidth | D::Sortable, 0,
                       QStringLiteral("Liste d'impression"));
    list.declareColumn(2, QStringLiteral("Nom"), {}, D::Left, 120, D::Sortable, -1);
    list.declareColumn(3, QStringLiteral("Montant"), {}, D::Right, 80, D::Sortable | D::SortValue, -1);
    list.declareColumn(4, QStringLiteral("Rang"), {}, D::Right, 60, D::Sortable | D::SortNumeric, -1);
    list.declareColumn(5, QStringLiteral("Ville"), {}, D::Left, 80, 0, -1);
    list.columnSet().showAll();
    list.setStyleBits(CGfxListControl::AllowSort | CGfxListControl::ShowTips | CGfxListControl::ImageCells);
    list.buildColumns();
}

// The item data of each row equals its index, which lets the tests look a row up again after
// sorting. The texts are chosen so that sorting by the wrong kind gives another order.
QList<GfxRow> sampleRows()
{
    return {
        {0, {{}, QStringLiteral("0"), QStringLiteral("bernard"), QStringLiteral("1.200"), QStringLiteral("10"), {}}},
        {1, {{}, QStringLiteral("1"), QStringLiteral("Albert"), QStringLiteral("950"), QStringLiteral("9"), {}}},
        {2, {{}, QStringLiteral("0"), QStringLiteral("Zoé"), QStringLiteral("12.000"), QStringLiteral("-3"), {}}},
        {3, {{}, QStringLiteral("1"), QStringLiteral("claude"), QStringLiteral("80"), QStringLiteral("100"), {}}},
    };
}

// The same rows given by item data alone, their texts asked of a source.
void setPendingSampleRows(CGfxListControl& list)
{
    const QList<GfxRow> rows = sampleRows();
    QList<qint64> items;
    for (const GfxRow& row : rows)
        items.append(row.itemData);
    // The source keeps its own copy of the rows, because the list calls it after this function has
    // returned. rows[item] works since the item data are 0 to 3.
    list.setPendingRows(items, [rows](qint64 item) { return rows[item].cells; });
}

// Reads the item data from top to bottom, which shows the display order as original row numbers.
QList<qint64> order(const CGfxListControl& list)
{
    QList<qint64> data;
    for (int r = 0; r < list.rowCount(); ++r)
        data.append(list.itemData(r));
    return data;
}

} // namespace

class TestGfxListControl : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    void sortsByKind_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("direction");
        QTest::addColumn<QList<qint64>>("expected");
        // Albert, bernard, claude, Zoé are items 1, 0, 3, 2. With case respected, "Zoé" would come
        // before "bernard".
        QTest::newRow("text, case ignored") << 2 << int(Qt::AscendingOrder) << QList<qint64>{1, 0, 3, 2};
        QTest::newRow("text descending") << 2 << int(Qt::DescendingOrder) << QList<qint64>{2, 3, 0, 1};
        // Without the dots the values are 1200, 950, 12000 and 80, so the order is 80, 950, 1200,
        // 12000: items 3, 1, 0, 2. As text, "1.200" would come first.
        QTest::newRow("value without dots") << 3 << int(Qt::AscendingOrder) << QList<qint64>{3, 1, 0, 2};
        // -3, 9, 10, 100 are items 2, 1, 0, 3; as text, "10" and "100" would come before "9".
        QTest::newRow("numeric") << 4 << int(Qt::AscendingOrder) << QList<qint64>{2, 1, 0, 3};
        QTest::newRow("numeric descending") << 4 << int(Qt::DescendingOrder) << QList<qint64>{3, 0, 1, 2};
    }

    void sortsByKind()
    {
        QFETCH(int, column);
        QFETCH(int, direction);
        QFETCH(QList<qint64>, expected);
        CGfxListControl list;
        declareContacts(list);
        list.setRows(sampleRows());
        QVERIFY(list.sortBy(column, Qt::SortOrder(direction)));
        QCOMPARE(order(list), expected);
        // The header counts display positions, not column ids, hence the conversion.
        QCOMPARE(list.header()->sortIndicatorSection(), list.displayPosOf(column));
        // New rows keep the order the user asked for.
        list.setRows(sampleRows());
        list.reapplySort();
        QCOMPARE(order(list), expected);
        // Rows whose texts are made on demand sort the same way.
        setPendingSampleRows(list);
        list.reapplySort();
        QCOMPARE(order(list), expected);
        // The top row must carry the texts of the item sorted there, so the texts moved along with
        // the item data.
        QCOMPARE(list.gfxModel()->cellText(0, 2), sampleRows()[expected[0]].cells[2]);
    }

    void pendingRowsAskOnlyForWhatIsNeeded()
    {
        CGfxListControl list;
        declareContacts(list);
        list.resize(400, 200);
        // Counts the calls to the source; the checks below follow it to see when texts are really
        // fetched.
        int asked = 0;
        QList<qint64> items;
        for (qint64 i = 0; i < 5000; ++i)
            items.append(i);
        // Record 7 is gone: its row shows empty until the list is filled again.
        list.setPendingRows(items, [&asked](qint64 item) {
            ++asked;
            return item == 7 ? QStringList()
                             : QStringList{{}, QStringLiteral("0"), QStringLiteral("Nom %1").arg(item),
                                           QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("Ville")};
        });
        QCOMPARE(list.rowCount(), 5000);
        // Giving the items and counting the rows must not fetch a single text.
        QCOMPARE(asked, 0);
        QCOMPARE(list.gfxModel()->cellText(42, 2), QStringLiteral("Nom 42"));
        QCOMPARE(asked, 1);
        QCOMPARE(list.gfxModel()->cellText(42, 5), QStringLiteral("Ville"));
        QCOMPARE(asked, 1); // asked once per row
        // An empty answer from the source reads as an empty cell and not as an error.
        QCOMPARE(list.gfxModel()->cellText(7, 2), QString());
        // A cell set on a row not yet shown keeps the row's other texts.
        list.setCellText(9, 5, QStringLiteral("Lyon"));
        QCOMPARE(list.gfxModel()->cellText(9, 2), QStringLiteral("Nom 9"));
        QCOMPARE(list.gfxModel()->cellText(9, 5), QStringLiteral("Lyon"));
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QVERIFY(asked < 200); // the rows on screen, not the 5000
        QVERIFY(list.sortBy(2, Qt::DescendingOrder));
        // Sorting needs the text of each row, but rows already fetched are not asked again: the
        // total is exactly 5000, with the empty record 7 among them.
        QCOMPARE(asked, 5000);
        // The names sort as text, so "Nom 999" comes after "Nom 4999" and leads the descending
        // order.
        QCOMPARE(list.gfxModel()->cellText(0, 2), QStringLiteral("Nom 999"));
    }

    void unsortableColumnsAndListsStayInRecordOrder()
    {
        CGfxListControl list;
        declareContacts(list);
        list.setRows(sampleRows());
        // Column 5 is declared without Sortable, so the request is refused and returns false.
        QVERIFY(!list.sortBy(5, Qt::AscendingOrder));
        // The second argument names the bits to clear. Without AllowSort even a sortable column is
        // refused.
        list.setStyleBits(0, CGfxListControl::AllowSort);
        QVERIFY(!list.sortBy(2, Qt::AscendingOrder));
        QCOMPARE(order(list), (QList<qint64>{0, 1, 2, 3}));
        // The FixedWidth flag of a column decides whether the user can drag its edge.
        QCOMPARE(list.header()->sectionResizeMode(list.displayPosOf(1)), QHeaderView::Fixed);
        QCOMPARE(list.header()->sectionResizeMode(list.displayPosOf(2)), QHeaderView::Interactive);
    }

    void layoutRoundTripsThroughSettings()
    {
        SettingsStore store(m_dir.filePath(QStringLiteral("layout.ini")));
        {
            CGfxListControl list;
            declareContacts(list);
            // The new set takes effect in the header only after buildColumns(), which must come
            // before the resize below.
            list.setVisibleColumns({0, 4, 2});
            list.buildColumns();
            // With columns 0, 4, 2 visible, section 2 is the column with id 2.
            list.header()->resizeSection(2, 200);
            list.columnSet().find(4)->headerText = QStringLiteral("Classement");
            list.save(store, QStringLiteral("AbonneList"));
        }
        // Three columns are visible and six are declared, which gives 3 and 6. The entries count
        // from 0, so "DefColId 1" is the second visible column, id 4.
        QCOMPARE(store.readInt(QStringLiteral("GfxLists/AbonneList"), QStringLiteral("NumDef")), 3);
        QCOMPARE(store.readInt(QStringLiteral("GfxLists/AbonneList"), QStringLiteral("DefColId 1")), 4);
        QCOMPARE(store.readInt(QStringLiteral("GfxLists/AbonneList"), QStringLiteral("DefNum")), 6);
        // A stored column that this program no longer declares is ignored.
        store.writeInt(QStringLiteral("GfxLists/AbonneList"), QStringLiteral("NumDef"), 4);
        // Entry 3 is the fourth one, made reachable by the raised count; no column with id 42 is
        // declared.
        store.writeInt(QStringLiteral("GfxLists/AbonneList"), QStringLiteral("DefColId 3"), 42);

        CGfxListControl list;
        declareContacts(list);
        list.load(store, QStringLiteral("AbonneList"));
        list.buildColumns();
        QCOMPARE(list.columnSet().visible(), (QList<int>{0, 4, 2}));
        QCOMPARE(list.header()->sectionSize(2), 200);
        QCOMPARE(list.columnSet().find(4)->headerText, QStringLiteral("Classement"));
        // Column 5 was not visible when saved and keeps its declared width.
        QCOMPARE(list.columnSet().find(5)->width, 80);

        // With the stored layout removed, loading leaves the declared columns as they are, all six
        // visible.
        CGfxColumnSet::removeAll(store, {QStringLiteral("AbonneList")});
        QVERIFY(!store.hasSection(QStringLiteral("GfxLists")));
        CGfxListControl fresh;
        declareContacts(fresh);
        fresh.load(store, QStringLiteral("AbonneList"));
        QCOMPARE(fresh.columnSet().visible(), (QList<int>{0, 1, 2, 3, 4, 5}));
    }

    void customiseDialogMovesColumnsAndRefusesNone()
    {
        CGfxListControl list;
        declareContacts(list);
        CPersonnaliserColonnesDlg dialog(list.columnSet());
        QCOMPARE(dialog.freeList()->count(), 0);
        // Five entries for six columns: column 0 is not offered, yet visibleIds() still returns it
        // in first place. List rows are therefore one lower than positions in visibleIds().
        QCOMPARE(dialog.visibleList()->count(), 5);
        // OK stays disabled until something has changed.
        QVERIFY(!dialog.okButton()->isEnabled());
        QVERIFY(!dialog.addButton()->isEnabled());

        dialog.visibleList()->item(1)->setSelected(true); // "Nom"
        QVERIFY(dialog.upButton()->isEnabled());
        QTest::mouseClick(dialog.upButton(), Qt::LeftButton);
        QCOMPARE(dialog.visibleIds(), (QList<int>{0, 2, 1, 3, 4, 5}));
        QVERIFY(!dialog.upButton()->isEnabled()); // now the first
        QVERIFY(dialog.okButton()->isEnabled());

        dialog.visibleList()->clearSelection();
        // After the move the list shows columns 2, 1, 3, 4, 5, so row 4 is "Ville".
        dialog.visibleList()->item(4)->setSelected(true); // "Ville"
        QTest::mouseClick(dialog.removeButton(), Qt::LeftButton);
        QCOMPARE(dialog.freeList()->count(), 1);
        QCOMPARE(dialog.visibleIds(), (QList<int>{0, 2, 1, 3, 4}));

        dialog.visibleList()->selectAll();
        QTest::mouseClick(dialog.removeButton(), Qt::LeftButton);
        QCOMPARE(dialog.visibleList()->count(), 0);
        QString refused;
        // accept() below opens a message box and blocks, so the answer to it must be scheduled
        // first; the timer fires inside the loop of the box.
        QTimer::singleShot(50, [&refused] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                refused = box->text();
                box->accept();
            }
        });
        dialog.accept();
        QCOMPARE(refused, QStringLiteral("E' necessario inserire almeno una colonna .."));
        // The refused accept() leaves the dialog without an accepted result.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

    void formatDialogChangesLabelAndKind()
    {
        CGfxListControl list;
        declareContacts(list);
        CFormatColonnesDlg dialog(list.columnSet());
        QCOMPARE(dialog.columnList()->count(), 5);
        // Column 1 has no header text, so the list shows the longer name given as its last
        // argument.
        QCOMPARE(dialog.columnList()->currentItem()->text(), QStringLiteral("Liste d'impression"));
        // The first entry is selected at the start, and it is a fixed-width column.
        QVERIFY(!dialog.widthBox()->isEnabled());
        QCOMPARE(dialog.formatBox()->itemText(0), QStringLiteral("Image"));

        dialog.columnList()->setCurrentRow(1); // "Nom"
        QCOMPARE(dialog.labelEdit()->text(), QStringLiteral("Nom"));
        dialog.labelEdit()->setText(QStringLiteral("Nom complet"));
        // Entry 1 is the numeric format: accept() turns it into the SortNumeric flag checked
        // below.
        dialog.formatBox()->setCurrentIndex(1);
        dialog.widthBox()->setValue(30);
        dialog.accept();
        const GfxColumnDef* def = dialog.columns().find(2);
        QCOMPARE(def->headerText, QStringLiteral("Nom complet"));
        QVERIFY(def->flags & D::SortNumeric);
        // The box counts in characters, so the stored pixel width is 30 times the average
        // character width.
        QCOMPARE(def->width, 30 * dialog.averageCharWidth());
        // Converting 80 pixels to whole characters and back could change the width, so only edited
        // columns are converted.
        QCOMPARE(dialog.columns().find(3)->width, 80); // untouched columns keep their pixels
    }

    void tipShowsOnlyCutText()
    {
        CGfxListControl list;
        declareContacts(list);
        list.resize(500, 200);
        // "Court" fits in the 120 pixels of column 2, the long name does not.
        list.setRows({{0, {{}, QStringLiteral("0"), QStringLiteral("Court"), {}, {}, {}}},
                      {1, {{}, QStringLiteral("0"),
                           QStringLiteral("Un nom vraiment beaucoup trop long pour sa colonne"), {}, {}, {}}}});
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // The control is given the focus and its window made active before the mouse moves over
        // the cells.
        list.setFocus();
        QApplication::setActiveWindow(&list);
        const int column = list.displayPosOf(2);
        const QRect fits = list.visualRect(list.gfxModel()->index(0, column));
        const QRect cut = list.visualRect(list.gfxModel()->index(1, column));
        QTest::mouseMove(list.viewport(), fits.center());
        QVERIFY(!list.isTipShown());
        QTest::mouseMove(list.viewport(), cut.center());
        QVERIFY(list.isTipShown());
        auto* tip = list.findChild<QLabel*>(QStringLiteral("ZGfxListTip"));
        QVERIFY(tip);
        QCOMPARE(tip->text(), QStringLiteral("Un nom vraiment beaucoup trop long pour sa colonne"));
        // The tip lies exactly over the cell, so its top left corner matches that of the cell on
        // the screen.
        QCOMPARE(tip->geometry().topLeft(), list.viewport()->mapToGlobal(cut.topLeft()));
        QTest::keyClick(&list, Qt::Key_Down);
        QVERIFY(!list.isTipShown());
    }

    void headerDragReordersColumns()
    {
        CGfxListControl list;
        declareContacts(list);
        list.resize(600, 200);
        list.show();
        // The positions used below need a header that has been laid out. The declared widths add
        // up to 362 pixels, so the last column is within the 600 of the list.
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QSignalSpy reordered(&list, &CGfxListControl::columnsReordered);
        CGfxListHeader* header = list.gfxHeader();
        const int from = list.displayPosOf(5); // "Ville", the last
        const QPoint start(header->sectionViewportPosition(from) + 10, header->height() / 2);
        const QPoint target(header->sectionViewportPosition(2) + 5, header->height() / 2); // before "Nom"
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, start);
        // Built by hand so that it carries the left button as held down, which makes it a drag and
        // not a plain hover.
        QMouseEvent move(QEvent::MouseMove, target, header->viewport()->mapToGlobal(target), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(header->viewport(), &move);
        QVERIFY(header->isDragging());
        // A point just inside the left edge of section 2 means dropping before it.
        QCOMPARE(header->dropIndexAt(target.x()), 2);
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, target);
        QCOMPARE(reordered.count(), 1);
        // Column 5 leaves the end and lands at position 2, pushing 2, 3 and 4 one place right.
        QCOMPARE(list.columnSet().visible(), (QList<int>{0, 1, 5, 2, 3, 4}));
    }
};

ZORVIK_TEST_MAIN(TestGfxListControl)
#include "tst_gfxlistcontrol.moc"
