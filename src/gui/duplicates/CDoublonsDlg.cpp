/*
 * Searches the document for groups of similar contacts, compares the chosen group side by side and
 * merges or undoes merges on request. search() fills the group list, showGroup() the reasons and
 * the box of contacts to keep, and fillComparison() the table. Groups, choices and merge plans all
 * hold indexes into the document's contacts, which are good only until those contacts change. That
 * is why apply() and undo() both end in a new search().
 */
#include "duplicates/CDoublonsDlg.h"
#include "common/AccessibleNames.h"

#include "app/DateText.h"
#include "app/StringTable.h"
#include "common/MessageBoxes.h"
#include "data/ContactDocument.h"
#include "duplicates/MergeHistory.h"
#include "help/HelpTopics.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QString text(int id)
{
    return StringTable::text(id);
}

// Stops at the first CR or LF, whichever comes first; a value that begins with a line break gives
// an empty text.
QString firstLine(const QString& value)
{
    qsizetype end = 0;
    while (end < value.size() && value[end] != u'\r' && value[end] != u'\n')
        ++end;
    return value.left(end).trimmed();
}

// For a Command entry the zone holds the text to show and the number is left out. Otherwise the
// zone, when there is one, goes in front of the number with a space.
QString phonesText(const CAbonne& c)
{
    QStringList lines;
    for (const CTelephone& t : c.phones) {
        if (t.type == CTelephone::Command)
            lines.append(t.zone.trimmed());
        else
            lines.append(t.zone.isEmpty() ? t.number : t.zone + u' ' + t.number);
    }
    return lines.join(u'\n');
}

// Works on a copy, since replace() changes the string in place. Each address takes one line of the
// cell: "Mill Lane\r\nOldtown" becomes "Mill Lane, Oldtown".
QString addressesText(const CAbonne& c)
{
    QStringList lines;
    for (const CAdresse& a : c.addresses)
        lines.append(QString(a.text).replace(QLatin1StringView("\r\n"), QLatin1StringView(", ")).trimmed());
    return lines.join(u'\n');
}

QString datesText(const CAbonne& c)
{
    QStringList lines;
    const DateText& dates = DateText::current();
    for (const CDateNaissance& d : c.dates)
        lines.append(dates.textFromDate(d.date) + (d.annotation.isEmpty() ? QString() : u' ' + d.annotation));
    return lines.join(u'\n');
}

QString alarmsText(const CAbonne& c)
{
    QStringList lines;
    const DateText& dates = DateText::current();
    for (const CAlarme& a : c.alarms)
        lines.append(dates.textFromDate(a.date) + u' ' + firstLine(a.reason));
    return lines.join(u'\n');
}

// Only the titles: a key's secret is never shown outside its own tab.
QString keysText(const CAbonne& c)
{
    QStringList lines;
    for (const CSecurite& k : c.keys)
        lines.append(k.title);
    return lines.join(u'\n');
}

// Membership is tested through each list's bit, and the names come in the order of the document's
// lists, not in the order the contact joined them.
QString listsText(const CAbonne& c, const ContactDocument& document)
{
    QStringList names;
    for (const CListe& l : document.lists) {
        if (c.isMemberOf(l.bit))
            names.append(l.name);
    }
    return names.join(QLatin1StringView(", "));
}

