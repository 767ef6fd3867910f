/*
 * Holds the contact list, the contact's fields and the tab pages in one panel and treats them
 * together where the window needs it. The constructor creates the three parts, computes a layout
 * in dialog units and declares the columns. Saved column layouts are loaded later, through
 * loadColumnLayouts(), and widths can then be fitted to the contents. The panel also reports its
 * selections as contact indices in a CommandState, from which commands are enabled.
 */
#include "shell/MainPanel.h"

#include "common/CommandState.h"
#include "common/DialogUnits.h"
#include "common/ZorvikIcons.h"
#include "controls/CGfxListControl.h"
#include "document/DocumentSession.h"
#include "shell/ContactListView.h"
#include "shell/ContactPanel.h"
#include "shell/TabPages.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTextCursor>

MainPanel::MainPanel(DocumentSession& session, const Clock& clock, SettingsStore& settings,
                     std::function<int()> shown, QWidget* parent)
    : QWidget(parent)
{
    // The three parts must exist before layOut() and setUpLists(), which use all of them.
    m_list = new ContactListView(session, clock, this);
    m_contact = new ContactPanel(this);
    m_pages = new TabPages(session.document(), settings, std::move(shown), this);
    layOut();
    setUpLists();

    setTabOrder(m_list->filter(), m_list->list());
    setTabOrder(m_list->list(), m_contact->profession());
    setTabOrder(m_contact->profession(), m_contact->company());
    setTabOrder(m_contact->company(), m_contact->service());
    setTabOrder(m_contact->service(), m_contact->notes());
    setTabOrder(m_contact->notes(), m_pages->tabs());
}

const QStringList& MainPanel::listNames()
{
    // These names are the settings keys of the column layouts and are matched to columnLists() by
    // position: the four tab lists first, the contact list last. Changing the order of one without
    // the other would give a list another's layout.
    static const QStringList names{QStringLiteral("TelephoneList"), QStringLiteral("AdresseList"),
                                   QStringLiteral("DatesNaissancesList"), QStringLiteral("AlarmesList"),
                                   QStringLiteral("AbonneList")};
    return names;
}

void MainPanel::layOut()
{
    // The six tab titles must fit the tab control at the smallest size: with a font wider than
    // the one the window was designed for, the whole panel grows in proportion.
    DialogUnits du = DialogUnits::of(font());
    const int tabsNeeded = m_pages->tabs()->tabBar()->sizeHint().width() + 8;
    // The loop widens the horizontal unit until 301 units, the width of the tab control, hold the
    // titles. Every rectangle below is computed from the widened units, so this must come first.
    while (du.rect(0, 0, 301, 0).width() < tabsNeeded)
        ++du.baseX;
    // The tabs end at 128 + 301 = 429 and 120 + 110 = 230, which leaves one unit free on the right
    // and at the bottom.
    m_layout.setBaseSize(du.rect(0, 0, 430, 231).size());
    // One-line fields keep the height of the title line whatever the window's height.
    m_layout.setLineHeight(ContactPanel::titleRect(du).height());
    m_list->place(m_layout, du);
    m_contact->place(m_layout, du);
    m_layout.add(m_pages->tabs(), du.rect(128, 120, 301, 110));
    // The designed size is the smallest the panel may take.
    setMinimumSize(m_layout.baseSize());
}

void MainPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // No Qt layout manages the children; they move only because the proportions are applied here.
    m_layout.apply(size());
}

void MainPanel::setUpLists()
{
    // Columns have to be declared before the loop below makes them visible.
    m_list->declareColumns();
    m_pages->declareColumns();
    const QList<QList<QIcon>> images = ZorvikIcons::allImageLists();
    const QList<QIcon> headerIcons = ZorvikIcons::headerIcons();
    for (CGfxListControl* list : columnLists()) {
        list->columnSet().showAll();
        list->attachImageLists(images, headerIcons);
        list->setRowHeight(CGfxListControl::DefaultRowHeight);
        list->setStyleBits(CGfxListControl::ImageCells | CGfxListControl::ShowTips);
    }
    // The contact list alone is given sorting here.
    m_list->list()->setStyleBits(CGfxListControl::AllowSort);
}

// In the order of listNames().
QList<CGfxListControl*> MainPanel::columnLists() const
{
    QList<CGfxListControl*> lists = m_pages->subLists();
    lists.append(m_list->list());
    return lists;
}

