/*
 * A modeless search window that turns its controls into a SearchCriterion and has ContactSearch
 * apply it to the document. One radio group spans the text, date and list boxes, so a single kind
 * of criterion is active, and editing a box's field moves the choice into that box. search() and
 * resetMarks() each emit a signal when done, and both are blocked while ModalGuard is active.
 */
#include "search/CChercherDlg.h"

#include "app/StringTable.h"
#include "data/ContactDocument.h"
#include "common/DateLineEdit.h"
#include "editing/ListEditing.h"
#include "common/ModalGuard.h"
#include "help/HelpTopics.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Entry i belongs to check box m_groups[i] and to text 10340 + i, so the three must keep the same
// order.
constexpr SearchCriterion::Group kGroups[4] = {SearchCriterion::ContactGroup, SearchCriterion::AddressGroup,
                                               SearchCriterion::PhoneGroup, SearchCriterion::KeyGroup};

} // namespace

CChercherDlg::CChercherDlg(ContactDocument& document, const ContactSearch::Context& context, QWidget* parent)
    : QDialog(parent)
    , m_document(document)
    , m_context(context)
    , m_text(new QLineEdit(this))
    , m_date(new DateLineEdit(true, this))
    , m_lists(new QListWidget(this))
    , m_search(new QPushButton(StringTable::text(10251), this))
    , m_reset(new QPushButton(StringTable::text(10252), this))
    , m_close(new QPushButton(StringTable::text(10246), this))
{
    setObjectName(QStringLiteral("CChercherDlg"));
    HelpTopics::attach(this, [] { return QStringLiteral("MenuEditFind"); });
    setWindowTitle(StringTable::text(10253));
    setModal(false);

    // The criteria's texts, in the order of SearchCriterion's kinds.
    auto* group = new QButtonGroup(this);
    // Without the shared group, the radio buttons would exclude each other only within their own
    // group box. The kind is the array index, the button's id and the offset of its text: kind 2
    // takes text 10332.
    for (int kind = 0; kind <= SearchCriterion::NotIn; ++kind) {
        m_radios[kind] = new QRadioButton(StringTable::text(10330 + kind), this);
        group->addButton(m_radios[kind], kind);
    }
    for (int i = 0; i < 4; ++i) {
        m_groups[i] = new QCheckBox(StringTable::text(10340 + i), this);
        m_groups[i]->setChecked(true);
    }
    m_radios[SearchCriterion::Contains]->setChecked(true);

    // Row i stands for document list i; criterion() relies on this when it builds the list mask.
    for (const CListe& list : std::as_const(document.lists)) {
        auto* item = new QListWidgetItem(list.name, m_lists);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }

    auto* textBox = new QGroupBox(StringTable::text(10254), this);
    auto* textLayout = new QGridLayout(textBox);
    textLayout->addWidget(m_radios[SearchCriterion::Contains], 0, 0);
    textLayout->addWidget(m_radios[SearchCriterion::DoesNotContain], 0, 1);
    textLayout->addWidget(m_text, 1, 0, 1, 2);
    auto* dataBox = new QGroupBox(StringTable::text(10255), this);
    auto* dataLayout = new QGridLayout(dataBox);
    for (int i = 0; i < 4; ++i)
        dataLayout->addWidget(m_groups[i], i / 2, i % 2);
    textLayout->addWidget(dataBox, 2, 0, 1, 2);

    auto* dateBox = new QGroupBox(StringTable::text(10256), this);
    auto* dateLayout = new QGridLayout(dateBox);
    // Two buttons to a row, counted from the first date kind: an offset of 3 gives row 1, column
    // 1. Row 2 belongs to the date field, so a fifth date kind would land on it.
    for (int kind = SearchCriterion::DateBefore; kind <= SearchCriterion::SameDayAndMonth; ++kind)
        dateLayout->addWidget(m_radios[kind], (kind - SearchCriterion::DateBefore) / 2,
                              (kind - SearchCriterion::DateBefore) % 2);
    dateLayout->addWidget(m_date, 2, 0, 1, 2);

    auto* listBox = new QGroupBox(StringTable::text(10257), this);
    auto* listLayout = new QVBoxLayout(listBox);
    auto* listRadios = new QHBoxLayout;
    for (int kind = SearchCriterion::InAll; kind <= SearchCriterion::NotIn; ++kind)
        listRadios->addWidget(m_radios[kind]);
    listLayout->addLayout(listRadios);
    listLayout->addWidget(m_lists);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_search);
    buttons->addWidget(m_reset);
    buttons->addStretch(1);
    buttons->addWidget(m_close);
    m_search->setDefault(true);
    m_reset->setAutoDefault(false);
    m_close->setAutoDefault(false);

    auto* criteria = new QVBoxLayout;
    criteria->addWidget(textBox);
    criteria->addWidget(dateBox);
    criteria->addWidget(listBox);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(criteria, 1);
    layout->addLayout(buttons);

    // textEdited comes from the user's typing only, so text set by the program leaves the chosen
    // kind alone.
    connect(m_text, &QLineEdit::textEdited, this, [this] {
        chooseIfNone(SearchCriterion::DoesNotContain, SearchCriterion::DoesNotContain, SearchCriterion::Contains);
    });
    connect(m_date, &QLineEdit::textEdited, this, [this] {
        chooseIfNone(SearchCriterion::DateBefore, SearchCriterion::SameDayAndMonth, SearchCriterion::DateEqual);
    });
    const auto listTouched = [this] {
        chooseIfNone(SearchCriterion::InAll, SearchCriterion::NotIn, SearchCriterion::InAll);
    };
    // Connected after the rows are filled, because setting their check states emits itemChanged
    // and would move the starting choice from Contains to InAll.
    connect(m_lists, &QListWidget::itemChanged, this, listTouched);
    connect(m_lists, &QListWidget::currentRowChanged, this, listTouched);
    connect(m_search, &QPushButton::clicked, this, &CChercherDlg::search);
    connect(m_reset, &QPushButton::clicked, this, &CChercherDlg::resetMarks);
    connect(m_close, &QPushButton::clicked, this, &CChercherDlg::close);
    connect(&ModalGuard::instance(), &ModalGuard::activeChanged, this, &CChercherDlg::onModalChanged);
    // The signal tells only of later changes, so a guard that is already active has to be taken
    // into account here.
    onModalChanged(ModalGuard::instance().isActive());
    m_text->setFocus();
}