QString dossierText(const CAbonne& c)
{
    if (c.dossier.isEmpty())
        return {};
    // A glimpse is enough to compare; the whole dossier is kept by the merge.
    QString plain = c.dossierIsRichText() ? QString() : c.dossier;
    // A rough scan, not an RTF reader: only text directly inside the outermost braces is taken,
    // which passes over nested groups such as the font table. With {\rtf1{\fonttbl{\f0 Arial;}}\b
    // Hello}, "Arial;" lies at depth 3 and is skipped, while "Hello" at depth 1 is kept.
    if (c.dossierIsRichText()) {
        int depth = 0;
        bool word = false;
        for (const QChar ch : c.dossier) {
            if (ch == u'{') {
                ++depth;
            } else if (ch == u'}') {
                --depth;
            } else if (ch == u'\\') {
                word = true;
            } else if (word) {
                // The character that ends a control word is consumed with it, so the space after
                // \b does not reach the text.
                word = ch.isLetterOrNumber() || ch == u'-';
            } else if (depth == 1) {
                plain += ch;
            }
            // Stops long before the end of a large dossier, yet gathers more than the 120
            // characters shown, because simplified() may still shorten the text.
            if (plain.size() > 200)
                break;
        }
    }
    plain = plain.simplified();
    return plain.size() > 120 ? plain.left(120) + u'…' : plain;
}

} // namespace

CDoublonsDlg::CDoublonsDlg(ContactDocument& document, const CountryTable& countries, qint32 homeCountryId,
                           MergeHistory& history, QWidget* parent)
    : QDialog(parent), m_document(document), m_history(history),
      m_finder(std::make_unique<DuplicateFinder>(countries, homeCountryId))
{
    setObjectName(QStringLiteral("CDoublonsDlg"));
    HelpTopics::attach(this, [] { return QStringLiteral("MenuToolDupl"); });
    setWindowTitle(text(20624));

    m_groupList = new QListWidget(this);
    m_groupList->setObjectName(QStringLiteral("groups"));
    auto* groupsLabel = new QLabel(text(20625), this);
    groupsLabel->setBuddy(m_groupList);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("summary"));

    m_reasons = new QLabel(this);
    m_reasons->setObjectName(QStringLiteral("reasons"));
    m_reasons->setWordWrap(true);
    m_reasons->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_keepCombo = new QComboBox(this);
    m_keepCombo->setObjectName(QStringLiteral("keep"));
    auto* keepLabel = new QLabel(text(20626), this);
    keepLabel->setBuddy(m_keepCombo);
    m_comparison = new QTableWidget(this);
    m_comparison->setObjectName(QStringLiteral("comparison"));
    m_comparison->setAccessibleName(text(20624));
    m_comparison->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_comparison->setSelectionMode(QAbstractItemView::NoSelection);
    m_comparison->setWordWrap(true);
    m_comparison->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_comparison->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

    m_merge = new QPushButton(text(20627), this);
    m_merge->setObjectName(QStringLiteral("merge"));
    m_mergeAll = new QPushButton(text(20628), this);
    m_mergeAll->setObjectName(QStringLiteral("mergeAll"));
    m_undo = new QPushButton(text(20629), this);
    m_undo->setObjectName(QStringLiteral("undo"));
    // Ctrl+Z wherever the focus is in the window: an action of the dialog, not the button's own
    // shortcut, which a focused list or table may take first.
    auto* undoKey = new QAction(this);
    undoKey->setShortcuts(QKeySequence::Undo);
    undoKey->setShortcutContext(Qt::WindowShortcut);
    addAction(undoKey);
    connect(undoKey, &QAction::triggered, this, [this] {
        // The action itself stays enabled all the time, so the button's state decides whether the
        // key does anything.
        if (m_undo->isEnabled())
            undo();
    });
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* close = buttons->addButton(text(20630), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("close"));
    close->setAutoDefault(false);
    // Buttons in a dialog are auto-default unless told otherwise, and Enter in the list or the box
    // could then press one of them.
    for (QPushButton* b : {m_merge, m_mergeAll, m_undo})
        b->setAutoDefault(false);

    auto* left = new QWidget(this);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(groupsLabel);
    leftLayout->addWidget(m_groupList, 1);
    leftLayout->addWidget(m_summary);
    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(m_reasons);
    auto* keepRow = new QHBoxLayout;
    keepRow->addWidget(keepLabel);
    keepRow->addWidget(m_keepCombo, 1);
    rightLayout->addLayout(keepRow);
    rightLayout->addWidget(m_comparison, 1);
    auto* splitter = new QSplitter(this);
    splitter->addWidget(left);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 3);

    auto* actions = new QHBoxLayout;
    actions->addWidget(m_merge);
    actions->addWidget(m_mergeAll);
    actions->addWidget(m_undo);
    actions->addStretch(1);
    actions->addWidget(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addLayout(actions);
    resize(900, 560);

    connect(m_groupList, &QListWidget::currentRowChanged, this, &CDoublonsDlg::showGroup);
    // activated comes only from a choice by the user, so filling the box in showGroup() does not
    // record a choice.
    connect(m_keepCombo, &QComboBox::activated, this, &CDoublonsDlg::keepChosen);
    // A click on a contact's column header keeps that contact.
    connect(m_comparison->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        // Columns and box entries are both filled in the order of group.contacts, so a column
        // number is also an index into the box.
        if (column >= 0 && column < m_keepCombo->count()) {
            m_keepCombo->setCurrentIndex(column);
            // setCurrentIndex() does not emit activated, so the choice has to be recorded by a
            // direct call.
            keepChosen();
        }
    });
    connect(m_merge, &QPushButton::clicked, this, &CDoublonsDlg::mergeGroup);
    connect(m_mergeAll, &QPushButton::clicked, this, &CDoublonsDlg::mergeAll);
    connect(m_undo, &QPushButton::clicked, this, &CDoublonsDlg::undo);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(&m_history, &MergeHistory::changed, this, &CDoublonsDlg::updateButtons);

    // Has to come after the widgets are built, since it fills them at once.
    search();
}

