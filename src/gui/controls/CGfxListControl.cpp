/*
 * Shows rows in a QTreeView whose columns the user can choose, reorder, resize and format.
 * m_columns is the full catalogue, while the model holds copies of the visible definitions in
 * display order; buildColumns carries the first over to the second, so declaring, loading or
 * choosing columns shows only after that call. Widths dragged in the header come back through
 * readBackWidths before the catalogue is edited or saved. Rows are known by their itemData, which
 * carries the selection and the current row across sorts and rebuilds.
 */
#include "controls/CGfxListControl.h"

#include "app/SettingsStore.h"
#include "app/StringTable.h"
#include "controls/CFormatColonnesDlg.h"
#include "controls/CGfxListHeader.h"
#include "controls/CPersonnaliserColonnesDlg.h"
#include "controls/GfxItemDelegate.h"
#include "common/ModalGuard.h"
#include "common/ZorvikIcons.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>

namespace {
enum HeaderCommand { SortAscending = 32803, SortDescending = 32804, Customise = 32802, Format = 32801 };
}

CGfxListControl::CGfxListControl(QWidget* parent)
    : QTreeView(parent)
    , m_model(new GfxListModel(this))
    , m_header(new CGfxListHeader(this))
    , m_delegate(new GfxItemDelegate(DefaultRowHeight, this))
{
    setWindowTitle(QStringLiteral("Gfx list Control"));
    setHeader(m_header);
    setModel(m_model);
    setItemDelegate(m_delegate);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTextElideMode(Qt::ElideRight);
    // Without tracking, move events come only while a button is held, and the tips depend on them.
    setMouseTracking(true);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setIconSize(QSize(16, 16));

    connect(m_header, &CGfxListHeader::menuRequested, this, &CGfxListControl::showHeaderMenu);
    connect(m_header, &CGfxListHeader::sectionDragged, this, &CGfxListControl::onSectionDragged);
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        // The selection model survives a reset; its signals must be connected once only.
        hideTip();
    });
    // These connections must follow setModel, which gives the view a new selection model.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { emit currentRowChanged(current.isValid() ? current.row() : -1); });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { emit rowSelectionChanged(); });
}

void CGfxListControl::declareColumn(int id, const QString& headerText, const QString& secondLabel, int alignment,
                                    int width, int flags, int imageList, const QString& description)
{
    GfxColumnDef def;
    def.id = id;
    def.headerText = headerText;
    def.secondLabel = secondLabel;
    // An image column is centred whatever alignment the caller passes.
    def.alignment = (flags & GfxColumnDef::ImageColumn) ? GfxColumnDef::Centre : alignment;
    def.width = width;
    def.flags = flags;
    def.imageList = imageList;
    def.description = description;
    m_columns.declare(def);
}

void CGfxListControl::setVisibleColumns(const QList<int>& ids)
{
    m_columns.setVisible(ids);
}

void CGfxListControl::load(const SettingsStore& store, const QString& listName)
{
    m_columns.load(store, listName);
}

void CGfxListControl::save(SettingsStore& store, const QString& listName)
{
    readBackWidths();
    m_columns.save(store, listName);
}

void CGfxListControl::attachImageLists(const QList<QList<QIcon>>& lists, const QList<QIcon>& headerIcons)
{
    m_model->setImageLists(lists);
    m_model->setHeaderIcons(headerIcons);
}

void CGfxListControl::setRowHeight(int pixels)
{
    m_delegate->setRowHeight(pixels);
    // The rows were laid out with the former height, so the view must place them again.
    doItemsLayout();
}

void CGfxListControl::setStyleBits(int set, int clear)
{
    // Clearing comes first, so a bit given in both arguments ends up set.
    m_style = (m_style & ~clear) | set;
    if (!(m_style & ShowTips))
        hideTip();
}

// Brings the header's present widths into the catalogue. Without this step, the next buildColumns
// would set the sections back to their former widths. Model columns and header sections are paired
// by index, and the loop stops at the shorter of the two.
void CGfxListControl::readBackWidths()
{
    const auto& cols = m_model->columns();
    for (int c = 0; c < cols.size() && c < m_header->count(); ++c)
        if (GfxColumnDef* def = m_columns.find(cols[c].id))
            def->width = m_header->sectionSize(c);
}

