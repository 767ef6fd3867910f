#pragma once

#include "controls/CGfxColumnSet.h"
#include "controls/GfxListModel.h"

#include <QIcon>
#include <QTreeView>
#include <functional>

class CGfxListHeader;
class GfxItemDelegate;
class QLabel;
class SettingsStore;

// The report list used for contacts, phones, addresses, dates and alarms: a declared column
// catalogue of which the user chooses the visible columns, their order and widths (kept per list
// in the settings), icon columns, sorting by a column, and a tip showing a truncated cell whole.
class CGfxListControl : public QTreeView
{
    Q_OBJECT
public:
    enum StyleBit { AllowSort = 0x1, ImageCells = 0x2, ShowTips = 0x4 };
    static constexpr int DefaultRowHeight = 18;

    explicit CGfxListControl(QWidget* parent = nullptr);

    // --- columns
    void declareColumn(int id, const QString& headerText, const QString& secondLabel, int alignment, int width,
                       int flags, int imageList, const QString& description = {});
    CGfxColumnSet& columnSet() { return m_columns; }
    const CGfxColumnSet& columnSet() const { return m_columns; }
    void setVisibleColumns(const QList<int>& ids);
    void load(const SettingsStore& store, const QString& listName);
    // Reads the current order and widths back from the header first.
    void save(SettingsStore& store, const QString& listName);
    void attachImageLists(const QList<QList<QIcon>>& lists, const QList<QIcon>& headerIcons = {});
    void setRowHeight(int pixels);
    void setStyleBits(int set, int clear = 0);
    int styleBits() const { return m_style; }
    void buildColumns();
    // Takes the header's widths into the catalogue.
    void readBackWidths();
    int columnIdAt(int displayPos) const;
    int displayPosOf(int columnId) const;

    // --- rows
    GfxListModel* gfxModel() const { return m_model; }
    void setRows(QList<GfxRow> rows);
    // Rows by item data alone, their texts asked of the source when first needed.
    void setPendingRows(const QList<qint64>& itemData, GfxListModel::CellSource source);
    void clearRows();
    int appendRow(const GfxRow& row);
    void setCellText(int row, int columnId, const QString& text);
    int rowCount() const;
    qint64 itemData(int row) const;
    int rowOfItemData(qint64 value) const;
    // Row and display column under a point of the viewport; -1 when none.
    QPair<int, int> hitTest(const QPoint& viewportPos) const;

    // --- selection
    int focusedRow() const;
    QList<int> selectedRows() const;
    void selectRow(int row);
    void selectAllRows();
    // Brings the row into view; with twoBelowTop, a row outside the visible ones ends two rows
    // below the top.
    void ensureRowVisible(int row, bool twoBelowTop = false);

    // --- sorting
    int sortColumnId() const { return m_sortColumnId; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    // Sorts by that column when sorting is allowed and the column is sortable.
    bool sortBy(int columnId, Qt::SortOrder order);
    void reapplySort();

    // Offered every key press first; returning true consumes it (type-ahead uses this).
    void setKeyHandler(std::function<bool(QKeyEvent*)> handler) { m_keyHandler = std::move(handler); }

    CGfxListHeader* gfxHeader() const { return m_header; }
    // For the header menu and tests: run the customise or format dialog.
    void customiseColumns();
    void formatColumns();
    void hideTip();
    bool isTipShown() const;

signals:
    void columnsReordered();
    void columnsChanged();
    void currentRowChanged(int row);
    void rowSelectionChanged();
    void rowDoubleClicked(int row, int columnId);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void showHeaderMenu(int section, const QPoint& globalPos);
    void onSectionDragged(int from, int to);
    void updateTip(const QPoint& viewportPos);
    QList<qint64> selectedItemData() const;
    void restoreSelection(const QList<qint64>& selected, qint64 current);

    CGfxColumnSet m_columns;
    GfxListModel* m_model;
    CGfxListHeader* m_header;
    GfxItemDelegate* m_delegate;
    QLabel* m_tip = nullptr;
    QModelIndex m_tipIndex;
    int m_style = 0;
    int m_sortColumnId = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    std::function<bool(QKeyEvent*)> m_keyHandler;
};