CDoublonsDlg::~CDoublonsDlg() = default;

// Finds the groups afresh and rebuilds the list. The user's choices of contacts to keep are
// dropped, because their keys are rows of the old list and their values are indexes of the old
// contacts.
void CDoublonsDlg::search()
{
    // Read before clear() resets the current row.
    const int previous = m_groupList->currentRow();
    const QList<DuplicatePair> pairs = m_finder->findPairs(m_document.contacts);
    m_found = DuplicateFinder::groups(pairs, m_document.contacts);
    m_keep.clear();
    // Without the block, clear() and setCurrentRow() would each run showGroup() through
    // currentRowChanged, the first while the list no longer matches m_found. The direct call at
    // the end shows the group once instead.
    const QSignalBlocker block(m_groupList);
    m_groupList->clear();
    qsizetype contacts = 0;
    for (const DuplicateGroup& group : std::as_const(m_found)) {
        contacts += group.contacts.size();
        // suggestedKeep is an index into the document's contacts, not a position within the group.
        const CAbonne& keep = m_document.contacts[group.suggestedKeep];
        m_groupList->addItem(QStringLiteral("%1 (%2)").arg(keep.displayName().trimmed()).arg(group.contacts.size()));
    }
    m_summary->setText(m_found.isEmpty() ? text(20631) : text(20632).arg(m_found.size()).arg(contacts));
    if (!m_found.isEmpty())
        m_groupList->setCurrentRow(qBound(0, previous, int(m_found.size()) - 1));
    showGroup();
}

// The user's choice if there is one, otherwise the finder's suggestion. The suggestion is read in
// either case, so group must be a valid row of m_found.
int CDoublonsDlg::keptOf(int group) const
{
    return m_keep.value(group, m_found[group].suggestedKeep);
}