QCheckBox* CChercherDlg::groupCheck(SearchCriterion::Group group) const
{
    for (int i = 0; i < 4; ++i) {
        if (kGroups[i] == group)
            return m_groups[i];
    }
    // Reached for a value that is not exactly one of the four, such as two groups combined; the
    // caller must expect null.
    return nullptr;
}

// Keeps a choice already made between first and last, which must be in ascending order. When the
// date is edited, DateBefore stays chosen, but Contains gives way to DateEqual, and the shared
// group unchecks the old button.
void CChercherDlg::chooseIfNone(SearchCriterion::Kind first, SearchCriterion::Kind last,
                                SearchCriterion::Kind choice)
{
    for (int kind = first; kind <= last; ++kind) {
        if (m_radios[kind]->isChecked())
            return;
    }
    m_radios[choice]->setChecked(true);
}

void CChercherDlg::onModalChanged(bool active)
{
    m_search->setEnabled(!active);
    m_reset->setEnabled(!active);
}

// Fills the text, groups, date and list mask whatever the kind, so a caller must test only those
// the kind uses.
SearchCriterion CChercherDlg::criterion() const
{
    SearchCriterion c;
    for (int kind = 0; kind <= SearchCriterion::NotIn; ++kind) {
        if (m_radios[kind]->isChecked())
            c.kind = SearchCriterion::Kind(kind);
    }
    c.text = ContactSearch::upperAscii(m_text->text());
    // The mask is built up from zero, one flag for each ticked box, so with no box ticked it stays
    // 0.
    c.groups = 0;
    for (int i = 0; i < 4; ++i) {
        if (m_groups[i]->isChecked())
            c.groups |= kGroups[i];
    }
    c.date = m_date->date();
    QList<bool> checked;
    for (int i = 0; i < m_lists->count(); ++i)
        checked.append(m_lists->item(i)->checkState() == Qt::Checked);
    c.listMask = ListEditing::maskOf(m_document.lists, checked);
    return c;
}

void CChercherDlg::search()
{
    // The button is disabled at such times as well; this stops calls that reach the method another
    // way.
    if (ModalGuard::instance().isActive())
        return;
    // Has to come before criterion(), which takes the date from the field as it stands.
    m_date->normalize();
    const SearchCriterion c = criterion();
    // A text search without text or a date search without a date ends here, with the document
    // untouched and no signal sent. A list search with no list ticked goes on.
    if ((c.isTextCriterion() && c.text.isEmpty()) || (c.isDateCriterion() && c.date == 0))
        return;
    // Override cursors are stacked, so this one needs its matching restore: a return added in
    // between would leave the wait cursor on. The signal follows the restore, so its receivers run
    // with the normal cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ContactSearch::refine(m_document, c, m_context);
    QApplication::restoreOverrideCursor();
    emit searched();
}

void CChercherDlg::resetMarks()
{
    if (ModalGuard::instance().isActive())
        return;
    ContactSearch::reset(m_document);
    emit resetDone();
}

// Escape arrives here. QDialog's own version hides the window without a close event, so closing
// would not be emitted.
void CChercherDlg::reject()
{
    close();
}

// The base version is not called: it would call reject(), which calls close() again.
void CChercherDlg::closeEvent(QCloseEvent* event)
{
    event->accept();
    // The flag is set before the signal, so a receiver that closes the window again does not cause
    // a second one.
    if (!m_closing) {
        m_closing = true;
        emit closing();
    }
}
