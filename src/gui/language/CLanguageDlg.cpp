/*
 * Lists the languages the program can use and stores the file name of the chosen one in the
 * settings. choose() gathers the entries, built-in French first, and runs the dialog on them. Row
 * n of the list is entry n of m_entries, and this shared order is how a selection leads to its
 * texts and file name. Selection changes go through showTexts(), which rewrites the title, buttons
 * and notice in the language picked, and confirming goes through accept(), which does the storing.
 */
#include "language/CLanguageDlg.h"

#include "app/SettingsStore.h"
#include "app/StringTable.h"
#include "common/ModalGuard.h"
#include "language/LanguageModule.h"
#include "language/LanguagePicture.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

constexpr int kWidth = LanguageModule::PictureWidth;
constexpr int kHeight = LanguageModule::PictureHeight;

// Each entry is its picture; the selected one is inverted but for the flag, which keeps its
// colours so that the language stays recognisable.
class PictureDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Draws the stored pixmap on white, then inverts it by filling with white in Difference mode:
    // each channel becomes 255 minus its value, so white paper turns black and black letters turn
    // white. The clip and the mode are undone by restore(), otherwise they would affect the next
    // row painted.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect rect(option.rect.topLeft(), QSize(kWidth, kHeight));
        painter->save();
        painter->fillRect(rect, Qt::white);
        painter->drawPixmap(rect.topLeft(), index.data(Qt::DecorationRole).value<QPixmap>());
        if (option.state & QStyle::State_Selected) {
            // The same 18 x 12 area at (4, 3) where LanguagePicture::draw puts the flag, shifted
            // to this row; the two must stay equal.
            const QRegion kept(rect.x() + 4, rect.y() + 3, 18, 12);
            painter->setClipRegion(QRegion(rect).subtracted(kept));
            painter->setCompositionMode(QPainter::CompositionMode_Difference);
            painter->fillRect(rect, Qt::white);
        }
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return {kWidth, kHeight};
    }
};

// A picture that is missing, unreadable or of another size is replaced by a drawn one, since the
// delegate and the row height count on exactly kWidth x kHeight.
QPixmap pixmapOf(const QByteArray& png, const QString& name)
{
    QPixmap picture;
    if (png.isEmpty() || !picture.loadFromData(png) || picture.size() != QSize(kWidth, kHeight))
        return LanguagePicture::draw(name, LanguagePicture::Flag::None);
    return picture;
}

} // namespace

QList<CLanguageDlg::Entry> CLanguageDlg::findLanguages()
{
    QList<Entry> entries;
    Entry french;
    french.name = StringTable::builtInText(21174);
    french.fileName = QString::fromLatin1(LanguageModule::BuiltIn);
    french.picture = LanguagePicture::draw(french.name, LanguagePicture::Flag::France);
    // Index i stands for text 90 + i throughout this class: 0 is the title, 1 OK, 2 Cancel and 3
    // the notice.
    for (int i = 0; i < 4; ++i)
        french.texts[i] = StringTable::builtInText(90 + i);
    entries.append(french);

    const QStringList paths = LanguageModule::candidates();
    for (const QString& path : paths) {
        const std::optional<LanguageModule::Info> info = LanguageModule::read(path);
        if (!info || info->language.isEmpty())
            continue;
        Entry entry;
        entry.name = info->language;
        entry.fileName = info->fileName;
        entry.picture = pixmapOf(info->picture, info->language);
        // A text the module lacks falls back to the built-in French one, so no button ends up
        // blank for that reason.
        for (int i = 0; i < 4; ++i)
            entry.texts[i] = info->texts.value(90 + i, french.texts[i]);
        entries.append(entry);
    }
    return entries;
}