// Empties the right-hand side first, so that without a valid row nothing of the former group stays
// on screen.
void CDoublonsDlg::showGroup()
{
    const int row = m_groupList->currentRow();
    m_keepCombo->clear();
    m_comparison->clear();
    // clear() removes items and headers but keeps the table's dimensions, so rows and columns are
    // set to zero separately.
    m_comparison->setRowCount(0);
    m_comparison->setColumnCount(0);
    m_reasons->clear();
    if (row < 0 || row >= m_found.size()) {
        updateButtons();
        return;
    }
    const DuplicateGroup& group = m_found[row];
    const int kept = keptOf(row);

    QStringList reasons;
    for (const DuplicatePair& pair : group.pairs) {
        reasons.append(QStringLiteral("%1 = %2 : %3")
                           .arg(m_document.contacts[pair.first].displayName().trimmed(),
                                m_document.contacts[pair.second].displayName().trimmed(), pair.reasonText()));
    }
    m_reasons->setText(reasons.join(u'\n'));

    for (const int c : group.contacts) {
        // The contact's index travels as the item's data; keepChosen() reads it back from there.
        m_keepCombo->addItem(m_document.contacts[c].titleLine().trimmed(), c);
        if (c == kept)
            m_keepCombo->setCurrentIndex(m_keepCombo->count() - 1);
    }
    fillComparison();
}

// The contacts of the group in columns, the one to keep marked.
void CDoublonsDlg::fillComparison()
{
    // Also called alone from keepChosen(), when only the marked column changes; the box is left as
    // it is, with the user's choice in it.
    m_comparison->clear();
    const int row = m_groupList->currentRow();
    if (row < 0 || row >= m_found.size()) {
        m_comparison->setRowCount(0);
        m_comparison->setColumnCount(0);
        updateButtons();
        return;
    }
    const DuplicateGroup& group = m_found[row];
    const int kept = keptOf(row);
    // One label per row, in the same order as the cells built below for each contact. A field
    // added to one list must be added at the same place in the other, or the rows and their names
    // drift apart.
    const QList<int> labels{20640, 20641, 20642, 20643, 20644, 20645, 20646,
                            20647, 20648, 20649, 20650, 20651, 20652, 20653, 20654};
    m_comparison->setRowCount(int(labels.size()));
    m_comparison->setColumnCount(int(group.contacts.size()));
    QStringList rowNames;
    for (const int id : labels)
        rowNames.append(text(id));
    m_comparison->setVerticalHeaderLabels(rowNames);
    for (int col = 0; col < group.contacts.size(); ++col) {
        const CAbonne& c = m_document.contacts[group.contacts[col]];
        const bool isKept = group.contacts[col] == kept;
        auto* header = new QTableWidgetItem(c.displayName().trimmed() + (isKept ? u' ' + text(20656) : QString()));
        QFont font = header->font();
        font.setBold(isKept);
        header->setFont(font);
        m_comparison->setHorizontalHeaderItem(col, header);
        // Photo and voice are only reported as present, by a fixed text, and an empty cell means
        // there is none.
        const QStringList cells{c.civility,
                                c.name,
                                c.firstName,
                                c.company,
                                c.profession,
                                phonesText(c),
                                addressesText(c),
                                datesText(c),
                                alarmsText(c),
                                keysText(c),
                                listsText(c, m_document),
                                c.notes.trimmed(),
                                dossierText(c),
                                c.photo.isEmpty() ? QString() : text(20655),
                                c.voice.isEmpty() ? QString() : text(20655)};
        for (int r = 0; r < cells.size(); ++r)
            m_comparison->setItem(r, col, new QTableWidgetItem(cells[r]));
    }
    updateButtons();
}

void CDoublonsDlg::keepChosen()
{
    const int row = m_groupList->currentRow();
    if (row < 0 || row >= m_found.size() || m_keepCombo->currentIndex() < 0)
        return;
    // Stores the contact's index, not its position in the box. The choice survives a change to
    // another group and back, but not the next search().
    m_keep.insert(row, m_keepCombo->currentData().toInt());
    fillComparison();
}

// Pairs of the contact to keep and one to merge into it. A group of contacts 2, 5 and 9 with 5
// kept gives (5, 2) and (5, 9).
QList<std::pair<int, int>> CDoublonsDlg::planOf(int group) const
{
    QList<std::pair<int, int>> plan;
    const int kept = keptOf(group);
    for (const int c : m_found[group].contacts) {
        if (c != kept)
            plan.append({kept, c});
    }
    return plan;
}

