#pragma once

#include "controls/GfxColumnDef.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QList>
#include <QStringList>
#include <functional>

// One row of a column list: the record's index as item data and one text per column id. An
// image cell's text is the decimal index of its picture.
struct GfxRow
{
    qint64 itemData = 0;
    QStringList cells; // indexed by column id
    bool pending = false; // the cells are still to be asked of the model's cell source
};

// The rows of a column list, shown through the visible columns. Holds the rows in display
// order, so a sort reorders them in place.
class GfxListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int ItemDataRole = Qt::UserRole + 1;
    static constexpr int ImageRole = Qt::UserRole + 2;

    explicit GfxListModel(QObject* parent = nullptr);

    void setColumns(const QList<GfxColumnDef>& visibleDefs);
    const QList<GfxColumnDef>& columns() const { return m_columns; }
    void setImageLists(const QList<QList<QIcon>>& lists) { m_imageLists = lists; }
    // The picture a header item of an image column draws, per image list.
    void setHeaderIcons(const QList<QIcon>& icons) { m_headerIcons = icons; }

    // The texts of a row given by its item data alone.
    using CellSource = std::function<QStringList(qint64 itemData)>;

    void setRows(QList<GfxRow> rows);
    // Rows known by their item data, whose texts are asked of the source when a row is first
    // shown, sorted or searched: a list of thousands of records fills at once, and only the
    // rows a person looks at cost their texts. The source must answer for as long as the rows
    // stay, whatever became of the record (an empty list for one that is gone).
    void setPendingRows(const QList<qint64>& itemData, CellSource source);
    void clearRows();
    int appendRow(const GfxRow& row);
    const GfxRow& row(int r) const { return m_rows[r]; }
    const QList<GfxRow>& rows() const { return m_rows; }
    void setCellText(int r, int columnId, const QString& text);
    QString cellText(int r, int columnId) const;

    // Sorts the rows by the cell texts of that column, as the column's flags say.
    void sortRows(int columnId, int sortKind, Qt::SortOrder order);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The picture of an image cell, or a null icon.
    QIcon picture(int imageList, const QString& cellText) const;
    QIcon picture(int imageList, int index) const;

private:
    const QStringList& cellsOf(int r) const;
    void replaceRows(QList<GfxRow> rows);

    QList<GfxColumnDef> m_columns;
    // Filled on demand from a const accessor: the texts of a pending row are what the source
    // says, whenever they are first asked.
    mutable QList<GfxRow> m_rows;
    CellSource m_source;
    QList<QList<QIcon>> m_imageLists;
    QList<QIcon> m_headerIcons;
};