void CGfxListControl::buildColumns()
{
    // Selection and current row are noted as itemData before setColumns changes the model, and put
    // back at the end.
    const QList<qint64> selected = selectedItemData();
    const int focus = focusedRow();
    const qint64 current = focus >= 0 ? itemData(focus) : -1;

    QList<GfxColumnDef> visible;
    for (int id : m_columns.visible())
        if (const GfxColumnDef* def = m_columns.find(id))
            visible.append(*def);
    m_model->setColumns(visible);
    for (int c = 0; c < visible.size(); ++c) {
        const auto& def = visible[c];
        m_header->setSectionResizeMode(c, (def.flags & GfxColumnDef::FixedWidth) ? QHeaderView::Fixed
                                                                                 : QHeaderView::Interactive);
        m_header->resizeSection(c, def.width);
    }
    // A sort on a column that is no longer shown no longer applies.
    if (displayPosOf(m_sortColumnId) < 0)
        m_sortColumnId = -1;
    // Only the indicator follows the column to its new position; the rows are not sorted again
    // here.
    m_header->setSortIndicatorShown(m_sortColumnId >= 0);
    if (m_sortColumnId >= 0)
        m_header->setSortIndicator(displayPosOf(m_sortColumnId), m_sortOrder);
    restoreSelection(selected, current);
    viewport()->update();
}

int CGfxListControl::columnIdAt(int displayPos) const
{
    const auto& cols = m_model->columns();
    return displayPos >= 0 && displayPos < cols.size() ? cols[displayPos].id : -1;
}

int CGfxListControl::displayPosOf(int columnId) const
{
    const auto& cols = m_model->columns();
    for (int c = 0; c < cols.size(); ++c)
        if (cols[c].id == columnId)
            return c;
    return -1;
}

void CGfxListControl::setRows(QList<GfxRow> rows)
{
    m_model->setRows(std::move(rows));
}

void CGfxListControl::setPendingRows(const QList<qint64>& itemData, GfxListModel::CellSource source)
{
    m_model->setPendingRows(itemData, std::move(source));
}

void CGfxListControl::clearRows()
{
    m_model->clearRows();
}

int CGfxListControl::appendRow(const GfxRow& row)
{
    return m_model->appendRow(row);
}

void CGfxListControl::setCellText(int row, int columnId, const QString& text)
{
    m_model->setCellText(row, columnId, text);
}

int CGfxListControl::rowCount() const
{
    return m_model->rowCount();
}

qint64 CGfxListControl::itemData(int row) const
{
    // -1 stands for no such row, so callers cannot tell it from a row whose itemData is -1.
    return row >= 0 && row < m_model->rowCount() ? m_model->row(row).itemData : -1;
}

// Searches from the top and gives the first row with that value, or -1.
int CGfxListControl::rowOfItemData(qint64 value) const
{
    const auto& rows = m_model->rows();
    for (int r = 0; r < rows.size(); ++r)
        if (rows[r].itemData == value)
            return r;
    return -1;
}

QPair<int, int> CGfxListControl::hitTest(const QPoint& viewportPos) const
{
    const QModelIndex index = indexAt(viewportPos);
    // Below the last row there is no index, but the header still tells which column lies under the
    // point.
    if (!index.isValid())
        return {-1, m_header->logicalIndexAt(viewportPos.x())};
    return {index.row(), index.column()};
}

int CGfxListControl::focusedRow() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