// Carries out a plan whose indexes come from the latest search, and returns true only when the
// whole result is Ok.
bool CDoublonsDlg::apply(const QList<std::pair<int, int>>& plan)
{
    ContactMerge::Outcome outcome = ContactMerge::mergeAll(m_document, plan, *m_finder);
    // Records are taken over whatever the result, so merges made before a refusal can still be
    // undone and are still announced to the window.
    for (ContactMerge::Record& record : outcome.records)
        m_history.add(std::move(record));
    if (!outcome.records.isEmpty())
        emit contactsChanged();
    if (outcome.result != ContactMerge::Result::Ok)
        warn(QStringLiteral("mergeRefused"), text(ContactMerge::messageId(outcome.result)));
    // Runs after a refusal too. Until then m_found still describes the contacts as they were
    // before the merge.
    search();
    return outcome.result == ContactMerge::Result::Ok;
}

void CDoublonsDlg::mergeGroup()
{
    const int row = m_groupList->currentRow();
    if (row < 0 || row >= m_found.size())
        return;
    const QList<std::pair<int, int>> plan = planOf(row);
    QStringList others;
    for (const auto& step : plan)
        others.append(QStringLiteral("  ") + m_document.contacts[step.second].titleLine().trimmed());
    // Both texts go in through a single arg() call, so a percent sign followed by a digit in a
    // contact's title is not taken for a placeholder.
    const QString question =
        text(20633).arg(m_document.contacts[keptOf(row)].titleLine().trimmed(), others.join(u'\n'));
    if (confirm(QStringLiteral("confirmMerge"), question))
        apply(plan);
}

void CDoublonsDlg::mergeAll()
{
    if (m_found.isEmpty())
        return;
    QList<std::pair<int, int>> plan;
    // One plan for all groups instead of one apply() per group: apply() ends in search(), which
    // would replace m_found and clear the choices while this loop still relies on them. The
    // question then gives the number of groups and of contacts merged away; groups of 3 and 2
    // contacts give 2 and 3.
    for (int g = 0; g < m_found.size(); ++g)
        plan += planOf(g);
    if (confirm(QStringLiteral("confirmMergeAll"), text(20634).arg(m_found.size()).arg(plan.size())))
        apply(plan);
}

// Takes back the latest merge in the history. A refusal brings a warning and no signal, but the
// groups are searched again in both cases, which also drops the choices made so far.
void CDoublonsDlg::undo()
{
    if (!m_history.canUndo())
        return;
    const bool undone = m_history.undoLast(m_document);
    if (undone)
        emit contactsChanged();
    else
        warn(QStringLiteral("undoRefused"), text(20635));
    search();
}

// Also runs when the history reports a change, which may fall between a merge and the next
// search(). It therefore reads only row counts and the history, never a contact through an index.
void CDoublonsDlg::updateButtons()
{
    const int row = m_groupList->currentRow();
    m_merge->setEnabled(row >= 0 && row < m_found.size());
    m_mergeAll->setEnabled(!m_found.isEmpty());
    m_undo->setEnabled(m_history.canUndo());
}

bool CDoublonsDlg::confirm(const QString& objectName, const QString& question)
{
    // No by default: Enter leaves the contacts as they are.
    const MessageBoxes::Box box{.text = question,
                                .icon = MessageBoxes::Icon::Question,
                                .buttons = MessageBoxes::Buttons::YesNo,
                                .name = objectName,
                                .defaultButton = MessageBoxes::Button::No};
    // Any answer other than Yes counts as a refusal.
    return MessageBoxes::exec(this, box) == MessageBoxes::Button::Yes;
}

void CDoublonsDlg::warn(const QString& objectName, const QString& message)
{
    MessageBoxes::exec(this, {.text = message, .icon = MessageBoxes::Icon::Warning, .name = objectName});
}
