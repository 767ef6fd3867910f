/*
 * Prints, previews or writes to PDF a batch of envelopes in one format for the contacts chosen in
 * a ContactPicker. The picker supplies contact indexes, addresses() turns them into text blocks
 * according to the mode buttons, and print() sends all blocks in one call with the format, header
 * and copies from the job panel. The buttons depend only on whether a contact is chosen; whether
 * those contacts give an address is found out when printing.
 */
#include "printing/CMailingPostalDlg.h"

#include "app/SettingsStore.h"
#include "app/StringTable.h"
#include "common/MessageBoxes.h"
#include "data/ContactDocument.h"
#include "help/HelpTopics.h"
#include "printing/ContactPicker.h"
#include "printing/EnvelopeFormatsStore.h"
#include "printing/EnvelopeJobPanel.h"
#include "printing/EnvelopeLayout.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// The DefaultEnveloppeAdr setting supplies the format name handed to the panel. The store and the
// document are kept by reference and must outlive the dialog.
CMailingPostalDlg::CMailingPostalDlg(EnvelopeFormatsStore& store, SettingsStore& settings,
                                     const ContactDocument& document, const CountryLookup& countries, int listEntry,
                                     const QList<int>& mainSelection, QWidget* parent)
    : QDialog(parent)
    , m_store(store)
    , m_document(document)
    , m_countries(countries)
    , m_panel(new EnvelopeJobPanel(store, settings, settings.setting(QStringLiteral("DefaultEnveloppeAdr"), QString()), this))
    , m_picker(new ContactPicker(document, listEntry, mainSelection, this))
    , m_modes{new QRadioButton(StringTable::text(20451), this), new QRadioButton(StringTable::text(1017), this),
              new QRadioButton(StringTable::text(20452), this)}
    , m_print(new QPushButton(StringTable::text(20440), this))
    , m_preview(new QPushButton(StringTable::text(20441), this))
    , m_pdf(new QPushButton(StringTable::text(20442), this))
{
    setObjectName(QStringLiteral("CMailingPostalDlg"));
    HelpTopics::attach(this, [] { return QStringLiteral("MenuEditMailPost"); });
    setWindowTitle(StringTable::text(20443));
    m_modes[1]->setChecked(true);
    auto* layout = new QVBoxLayout(this);
    auto* envelopes = new QGroupBox(StringTable::text(20444), this);
    (new QVBoxLayout(envelopes))->addWidget(m_panel);
    m_panel->setParent(envelopes);
    layout->addWidget(envelopes);
    auto* contacts = new QGroupBox(StringTable::text(20445), this);
    auto* contactsLayout = new QVBoxLayout(contacts);
    m_picker->setParent(contacts);
    contactsLayout->addWidget(m_picker);
    auto* modes = new QHBoxLayout;
    // All three move to the same box, so they go on excluding one another and the check made above
    // holds.
    for (QRadioButton* b : m_modes) {
        b->setParent(contacts);
        modes->addWidget(b);
    }
    contactsLayout->addLayout(modes);
    layout->addWidget(contacts);
    auto* buttons = new QHBoxLayout;
    auto* close = new QPushButton(StringTable::text(20405), this);
    buttons->addStretch();
    for (QPushButton* b : {m_print, m_preview, m_pdf, close})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(m_picker, &ContactPicker::selectionChanged, this, &CMailingPostalDlg::updateButtons);
    connect(m_print, &QPushButton::clicked, this, [this] { print(EnvelopePrinting::Target::Printer); });
    connect(m_preview, &QPushButton::clicked, this, [this] { print(EnvelopePrinting::Target::Preview); });
    connect(m_pdf, &QPushButton::clicked, this, [this] { print(EnvelopePrinting::Target::Pdf); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    updateButtons();
}

void CMailingPostalDlg::updateButtons()
{
    // The mode plays no part here, which is why the radio buttons are not connected to this
    // method.
    const bool any = !m_picker->selectedContacts().isEmpty();
    for (QPushButton* b : {m_print, m_preview, m_pdf})
        b->setEnabled(any);
}

QStringList CMailingPostalDlg::addresses() const
{
    QList<const CAbonne*> contacts;
    // These pointers refer to the document's own contacts and are used only within this call.
    for (int index : m_picker->selectedContacts())
        contacts.append(&m_document.contacts[index]);
    // The number is cast to MailingMode without a check, so the button order must match that enum.
    // The first button gives 0, the third 2, and anything else 1, the mode checked at the start.
    const int mode = m_modes[0]->isChecked() ? 0 : m_modes[2]->isChecked() ? 2 : 1;
    return EnvelopeLayout::mailingAddresses(contacts, static_cast<EnvelopeLayout::MailingMode>(mode), m_countries);
}

bool CMailingPostalDlg::print(EnvelopePrinting::Target target)
{
    const int index = m_panel->formatIndex();
    // The buttons follow the contact selection only, so a missing format has to be caught here;
    // the contact test covers direct calls.
    if (index < 0 || m_picker->selectedContacts().isEmpty())
        return false;
    const QStringList blocks = addresses();
    if (blocks.isEmpty()) {
        // In "Liste d'impression" mode, contacts whose addresses carry no print flag give none.
        MessageBoxes::inform(this, 20482);
        return false;
    }
    const CEnveloppe format = m_store.formats.formats[index];
    // The panel's header text travels beside the format instead of being written into it, so the
    // stored format keeps its own header.
    return EnvelopePrinting::print(this, format, m_panel->headerText(), blocks, m_panel->copies(), target, pdfPath);
}