static void fitColumns(CGfxListControl* list)
{
    QHeaderView* header = list->header();
    for (int c = 0; c < header->count(); ++c) {
        if (header->isSectionHidden(c))
            continue;
        // sizeHintForColumn() is public in QAbstractItemView but protected in the views derived
        // from it, hence the cast. Columns are only ever widened: with a header needing 60 and
        // cells needing 95, a width of 80 becomes 95, while 100 stays.
        const int wanted = qMax(header->sectionSizeHint(c), static_cast<const QAbstractItemView*>(list)->sizeHintForColumn(c));
        if (wanted > header->sectionSize(c))
            header->resizeSection(c, wanted);
    }
    // Kept in the column definitions, which a rebuilt header and the close take their widths from.
    list->readBackWidths();
}

void MainPanel::fitColumnsToContents()
{
    // Every list is fitted at least to its headers now. Those with rows are done after
    // fitFilledColumns(); the empty ones remain in m_unfitted until a later call finds rows in
    // them.
    m_unfitted = columnLists();
    for (CGfxListControl* list : m_unfitted)
        fitColumns(list);
    fitFilledColumns();
}

void MainPanel::fitFilledColumns()
{
    for (auto it = m_unfitted.begin(); it != m_unfitted.end();) {
        if ((*it)->rowCount() > 0) {
            fitColumns(*it);
            // A list is dropped once fitted with rows, so later calls leave its widths alone.
            // erase() returns the next element, so the iterator advances only in the other branch.
            it = m_unfitted.erase(it);
        } else {
            ++it;
        }
    }
}

void MainPanel::loadColumnLayouts(SettingsStore& settings)
{
    const QList<CGfxListControl*> lists = columnLists();
    for (int i = 0; i < lists.size(); ++i) {
        // The stored layout is read before the columns are built, so that they are built from it.
        lists[i]->load(settings, listNames()[i]);
        lists[i]->buildColumns();
    }
}

void MainPanel::saveColumnLayouts(SettingsStore& settings, bool languageChanged)
{
    // The old entries are removed first in either case. After a change of language nothing is
    // written back, so the next start finds no stored layout for these lists.
    CGfxColumnSet::removeAll(settings, listNames());
    if (languageChanged)
        return;
    const QList<CGfxListControl*> lists = columnLists();
    for (int i = 0; i < lists.size(); ++i)
        lists[i]->save(settings, listNames()[i]);
}

QList<QWidget*> MainPanel::editedFields() const
{
    QList<QWidget*> fields = m_contact->editableFields();
    fields.append(m_pages->keyText());
    return fields;
}

void MainPanel::describe(CommandState& s) const
{
    CGfxListControl* contacts = m_list->list();
    s.current = m_list->current();
    // The indices are appended, so the state passed in should be a fresh one.
    for (int row : contacts->selectedRows())
        s.selectedContacts.append(int(contacts->itemData(row)));
    const int rows = contacts->rowCount();
    s.listedContacts.reserve(rows);
    for (int row = 0; row < rows; ++row)
        s.listedContacts.append(int(contacts->itemData(row)));
    // Alarms take precedence over search, as in ContactListView::refill().
    s.view = m_list->isAlarmView() ? ContactView::Alarms : m_list->isSearchView() ? ContactView::Search : ContactView::Contacts;
    s.listFilter = std::max(0, m_list->filter()->currentIndex());
    s.listBit = m_list->listBit();
    s.tab = m_pages->tabs()->currentIndex();
    CGfxListControl* sub = m_pages->currentSubList();
    s.subList = m_pages->subListOf(sub);
    // A tab without a list of its own gives null here, and the sub-item fields keep their initial
    // values.
    if (sub) {
        s.subFocused = sub->focusedRow();
        s.subSelected = sub->selectedRows();
    }
    if (s.hasShown()) {
        s.keyIndex = m_pages->keyTitles()->currentIndex();
        // QTextCursor separates paragraphs in selected text with U+2029, which is turned into an
        // ordinary line feed.
        s.keySelectedText =
            m_pages->keyText()->textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    }
}

void MainPanel::selectAllIn(QWidget* focus)
{
    // The parts are tried in turn. A focus that belongs to none of them changes nothing, as the
    // last result is ignored.
    if (focus == m_list->list())
        m_list->list()->selectAllRows();
    else if (!m_pages->selectAllIn(focus))
        m_contact->selectAllIn(focus);
}
