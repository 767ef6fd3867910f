/*
 * Prints, previews or writes to PDF the phones and addresses of chosen contacts. The radio
 * buttons, wrap box and margins keep their state in the widgets, and selectionSettings() reads
 * them afresh at each call: for enabling the buttons, for checking that the contacts have
 * something to print, and for laying out the pages at the real resolution. Fonts go another way,
 * from chooseFont() into the settings store, from which describe() reads them back. print() checks
 * the contacts first, then hands PrintOutput a function that does the layout.
 */
#include "printing/CImpressionSelectionDlg.h"

#include "app/SettingsStore.h"
#include "app/StringTable.h"
#include "common/MessageBoxes.h"
#include "data/CAbonne.h"
#include "data/ContactDocument.h"
#include "help/HelpTopics.h"
#include "printing/ContactPicker.h"
#include "printing/FontChoice.h"
#include "printing/TextMeasurer.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Indexed by font number: 0 for names, 1 for phones, 2 for addresses. defaultFont() and the button
// captions in the constructor follow the same order, so a change to one must be made in all.
const char* const kFontKeys[] = {"Police1", "Police2", "Police3"};

// Gives the font string used as the default for a key; any number other than 0 or 1 gets the
// address font.
QString defaultFont(int font)
{
    return QString::fromLatin1(font == 0 ? FontString::SelectionName
                               : font == 1 ? FontString::SelectionPhone
                                           : FontString::SelectionAddress);
}

} // namespace

