/*
 * Lets the user put together the field list and separators of a delimited text file and hands the
 * result to a callback. The chosen fields are held twice, as data in m_entries and as visible rows
 * in m_chosen, and adding, removing and moving change both at the same position. Changes of row,
 * separator or checkbox lead to updateButtons, which works out from the widgets what is enabled.
 * OK goes through run, which passes choice() to the runner and closes the dialog only if the
 * runner returns true.
 */
#include "interchange/CFormatTexteDlg.h"
#include "common/AccessibleNames.h"

#include "app/StringTable.h"
#include "common/OkCancel.h"
#include "help/HelpTopics.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Turns one string table text into combo box entries by splitting it at each bar. Empty pieces at
// the end are dropped, so "a|b||" gives a and b, while an empty piece in the middle stays and
// keeps the indices after it in place.
QStringList items(int textId)
{
    QStringList list = StringTable::text(textId).split(u'|');
    while (!list.isEmpty() && list.last().isEmpty())
        list.removeLast();
    return list;
}

} // namespace

// Every widget gets the dialog as its parent in the initialisers, so Qt deletes them with it. The
// runner is moved into the member and is called only from run.
CFormatTexteDlg::CFormatTexteDlg(Mode mode, Runner runner, QWidget* parent)
    : QDialog(parent)
    , m_mode(mode)
    , m_runner(std::move(runner))
    , m_types(new QListWidget(this))
    , m_chosen(new QListWidget(this))
    , m_add(new QPushButton(StringTable::text(21345), this))
    , m_remove(new QPushButton(StringTable::text(21346), this))
    , m_up(new QPushButton(StringTable::text(21347), this))
    , m_down(new QPushButton(StringTable::text(21348), this))
    , m_numberLabel(new QLabel(StringTable::text(21349), this))
    , m_number(new QSpinBox(this))
    , m_fieldSeparator(new QComboBox(this))
    , m_fieldOther(new QLineEdit(QStringLiteral(";"), this))
    , m_recordSeparator(new QComboBox(this))
    , m_recordOther(new QLineEdit(this))
    , m_csv(new QCheckBox(StringTable::text(21351), this))
    , m_recreateLists(new QCheckBox(StringTable::text(21350), this))
{
    const bool exporting = mode == Mode::Export;
    setObjectName(QStringLiteral("CFormatTexteDlg"));
    setWindowTitle(StringTable::text(exporting ? 21340 : 1142));
    m_types->setObjectName(QStringLiteral("types"));
    m_chosen->setObjectName(QStringLiteral("chosen"));
    m_add->setObjectName(QStringLiteral("add"));
    m_remove->setObjectName(QStringLiteral("remove"));
    m_up->setObjectName(QStringLiteral("up"));
    m_down->setObjectName(QStringLiteral("down"));
    m_number->setObjectName(QStringLiteral("number"));
    m_fieldSeparator->setObjectName(QStringLiteral("fieldSeparator"));
    m_fieldOther->setObjectName(QStringLiteral("fieldOther"));
    m_recordSeparator->setObjectName(QStringLiteral("recordSeparator"));
    m_recordOther->setObjectName(QStringLiteral("recordOther"));
    m_csv->setObjectName(QStringLiteral("csv"));
    m_recreateLists->setObjectName(QStringLiteral("recreateLists"));

    // addType stores the row number of this list as the type of the entry, so the order of these
    // names has to agree with the type numbers of TextFormat.
    m_types->addItems(TextFormat::typeNames(!exporting));
    m_fieldSeparator->addItems(items(21342));
    m_recordSeparator->addItems(items(21344));
    m_number->setRange(1, TextFormat::MaxNumber);
    m_number->setValue(1);
    // An unfinished value goes to the nearest bound instead of back to the previous number: a
    // typed 0 becomes 1.
    m_number->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    m_numberLabel->setBuddy(m_number);
    m_numberLabel->setVisible(exporting);
    m_number->setVisible(exporting);
    m_recreateLists->setVisible(!exporting);

    auto* listButtons = new QVBoxLayout;
    for (QPushButton* b : {m_add, m_remove, m_up, m_down}) {
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then
        // press one of these instead of OK.
        b->setAutoDefault(false);
        listButtons->addWidget(b);
    }
    listButtons->addWidget(m_numberLabel);
    listButtons->addWidget(m_number);
    listButtons->addStretch(1);

    auto* lists = new QGridLayout;
    auto* typesLabel = new QLabel(StringTable::text(21352), this);
    typesLabel->setBuddy(m_types);
    auto* chosenLabel = new QLabel(StringTable::text(21353), this);
    chosenLabel->setBuddy(m_chosen);
    lists->addWidget(typesLabel, 0, 0);
    lists->addWidget(chosenLabel, 0, 2);
    lists->addWidget(m_types, 1, 0);
    lists->addLayout(listButtons, 1, 1);
    lists->addWidget(m_chosen, 1, 2);

    m_fieldOther->setAccessibleName(AccessibleNames::plain(StringTable::text(21341)));
    m_recordOther->setAccessibleName(AccessibleNames::plain(StringTable::text(21343)));
    auto* separators = new QGridLayout;
    auto* fieldLabel = new QLabel(StringTable::text(21341), this);
    fieldLabel->setBuddy(m_fieldSeparator);
    auto* recordLabel = new QLabel(StringTable::text(21343), this);
    recordLabel->setBuddy(m_recordSeparator);
    separators->addWidget(fieldLabel, 0, 0);
    separators->addWidget(m_fieldSeparator, 0, 1);
    separators->addWidget(m_fieldOther, 0, 2);
    separators->addWidget(recordLabel, 1, 0);
    separators->addWidget(m_recordSeparator, 1, 1);
    separators->addWidget(m_recordOther, 1, 2);
    separators->addWidget(m_csv, 2, 0, 1, 3);
    separators->addWidget(m_recreateLists, 3, 0, 1, 3);

    auto* buttons = okCancelButtons(this);
    // OK must not close the dialog by itself. A connection from accepted to accept would close it
    // whatever the runner answers, so it is removed before run takes its place.
    disconnect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::accepted, this, &CFormatTexteDlg::run);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists);
    layout->addLayout(separators);
    layout->addWidget(buttons);

    connect(m_add, &QPushButton::clicked, this, &CFormatTexteDlg::addType);
    // The signal's item argument is dropped: addType reads the current row, which the double click
    // has already set.
    connect(m_types, &QListWidget::itemDoubleClicked, this, &CFormatTexteDlg::addType);
    connect(m_remove, &QPushButton::clicked, this, &CFormatTexteDlg::removeEntry);
    connect(m_chosen, &QListWidget::itemDoubleClicked, this, &CFormatTexteDlg::removeEntry);
    connect(m_up, &QPushButton::clicked, this, [this] { moveEntry(-1); });
    connect(m_down, &QPushButton::clicked, this, [this] { moveEntry(1); });
    connect(m_types, &QListWidget::currentRowChanged, this, &CFormatTexteDlg::updateButtons);
    connect(m_chosen, &QListWidget::currentRowChanged, this, &CFormatTexteDlg::updateButtons);
    connect(m_fieldSeparator, &QComboBox::currentIndexChanged, this, &CFormatTexteDlg::updateButtons);
    connect(m_recordSeparator, &QComboBox::currentIndexChanged, this, &CFormatTexteDlg::updateButtons);
    connect(m_csv, &QCheckBox::toggled, this, &CFormatTexteDlg::updateButtons);
    connect(m_number, &QSpinBox::editingFinished, this, &CFormatTexteDlg::normaliseNumber);
    // The signals were connected after the lists and combo boxes were filled, so the first enabled
    // state has to be worked out here.
    updateButtons();
    m_types->setFocus();
}