QList<int> CGfxListControl::selectedRows() const
{
    QList<int> rows;
    // Qt gives no set order for the selected rows. Sorting them makes the first entry the topmost
    // row, on which sortBy relies.
    for (const auto& index : selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void CGfxListControl::selectRow(int row)
{
    if (row < 0 || row >= rowCount()) {
        // A row out of range, such as -1, clears the current row as well as the selection.
        selectionModel()->clear();
        return;
    }
    const QModelIndex index = m_model->index(row, 0);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void CGfxListControl::selectAllRows()
{
    selectAll();
}

void CGfxListControl::ensureRowVisible(int row, bool twoBelowTop)
{
    if (row < 0 || row >= rowCount())
        return;
    const QModelIndex index = m_model->index(row, 0);
    const QRect rect = visualRect(index);
    // The rectangle is in viewport coordinates, so a negative top means that the row begins above
    // the visible part. A row already in view causes no scrolling.
    const bool outside = !rect.isValid() || rect.top() < 0 || rect.bottom() > viewport()->height();
    if (!outside)
        return;
    // Row 10 sets the scroll bar to 8, which leaves two rows above it; rows 0 to 2 set it to 0.
    if (twoBelowTop) {
        // The vertical scroll bar counts rows.
        verticalScrollBar()->setValue(std::max(0, row - 2));
    } else {
        scrollTo(index, QAbstractItemView::EnsureVisible);
    }
}

QList<qint64> CGfxListControl::selectedItemData() const
{
    QList<qint64> result;
    for (int row : selectedRows())
        result.append(itemData(row));
    return result;
}

void CGfxListControl::restoreSelection(const QList<qint64>& selected, qint64 current)
{
    // With nothing to restore, the selection is left as it is.
    if (selected.isEmpty() && current < 0)
        return;
    QItemSelection selection;
    // The map is built in one pass, so that a large selection does not search all the rows for
    // each entry. If two rows share an itemData, the lower one is found.
    QHash<qint64, int> rowOf;
    const auto& rows = m_model->rows();
    for (int r = 0; r < rows.size(); ++r)
        rowOf.insert(rows[r].itemData, r);
    for (qint64 d : selected) {
        const int r = rowOf.value(d, -1);
        // A remembered row that no longer exists is dropped; one that does is selected across its
        // whole width.
        if (r >= 0)
            selection.select(m_model->index(r, 0), m_model->index(r, std::max(0, m_model->columnCount() - 1)));
    }
    const int currentRow = rowOf.value(current, -1);
    // NoUpdate moves the current row without touching the selection, which the next call then
    // replaces as a whole. An empty selection clears it.
    if (currentRow >= 0)
        selectionModel()->setCurrentIndex(m_model->index(currentRow, 0), QItemSelectionModel::NoUpdate);
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Returns false and changes nothing when the style forbids sorting or the column is undeclared,
// not sortable or not on show.
bool CGfxListControl::sortBy(int columnId, Qt::SortOrder order)
{
    const GfxColumnDef* def = m_columns.find(columnId);
    if (!(m_style & AllowSort) || !def || !(def->flags & GfxColumnDef::Sortable) || displayPosOf(columnId) < 0)
        return false;
    // Column and order are stored first, because reapplySort reads them from the members.
    m_sortColumnId = columnId;
    m_sortOrder = order;
    m_header->setSortIndicatorShown(true);
    m_header->setSortIndicator(displayPosOf(columnId), order);
    reapplySort();
    // Sorting may have moved the selected rows out of view, so the topmost one is brought back.
    const QList<int> selected = selectedRows();
    if (!selected.isEmpty())
        scrollTo(m_model->index(selected.first(), 0));
    return true;
}

// Repeats the last chosen sort and does nothing if there is none. The methods here that set or
// append rows do not call it, so new rows are sorted only when the caller asks.
void CGfxListControl::reapplySort()
{
    const GfxColumnDef* def = m_columns.find(m_sortColumnId);
    if (m_sortColumnId < 0 || !def)
        return;
    // Override cursors are stacked, so this must be matched by the restore at the end.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    const QList<qint64> selected = selectedItemData();
    const int focus = focusedRow();
    const qint64 current = focus >= 0 ? itemData(focus) : -1;
    // The column's flags go along because they hold its sort format, as set in the format dialog.
    m_model->sortRows(m_sortColumnId, def->flags, m_sortOrder);
    restoreSelection(selected, current);
    QApplication::restoreOverrideCursor();
}

void CGfxListControl::showHeaderMenu(int section, const QPoint& globalPos)
{
    QMenu menu(this);
    QAction* ascending = menu.addAction(ZorvikIcons::icon(QStringLiteral("sort-ascending")), StringTable::text(20050));
    QAction* descending = menu.addAction(ZorvikIcons::icon(QStringLiteral("sort-descending")), StringTable::text(20051));
    menu.addSeparator();
    QAction* customise = menu.addAction(ZorvikIcons::icon(QStringLiteral("columns")), StringTable::text(20052));
    QAction* format = menu.addAction(StringTable::text(20053));
    const bool sortAllowed = (m_style & AllowSort) != 0;
    ascending->setEnabled(sortAllowed);
    descending->setEnabled(sortAllowed);
    customise->setEnabled(!m_columns.isEmpty());
    format->setEnabled(!m_columns.isEmpty());
    // Null when the menu is closed without a choice.
    QAction* chosen = menu.exec(globalPos);
    if (!chosen)
        return;
    if (chosen == ascending || chosen == descending) {
        // Only a column under the mouse that may be sorted is sorted.
        if (section >= 0)
            sortBy(columnIdAt(section), chosen == ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    } else if (chosen == customise) {
        customiseColumns();
    } else if (chosen == format) {
        formatColumns();
    }
}

void CGfxListControl::customiseColumns()
{
    readBackWidths();
    CPersonnaliserColonnesDlg dialog(m_columns, this);
    if (ModalGuard::exec(dialog) != QDialog::Accepted)
        return;
    // The dialog's result is taken over only after acceptance; a cancel leaves the columns as they
    // were, apart from the widths read back above.
    m_columns.setVisible(dialog.visibleIds());
    buildColumns();
    emit columnsChanged();
}

void CGfxListControl::formatColumns()
{
    readBackWidths();
    CFormatColonnesDlg dialog(m_columns, this);
    if (ModalGuard::exec(dialog) != QDialog::Accepted)
        return;
    // Replaces definitions and visible ids together, as the dialog worked on a copy of the whole
    // set.
    m_columns = dialog.columns();
    buildColumns();
    emit columnsChanged();
}

void CGfxListControl::onSectionDragged(int from, int to)
{
    readBackWidths();
    QList<int> ids = m_columns.visible();
    // Position 0 belongs to the empty column, which neither moves nor gives up its place.
    if (from <= 0 || from >= ids.size() || to <= 0 || to >= ids.size())
        return;
    // With ids 0, 4, 7, 9, dragging from 1 to 3 gives 0, 7, 9, 4.
    ids.move(from, to);
    m_columns.setVisible(ids);
    buildColumns();
    emit columnsReordered();
}

void CGfxListControl::keyPressEvent(QKeyEvent* event)
{
    hideTip();
    // The handler sees each key before the view; when it returns true, the view's own handling,
    // such as moving the current row, is skipped.
    if (m_keyHandler && m_keyHandler(event)) {
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void CGfxListControl::mouseMoveEvent(QMouseEvent* event)
{
    QTreeView::mouseMoveEvent(event);
    updateTip(event->position().toPoint());
}

void CGfxListControl::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTreeView::mouseDoubleClickEvent(event);
    const auto [row, column] = hitTest(event->position().toPoint());
    // A double click below the last row gives row -1 and sends no signal.
    if (row >= 0)
        emit rowDoubleClicked(row, columnIdAt(column));
}

void CGfxListControl::focusOutEvent(QFocusEvent* event)
{
    hideTip();
    QTreeView::focusOutEvent(event);
}

void CGfxListControl::leaveEvent(QEvent* event)
{
    hideTip();
    QTreeView::leaveEvent(event);
}

bool CGfxListControl::isTipShown() const
{
    return m_tip && m_tip->isVisible();
}

void CGfxListControl::hideTip()
{
    if (m_tip)
        m_tip->hide();
    // Reset even when no tip exists, so that updateTip does not take an old cell for the one under
    // the mouse.
    m_tipIndex = QModelIndex();
}

void CGfxListControl::updateTip(const QPoint& viewportPos)
{
    // Tips appear only while the list has the focus, which is why focusOutEvent hides them.
    if (!(m_style & ShowTips) || !hasFocus()) {
        hideTip();
        return;
    }
    const QModelIndex index = indexAt(viewportPos);
    // Still over the same cell: returning here keeps the tip from flickering at every mouse move.
    if (index == m_tipIndex && isTipShown())
        return;
    hideTip();
    if (!index.isValid() || m_model->columns()[index.column()].isImage())
        return;
    const QString text = index.data(Qt::DisplayRole).toString();
    const QRect cell = visualRect(index);
    // A text that fits needs no tip. One of 100 pixels fits when the cell is at least 103 pixels
    // wide plus the two margins.
    if (text.isEmpty() || fontMetrics().horizontalAdvance(text) + 2 * GfxItemDelegate::TextMargin + 3 <= cell.width())
        return;
    if (!m_tip) {
        // Mouse events pass through the tip to the list below, so that it goes as soon as the
        // mouse leaves the cell.
        m_tip = new QLabel(this, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput);
        m_tip->setObjectName(QStringLiteral("ZGfxListTip"));
        m_tip->setAutoFillBackground(true);
        // The label paints itself with the Window colours, so these are given the tooltip colours
        // of the palette.
        QPalette pal = m_tip->palette();
        pal.setColor(QPalette::Window, pal.color(QPalette::ToolTipBase));
        pal.setColor(QPalette::WindowText, pal.color(QPalette::ToolTipText));
        m_tip->setPalette(pal);
        // Cell texts are shown as they stand; QLabel would otherwise render what looks like
        // markup.
        m_tip->setTextFormat(Qt::PlainText);
        m_tip->setContentsMargins(GfxItemDelegate::TextMargin, 0, GfxItemDelegate::TextMargin, 0);
    }
    // Set at every showing, so that the tip is drawn in the font its width is measured with, even
    // after the list's font changes.
    m_tip->setFont(font());
    m_tip->setText(text);
    const int width = fontMetrics().horizontalAdvance(text) + 2 * GfxItemDelegate::TextMargin + 2;
    // The tip is a window of its own and needs screen coordinates. It starts at the cell's corner
    // with the cell's height, so the full text covers the cut one.
    const QPoint topLeft = viewport()->mapToGlobal(cell.topLeft());
    m_tip->setGeometry(topLeft.x(), topLeft.y(), width, cell.height());
    m_tip->show();
    // Recorded last, because the hideTip call above clears it.
    m_tipIndex = index;
}
