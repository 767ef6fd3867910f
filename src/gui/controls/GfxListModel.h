#pragma once

#include "controls/GfxColumnDef.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QList>
#include <QStringList>

// One row of a column list: the record's index as item data and one text per column id. An
// image cell's text is the decimal index of its picture.
struct GfxRow
{
    qint64 itemData = 0;
    QStringList cells; // indexed by column id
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

    void setRows(QList<GfxRow> rows);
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
    QList<GfxColumnDef> m_columns;
    QList<GfxRow> m_rows;
    QList<QList<QIcon>> m_imageLists;
    QList<QIcon> m_headerIcons;
};