QString CFormatTexteDlg::entryText(const TextFieldEntry& entry) const
{
    return TextFormat::entryText(entry, m_mode == Mode::Export);
}

// Derives each state afresh from the widgets, so it can be called at any time and in any order.
// With three chosen entries and row 2 current, Up is enabled, but Down is not, because 2 + 1 is
// not below 3. With no current row the value is -1, and Remove, Up and Down are all disabled.
void CFormatTexteDlg::updateButtons()
{
    const int type = m_types->currentRow();
    const int row = m_chosen->currentRow();
    m_add->setEnabled(type >= 0);
    m_remove->setEnabled(row >= 0);
    m_up->setEnabled(row > 0);
    m_down->setEnabled(row >= 0 && row + 1 < m_chosen->count());
    // With no current type the value passed is -1, so isNumbered has to accept that as well.
    const bool numbered = TextFormat::isNumbered(type);
    m_number->setEnabled(numbered);
    m_numberLabel->setEnabled(numbered);
    // The comma-separated form fixes both separators.
    const bool csv = m_csv->isChecked();
    m_fieldSeparator->setEnabled(!csv);
    m_recordSeparator->setEnabled(!csv);
    // Index 2, the third entry of each combo box, is the one that opens the free text field, so
    // the order of the entries in the string table matters here.
    m_fieldOther->setEnabled(!csv && m_fieldSeparator->currentIndex() == 2);
    m_recordOther->setEnabled(!csv && m_recordSeparator->currentIndex() == 2);
}