CLanguageDlg::CLanguageDlg(const QList<Entry>& entries, Mode mode, SettingsStore& settings, QWidget* parent)
    : QDialog(parent), m_entries(entries), m_settings(settings)
{
    setObjectName(QStringLiteral("CLanguageDlg"));
    m_list = new QListWidget(this);
    m_list->setItemDelegate(new PictureDelegate(m_list));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setUniformItemSizes(true);
    // Room for a whole picture, the frame on both sides and a vertical scroll bar, so that a long
    // list does not cut the pictures.
    m_list->setFixedWidth(kWidth + 2 * m_list->frameWidth() +
                          m_list->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    for (const Entry& entry : std::as_const(m_entries)) {
        auto* item = new QListWidgetItem(m_list);
        item->setData(Qt::DecorationRole, entry.picture);
        item->setData(Qt::AccessibleTextRole, entry.name);
        item->setToolTip(entry.name);
    }
    // Nothing is preselected: OK stays disabled until the user picks a language.
    m_list->setCurrentRow(-1);
    m_list->clearSelection();
    // The filter sees the keys before the list does, so letters reach selectByLetter() instead of
    // the list's own keyboard search.
    m_list->installEventFilter(this);

    m_notice = new QLabel(this);
    m_notice->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_cancel = buttons->button(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemSelectionChanged, this, &CLanguageDlg::showTexts);
    // accept() is virtual, so both this and the OK button end in the override below, which stores
    // the choice.
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(m_notice);
    layout->addWidget(buttons);
    if (mode == Mode::FirstStart) {
        m_notice->hide();
        m_cancel->hide();
    }
    showTexts();
}

// With no row selected the texts come from the language now in use, and OK is disabled.
void CLanguageDlg::showTexts()
{
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    const int row = selected.isEmpty() ? -1 : m_list->row(selected.first());
    QString texts[4];
    for (int i = 0; i < 4; ++i)
        texts[i] = row >= 0 ? m_entries.at(row).texts[i] : StringTable::text(90 + i);
    setWindowTitle(texts[0]);
    m_ok->setText(texts[1]);
    m_cancel->setText(texts[2]);
    m_notice->setText(texts[3]);
    m_ok->setEnabled(row >= 0);
}

void CLanguageDlg::selectByLetter(QChar letter)
{
    const QChar wanted = letter.toUpper();
    const int count = m_entries.size();
    const int start = m_list->currentRow();
    for (int step = 1; step <= count; ++step) {
        // Looks at the rows after the current one, wraps round, and ends on the current row
        // itself. With 4 entries and row 2 current the order is 3, 0, 1, 2. With no current row
        // (-1) the first step gives (-1 + 1 + 4) % 4 = 0, the top of the list.
        const int row = ((start < 0 ? -1 : start) + step + count) % count;
        if (m_entries.at(row).name.toUpper().startsWith(wanted)) {
            m_list->setCurrentRow(row);
            return;
        }
    }
}

bool CLanguageDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Shift is allowed because case does not matter here; with Ctrl, Alt or another modifier
        // the key goes on to the list as usual.
        if (key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z && !(key->modifiers() & ~Qt::ShiftModifier)) {
            selectByLetter(QChar(u'A' + (key->key() - Qt::Key_A)));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CLanguageDlg::accept()
{
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    // Without a selection the dialog stays open and the setting is left alone.
    if (selected.isEmpty())
        return;
    m_settings.setSetting(QStringLiteral("LanguageDLLName"),
                          m_entries.at(m_list->row(selected.first())).fileName);
    QDialog::accept();
}

// On a first start with French alone there is nothing to choose: it is stored at once and counts
// as confirmed. In Menu mode the dialog is shown even for a single entry.
bool CLanguageDlg::choose(SettingsStore& settings, Mode mode, QWidget* parent)
{
    const QList<Entry> entries = findLanguages();
    if (mode == Mode::FirstStart && entries.size() == 1) {
        settings.setSetting(QStringLiteral("LanguageDLLName"), entries.first().fileName);
        return true;
    }
    CLanguageDlg dialog(entries, mode, settings, parent);
    return ModalGuard::exec(dialog) == QDialog::Accepted;
}