// The settings and the document are kept by reference and must outlive the dialog, while the
// country lookup is copied.
CImpressionSelectionDlg::CImpressionSelectionDlg(SettingsStore& settings, const ContactDocument& document,
                                                 const CountryLookup& countries, int listEntry,
                                                 const QList<int>& mainSelection, QWidget* parent)
    : QDialog(parent)
    , m_settings(settings)
    , m_document(document)
    , m_countries(countries)
    , m_picker(new ContactPicker(document, listEntry, mainSelection, this))
    , m_phones{new QRadioButton(StringTable::text(20471), this), new QRadioButton(StringTable::text(1017), this),
               new QRadioButton(StringTable::text(20472), this)}
    , m_addresses{new QRadioButton(StringTable::text(20474), this), new QRadioButton(StringTable::text(1017), this),
                  new QRadioButton(StringTable::text(20452), this)}
    , m_wrap(new QCheckBox(StringTable::text(20475), this))
    , m_print(new QPushButton(StringTable::text(20440), this))
    , m_preview(new QPushButton(StringTable::text(20441), this))
    , m_pdf(new QPushButton(StringTable::text(20442), this))
{
    setObjectName(QStringLiteral("CImpressionSelectionDlg"));
    HelpTopics::attach(this, [] { return QStringLiteral("MenuFilePrnSel"); });
    setWindowTitle(StringTable::text(20469));
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_picker);
    auto* right = new QVBoxLayout;
    layout->addLayout(right);

    auto* phones = new QGroupBox(StringTable::text(20470), this);
    auto* phonesLayout = new QVBoxLayout(phones);
    // Radio buttons exclude the others under the same parent. All six are created under the
    // dialog, so without this move only one of the six could be checked, instead of one for phones
    // and one for addresses.
    for (QRadioButton* b : m_phones) {
        b->setParent(phones);
        phonesLayout->addWidget(b);
    }
    right->addWidget(phones);
    auto* addresses = new QGroupBox(StringTable::text(20473), this);
    auto* addressesLayout = new QVBoxLayout(addresses);
    for (QRadioButton* b : m_addresses) {
        b->setParent(addresses);
        addressesLayout->addWidget(b);
    }
    m_wrap->setParent(addresses);
    addressesLayout->addWidget(m_wrap);
    right->addWidget(addresses);
    // Checked once each group has its box: as siblings, the second check would clear the first.
    m_phones[1]->setChecked(true);
    m_addresses[1]->setChecked(true);

    auto* fonts = new QGroupBox(StringTable::text(20468), this);
    auto* fontGrid = new QGridLayout(fonts);
    const int fontTexts[] = {20454, 20476, 20477};
    for (int i = 0; i < 3; ++i) {
        m_fontButtons[i] = new QPushButton(StringTable::text(fontTexts[i]), fonts);
        m_fontLabels[i] = new QLabel(fonts);
        fontGrid->addWidget(m_fontButtons[i], i, 0);
        fontGrid->addWidget(m_fontLabels[i], i, 1);
        // Capturing i by value gives each button its own font number; a reference would dangle
        // once the loop ends.
        connect(m_fontButtons[i], &QPushButton::clicked, this, [this, i] { chooseFont(i); });
    }
    right->addWidget(fonts);

    auto* margins = new QGroupBox(StringTable::text(20460), this);
    auto* marginGrid = new QGridLayout(margins);
    const int marginTexts[] = {20461, 20462, 20463, 20464};
    for (int i = 0; i < 4; ++i) {
        m_margins[i] = new QSpinBox(margins);
        m_margins[i]->setRange(0, 200);
        auto* label = new QLabel(StringTable::text(marginTexts[i]), margins);
        label->setBuddy(m_margins[i]);
        // Two label-and-box pairs to a row: i = 3 gives row 3 / 2 = 1, label column (3 % 2) * 2 =
        // 2 and box column 3.
        marginGrid->addWidget(label, i / 2, (i % 2) * 2);
        marginGrid->addWidget(m_margins[i], i / 2, (i % 2) * 2 + 1);
    }
    right->addWidget(margins);

    auto* buttons = new QHBoxLayout;
    auto* close = new QPushButton(StringTable::text(20405), this);
    for (QPushButton* b : {m_print, m_preview, m_pdf, close})
        buttons->addWidget(b);
    right->addLayout(buttons);

    connect(m_picker, &ContactPicker::selectionChanged, this, &CImpressionSelectionDlg::updateButtons);
    // A click toggles two buttons, one on and one off, so updateButtons() runs twice; the last run
    // sees the settled state.
    for (QRadioButton* b : m_phones)
        connect(b, &QRadioButton::toggled, this, &CImpressionSelectionDlg::updateButtons);
    for (QRadioButton* b : m_addresses)
        connect(b, &QRadioButton::toggled, this, &CImpressionSelectionDlg::updateButtons);
    connect(m_print, &QPushButton::clicked, this, [this] { print(PrintOutput::Target::Printer); });
    connect(m_preview, &QPushButton::clicked, this, [this] { print(PrintOutput::Target::Preview); });
    connect(m_pdf, &QPushButton::clicked, this, [this] { print(PrintOutput::Target::Pdf); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    describe();
    // The default choices were checked before the signals were connected, so the initial state of
    // the buttons has to be worked out here.
    updateButtons();
}

// Rereads all three fonts from the store instead of being told which one changed, so the labels
// match what is stored, or the default where nothing is.
void CImpressionSelectionDlg::describe()
{
    for (int i = 0; i < 3; ++i) {
        const QString stored = m_settings.setting(QString::fromLatin1(kFontKeys[i]), defaultFont(i));
        m_fontLabels[i]->setText(FontString::describe(FontString::read(stored, defaultFont(i))));
    }
}

void CImpressionSelectionDlg::chooseFont(int font)
{
    const QString key = QString::fromLatin1(kFontKeys[font]);
    const QString chosen = FontChoice::choose(this, m_settings.setting(key, defaultFont(font)), defaultFont(font), false);
    // An empty string counts as no choice, so it never overwrites the stored font.
    if (chosen.isEmpty())
        return;
    m_settings.setSetting(key, chosen);
    describe();
}

// Starts from the stored settings and overwrites what the dialog itself controls, so the widgets
// win over stored values. The resolution is copied in unchanged.
SelectionSettings CImpressionSelectionDlg::selectionSettings(int dpiX, int dpiY) const
{
    SelectionSettings s = SelectionSettings::read(m_settings);
    // Only the outer buttons are tested: the first gives None, the third All, and whatever else
    // PrintList, the choice the dialog opens with.
    s.phones = m_phones[0]->isChecked() ? SelectionSettings::None
        : m_phones[2]->isChecked()      ? SelectionSettings::All
                                        : SelectionSettings::PrintList;
    s.addresses = m_addresses[0]->isChecked() ? SelectionSettings::None
        : m_addresses[2]->isChecked()         ? SelectionSettings::All
                                              : SelectionSettings::PrintList;
    s.wrap = m_wrap->isChecked();
    s.marginLeft = m_margins[0]->value();
    s.marginRight = m_margins[1]->value();
    s.marginTop = m_margins[2]->value();
    s.marginBottom = m_margins[3]->value();
    s.dpiX = dpiX;
    s.dpiY = dpiY;
    return s;
}

// The three outputs share one condition: at least one contact, and choices that canPrint()
// accepts. The content of the contacts is not looked at here, so print() can still find nothing to
// print with the buttons enabled.
void CImpressionSelectionDlg::updateButtons()
{
    const bool can = !m_picker->selectedContacts().isEmpty() && selectionSettings(600, 600).canPrint();
    for (QPushButton* b : {m_print, m_preview, m_pdf})
        b->setEnabled(can);
}

// Stops at the first contact that has something. With phones on PrintList and addresses on None, a
// contact with one address and two phones whose printFlag is 0 counts for nothing; one more
// contact with a single flagged phone makes the result true. The resolution passed below has no
// effect, as only the phone and address choices are read.
bool CImpressionSelectionDlg::anythingToPrint(const QList<const CAbonne*>& contacts) const
{
    // A contact with no phone and no address to print leaves no trace on the page.
    const SelectionSettings s = selectionSettings(600, 600);
    for (const CAbonne* c : contacts) {
        // Under All the print flags are ignored and one entry is enough.
        if (s.phones == SelectionSettings::All && !c->phones.isEmpty())
            return true;
        if (s.addresses == SelectionSettings::All && !c->addresses.isEmpty())
            return true;
        if (s.phones == SelectionSettings::PrintList
            && std::any_of(c->phones.begin(), c->phones.end(), [](const CTelephone& t) { return t.printFlag != 0; }))
            return true;
        if (s.addresses == SelectionSettings::PrintList
            && std::any_of(c->addresses.begin(), c->addresses.end(), [](const CAdresse& a) { return a.printFlag != 0; }))
            return true;
    }
    return false;
}

bool CImpressionSelectionDlg::print(PrintOutput::Target target)
{
    // updateButtons() sets the three buttons alike, so the state of this one stands for every
    // target, also when the method is called directly.
    if (!m_print->isEnabled())
        return false;
    QList<const CAbonne*> contacts;
    // The picker's numbers are indexes into the document's contacts. The list holds pointers into
    // that collection, so the document must not change until the printing is done.
    for (int index : m_picker->selectedContacts())
        contacts.append(&m_document.contacts[index]);
    if (!anythingToPrint(contacts)) {
        MessageBoxes::inform(this, 20483);
        return false;
    }
    // Layout is passed as a function because the printable area and resolution arrive only as its
    // arguments. It copies the list of pointers but reads the dialog's widgets at each call, so
    // the dialog must still exist then.
    const PrintOutput::LayoutFunction layout = [this, contacts](const QSizeF& printable, int dpiX, int dpiY) {
        const FontMetricsMeasurer measurer;
        return SelectionLayout::layout(contacts, selectionSettings(dpiX, dpiY), printable, m_countries, measurer);
    };
    return PrintOutput::run(this, layout, target, StringTable::text(1094), pdfPath);
}
