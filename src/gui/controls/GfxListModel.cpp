/*
 * Feeds a Qt table view with rows of text cells that are looked up by column id, not by visible
 * position, so the visible columns can be swapped without touching the rows. Painting, sorting and
 * searching read cells through cellText, which fills a pending row from the cell source before
 * reading it. Loading, clearing and sorting end in replaceRows and reset the model, while
 * appendRow and setCellText announce just what they changed.
 */
#include "controls/GfxListModel.h"

#include <algorithm>
#include <numeric>

namespace {

// Header sorting folds ASCII letters only, whatever the locale: the list sorts as it always did.
int compareAsciiNoCase(const QString& a, const QString& b)
{
    // Works on UTF-16 units, so an accented letter is not folded and sorts after z. "B" against
    // "a" gives 98 against 97 after folding, hence 1. When one text is the start of the other, the
    // shorter comes first.
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t ca = a[i].unicode();
        char16_t cb = b[i].unicode();
        if (ca >= u'A' && ca <= u'Z')
            ca = char16_t(ca + 32);
        if (cb >= u'A' && cb <= u'Z')
            cb = char16_t(cb + 32);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The decimal integer at the start of the text, as a C library conversion reads it.
qint64 leadingNumber(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    qint64 value = 0;
    for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i) {
        // Once the value reaches 2^52 the remaining digits are skipped, so neither the
        // multiplication nor the final negation can overflow. "12 km" gives 12, "-7" gives -7, and
        // a text with no leading digits gives 0.
        if (value < (qint64(1) << 52))
            value = value * 10 + (text[i].unicode() - u'0');
    }
    return negative ? -value : value;
}

} // namespace

GfxListModel::GfxListModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void GfxListModel::setColumns(const QList<GfxColumnDef>& visibleDefs)
{
    beginResetModel();
    m_columns = visibleDefs;
    endResetModel();
}

void GfxListModel::setRows(QList<GfxRow> rows)
{
    // The old source goes with the old rows: a row that arrives here still marked pending will
    // read as empty.
    m_source = {};
    replaceRows(std::move(rows));
}

void GfxListModel::setPendingRows(const QList<qint64>& itemData, CellSource source)
{
    QList<GfxRow> rows(itemData.size());
    for (qsizetype r = 0; r < itemData.size(); ++r) {
        rows[r].itemData = itemData[r];
        rows[r].pending = true;
    }
    // The source must be in place before the reset, because views may ask for cells as soon as it
    // ends.
    m_source = std::move(source);
    replaceRows(std::move(rows));
}

void GfxListModel::replaceRows(QList<GfxRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

const QStringList& GfxListModel::cellsOf(int r) const
{
    GfxRow& row = m_rows[r];
    // The flag is cleared even when the source returns an empty list, so a row is asked for once.
    // The source must not change this model's rows while it answers, since row refers into them.
    if (row.pending) {
        row.cells = m_source ? m_source(row.itemData) : QStringList();
        row.pending = false;
    }
    return row.cells;
}

void GfxListModel::clearRows()
{
    setRows({});
}

int GfxListModel::appendRow(const GfxRow& row)
{
    const int r = int(m_rows.size());
    beginInsertRows({}, r, r);
    m_rows.append(row);
    endInsertRows();
    return r;
}

void GfxListModel::setCellText(int r, int columnId, const QString& text)
{
    if (r < 0 || r >= m_rows.size() || columnId < 0)
        return;
    // A pending row is filled first; otherwise a later fetch would overwrite the text set here.
    // Setting column id 3 on a row with one cell pads it to four cells.
    cellsOf(r);
    auto& cells = m_rows[r].cells;
    while (cells.size() <= columnId)
        cells.append(QString());
    cells[columnId] = text;
    // An id that is not among the visible columns is stored without a signal, as there is no index
    // to report.
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columns[c].id == columnId)
            emit dataChanged(index(r, c), index(r, c));
}

QString GfxListModel::cellText(int r, int columnId) const
{
    if (r < 0 || r >= m_rows.size() || columnId < 0)
        return {};
    const QStringList& cells = cellsOf(r);
    return columnId < cells.size() ? cells[columnId] : QString();
}