void CFormatTexteDlg::normaliseNumber()
{
    if (m_number->value() < 1 || m_number->value() > TextFormat::MaxNumber)
        m_number->setValue(1);
}

void CFormatTexteDlg::addType()
{
    const int type = m_types->currentRow();
    if (type < 0)
        return;
    normaliseNumber();
    TextFieldEntry entry;
    entry.type = type;
    // Only an export gives the entry a number; in an import it keeps the default of
    // TextFieldEntry. The spin box then moves on to the value from numberAfterAdding, ready for
    // the next press of Add, and its range clamps that value to MaxNumber.
    if (m_mode == Mode::Export && TextFormat::isNumbered(type)) {
        entry.number = m_number->value();
        m_number->setValue(TextFormat::numberAfterAdding(type, entry.number));
    }
    m_entries.append(entry);
    m_chosen->addItem(entryText(entry));
    m_chosen->setCurrentRow(m_chosen->count() - 1);
    updateButtons();
}

void CFormatTexteDlg::removeEntry()
{
    const int row = m_chosen->currentRow();
    if (row < 0)
        return;
    m_entries.removeAt(row);
    // takeItem hands the item over to the caller, so it has to be deleted here.
    delete m_chosen->takeItem(row);
    // The selection stays at the same place or falls back to the new last row. Removing row 2 of
    // three gives min(2, 1) = 1; removing the only row gives min(0, -1) = -1, which means no
    // selection.
    m_chosen->setCurrentRow(std::min(row, m_chosen->count() - 1));
    updateButtons();
}

void CFormatTexteDlg::moveEntry(int by)
{
    const int row = m_chosen->currentRow();
    const int to = row + by;
    // The test of row is needed besides that of the target: with nothing selected and a step of 1,
    // the target would be 0 and look valid.
    if (row < 0 || to < 0 || to >= m_chosen->count())
        return;
    m_entries.move(row, to);
    // The item is taken out before insertItem runs, so the target counts in the shortened list,
    // just as in QList::move. Moving row 0 of A, B, C to 1 leaves B, C and then gives B, A, C in
    // both lists.
    m_chosen->insertItem(to, m_chosen->takeItem(row));
    m_chosen->setCurrentRow(to);
    updateButtons();
}

CFormatTexteDlg::Choice CFormatTexteDlg::choice() const
{
    Choice c;
    c.format.fields = m_entries;
    c.format.fieldSeparator = TextFormat::fieldSeparatorFor(m_fieldSeparator->currentIndex(), m_fieldOther->text());
    c.format.recordSeparator = TextFormat::recordSeparatorFor(m_recordSeparator->currentIndex(), m_recordOther->text());
    c.csv = m_csv->isChecked();
    // The checkbox is hidden in an export, and its state is ignored there too.
    c.recreateLists = m_mode == Mode::Import && m_recreateLists->isChecked();
    return c;
}

void CFormatTexteDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        HelpTopics::open(m_mode == Mode::Export ? QStringLiteral("MenuFileExpTxt") : QStringLiteral("MenuFileImpTxt"));
        return;
    }
    QDialog::keyPressEvent(event);
}

// With no chosen field OK does nothing and the dialog stays open. The runner works while the
// dialog is still shown; when it returns false, the entries and separators remain for another try.
// Without a runner OK simply closes.
void CFormatTexteDlg::run()
{
    if (m_entries.isEmpty())
        return;
    const bool close = !m_runner || m_runner(choice());
    if (close)
        accept();
}