void GfxListModel::sortRows(int columnId, int sortKind, Qt::SortOrder order)
{
    const bool numeric = (sortKind & (GfxColumnDef::SortNumeric | GfxColumnDef::SortValue)) != 0;
    const bool descending = order == Qt::DescendingOrder;
    // A permutation is sorted against keys read once per row, so comparisons stay cheap. Reading
    // the keys also fetches the texts of the rows still pending.
    QList<int> perm(m_rows.size());
    std::iota(perm.begin(), perm.end(), 0);
    if (numeric) {
        QList<qint64> keys(m_rows.size());
        for (int r = 0; r < m_rows.size(); ++r) {
            QString text = cellText(r, columnId);
            // Dots are dropped as digit grouping: "1.250" sorts as 1250, where leadingNumber alone
            // would stop at 1.
            if (sortKind & GfxColumnDef::SortValue)
                text.remove(QLatin1Char('.'));
            keys[r] = leadingNumber(text);
        }
        // Descending swaps the comparison instead of reversing the result, so rows with equal keys
        // keep their present order in both directions.
        std::stable_sort(perm.begin(), perm.end(), [&](int a, int b) {
            return descending ? keys[a] > keys[b] : keys[a] < keys[b];
        });
    } else {
        QStringList keys(m_rows.size());
        for (int r = 0; r < m_rows.size(); ++r)
            keys[r] = cellText(r, columnId);
        std::stable_sort(perm.begin(), perm.end(), [&](int a, int b) {
            const int c = compareAsciiNoCase(keys[a], keys[b]);
            return descending ? c > 0 : c < 0;
        });
    }
    QList<GfxRow> sorted;
    sorted.reserve(m_rows.size());
    for (int r : perm)
        sorted.append(std::move(m_rows[r]));
    // Not setRows, which would drop the source: a negative column id fetches nothing, and rows
    // still pending after such a sort need it.
    replaceRows(std::move(sorted));
}

int GfxListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int GfxListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QIcon GfxListModel::picture(int imageList, int index) const
{
    if (imageList < 0 || imageList >= m_imageLists.size())
        return {};
    const auto& list = m_imageLists[imageList];
    if (index < 0 || index >= list.size())
        return {};
    return list[index];
}

QIcon GfxListModel::picture(int imageList, const QString& cellText) const
{
    bool ok = false;
    // An empty or non-numeric text must give a null icon, not picture 0, which is why the
    // conversion result is checked.
    const int index = cellText.toInt(&ok);
    return ok ? picture(imageList, index) : QIcon();
}

QVariant GfxListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= m_columns.size())
        return {};
    const auto& def = m_columns[index.column()];
    const QString text = cellText(index.row(), def.id);
    switch (role) {
    case Qt::DisplayRole:
        // The text of an image cell is a picture number, so it is withheld here and the picture is
        // handed out under ImageRole.
        return def.isImage() ? QVariant() : QVariant(text);
    case Qt::ToolTipRole:
        return {};
    case ImageRole:
        return def.isImage() ? QVariant(picture(def.imageList, text)) : QVariant();
    case ItemDataRole:
        return m_rows[index.row()].itemData;
    case Qt::TextAlignmentRole:
        if (def.isImage() || def.alignment == GfxColumnDef::Centre)
            return int(Qt::AlignCenter);
        return int((def.alignment == GfxColumnDef::Right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant GfxListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return {};
    const auto& def = m_columns[section];
    switch (role) {
    case Qt::DisplayRole:
        return (def.flags & GfxColumnDef::HeaderImage) ? QVariant() : QVariant(def.headerText);
    case Qt::DecorationRole:
        // Header icons are indexed by image list number, one per list, unlike cell pictures, which
        // also need an index within the list.
        if ((def.flags & GfxColumnDef::HeaderImage) && def.imageList >= 0 && def.imageList < m_headerIcons.size())
            return m_headerIcons[def.imageList];
        return {};
    case Qt::ToolTipRole:
        return def.label().isEmpty() ? QVariant() : QVariant(def.label());
    case Qt::TextAlignmentRole:
        if (def.isImage() || def.alignment == GfxColumnDef::Centre)
            return int(Qt::AlignCenter);
        return int((def.alignment == GfxColumnDef::Right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    default:
        return {};
    }
}

Qt::ItemFlags GfxListModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
