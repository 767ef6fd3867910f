/*
 * Builds the page that edits the paths of the data files, the contact folder, and the signature
 * and attachments of mailings. Single paths are plain text settings, whereas the attachments are
 * stored as a count followed by numbered items. load() remembers how many items it found, and
 * save() uses that number to delete the old items before writing the new list. Browse buttons and
 * the "+" and "--" buttons change only the widgets; nothing is stored until save() runs.
 */
#include "preferences/CFichiersPropPage.h"

#include "app/SettingsStore.h"
#include "app/StringTable.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The count says how many numbered items to read; the two must be written together.
const QString kCount = QStringLiteral("MailingNbrAttachedFiles");
// Numbering starts at 0, so the third file is stored under "MailingAttachedFile#2".
const QString kItem = QStringLiteral("MailingAttachedFile#%1");

// A group holding one edit and its "..." button.
QGroupBox* singleFieldGroup(QWidget* parent, int titleId, QLineEdit* edit, QPushButton* button)
{
    auto* group = new QGroupBox(StringTable::text(titleId), parent);
    // Adding the widgets to this layout makes them children of the group, whatever parent they
    // were created with.
    auto* layout = new QHBoxLayout(group);
    layout->addWidget(edit);
    layout->addWidget(button);
    return group;
}

} // namespace

CFichiersPropPage::CFichiersPropPage(SettingsStore& settings, QWidget* parent)
    : PreferencePage(settings, QStringLiteral("ConfigFiles"), parent)
{
    setObjectName(QStringLiteral("CFichiersPropPage"));
    m_countries = new QLineEdit(this);
    m_names = new QLineEdit(this);
    m_envelopes = new QLineEdit(this);
    m_dataFolder = new QLineEdit(this);
    m_signature = new QLineEdit(this);
    m_attached = new QListWidget(this);
    // Allows several files to be selected and removed in one go.
    m_attached->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The horizontal scroll range follows the longest entry by itself.
    m_attached->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    auto* countryGroup = new QGroupBox(StringTable::text(21148), this);
    auto* countryGrid = new QGridLayout(countryGroup);
    auto* dataLabel = new QLabel(StringTable::text(21149), countryGroup);
    // The buddy receives the focus when the label's shortcut key is pressed.
    dataLabel->setBuddy(m_countries);
    auto* namesLabel = new QLabel(StringTable::text(21150), countryGroup);
    namesLabel->setBuddy(m_names);
    countryGrid->addWidget(dataLabel, 0, 0);
    countryGrid->addWidget(m_countries, 0, 1);
    countryGrid->addWidget(browseButton(m_countries, 1060), 0, 2);
    countryGrid->addWidget(namesLabel, 1, 0);
    countryGrid->addWidget(m_names, 1, 1);
    countryGrid->addWidget(browseButton(m_names, 1153), 1, 2);

    auto* folderButton = new QPushButton(QStringLiteral("..."), this);
    // Browsing starts from the folder in the field. An empty result means that nothing was picked,
    // and the field keeps its text.
    connect(folderButton, &QPushButton::clicked, this, [this] {
        const QString folder = pickFolder(this, m_dataFolder->text());
        if (!folder.isEmpty())
            m_dataFolder->setText(folder);
    });

    auto* mailing = new QGroupBox(StringTable::text(21153), this);
    auto* mailingGrid = new QGridLayout(mailing);
    auto* signatureLabel = new QLabel(StringTable::text(21154), mailing);
    signatureLabel->setBuddy(m_signature);
    auto* attachedLabel = new QLabel(StringTable::text(21155), mailing);
    attachedLabel->setBuddy(m_attached);
    auto* plus = new QPushButton(QStringLiteral("+"), mailing);
    auto* minus = new QPushButton(QStringLiteral("--"), mailing);
    connect(plus, &QPushButton::clicked, this, &CFichiersPropPage::addAttachedFile);
    connect(minus, &QPushButton::clicked, this, &CFichiersPropPage::removeSelectedFiles);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(plus);
    buttons->addWidget(minus);
    buttons->addStretch();
    mailingGrid->addWidget(signatureLabel, 0, 0);
    mailingGrid->addWidget(m_signature, 0, 1);
    mailingGrid->addWidget(browseButton(m_signature, 1081), 0, 2);
    mailingGrid->addWidget(attachedLabel, 1, 0, Qt::AlignTop);
    mailingGrid->addWidget(m_attached, 1, 1);
    mailingGrid->addLayout(buttons, 1, 2);

    auto* layout = new QVBoxLayout(this);
    auto* note = new QLabel(StringTable::text(21147), this);
    note->setWordWrap(true);
    layout->addWidget(note);
    layout->addWidget(countryGroup);
    layout->addWidget(singleFieldGroup(this, 21151, m_envelopes, browseButton(m_envelopes, 1068)));
    layout->addWidget(singleFieldGroup(this, 21152, m_dataFolder, folderButton));
    layout->addWidget(mailing);
}

// The path is added as picked, without a search for an equal entry, so one file can be listed
// twice.
void CFichiersPropPage::addAttachedFile()
{
    const QString path = pickFile(this, StringTable::text(1081), QString());
    if (path.isEmpty())
        return;
    // Creating the item with the list as parent appends it and gives the list ownership.
    auto* item = new QListWidgetItem(path, m_attached);
    // The old selection is dropped so that the new entry is the only one selected, and pressing
    // "--" next would remove just that one.
    m_attached->clearSelection();
    item->setSelected(true);
    m_attached->setCurrentItem(item);
    m_attached->scrollToItem(item);
}

void CFichiersPropPage::removeSelectedFiles()
{
    // selectedItems() returns a separate list, so deleting items does not disturb the loop.
    // Deleting an item also takes it out of the widget.
    const QList<QListWidgetItem*> selected = m_attached->selectedItems();
    for (QListWidgetItem* item : selected)
        delete item;
}

void CFichiersPropPage::load()
{
    m_countries->setText(m_settings.setting(QStringLiteral("CountryListFile"), QString()));
    m_names->setText(m_settings.setting(QStringLiteral("LanguageFile"), QString()));
    m_envelopes->setText(m_settings.setting(QStringLiteral("EnveloppesFile"), QString()));
    m_dataFolder->setText(m_settings.setting(QStringLiteral("DataFilesDefaultDir"), QString()));
    m_signature->setText(m_settings.setting(QStringLiteral("MailingSignatureFile"), QString()));
    // A negative count is read as 0. The number is kept for save(), which has to know how many
    // stored items to remove.
    m_oldAttachedCount = std::max(0, m_settings.setting(kCount, 0));
    // An item missing from the settings still gets a row, so the rows match the stored count.
    for (int i = 0; i < m_oldAttachedCount; ++i)
        m_attached->addItem(m_settings.setting(kItem.arg(i), QString()));
}

// The paths are stored exactly as typed, with no check that the files exist.
void CFichiersPropPage::save()
{
    m_settings.setSetting(QStringLiteral("CountryListFile"), m_countries->text());
    m_settings.setSetting(QStringLiteral("LanguageFile"), m_names->text());
    m_settings.setSetting(QStringLiteral("EnveloppesFile"), m_envelopes->text());
    m_settings.setSetting(QStringLiteral("DataFilesDefaultDir"), m_dataFolder->text());
    m_settings.setSetting(QStringLiteral("MailingSignatureFile"), m_signature->text());
    const QString section = QString::fromLatin1(SettingsStore::SettingsSection);
    // Removes the old items first, as the new list may be shorter. With three files loaded and one
    // removed, items 0 to 2 are deleted, the count becomes 2, and items 0 and 1 are written;
    // otherwise item 2 would stay behind in the settings.
    for (int i = 0; i < m_oldAttachedCount; ++i)
        m_settings.removeValue(section, kItem.arg(i));
    m_settings.setSetting(kCount, m_attached->count());
    for (int i = 0; i < m_attached->count(); ++i)
        m_settings.setSetting(kItem.arg(i), m_attached->item(i)->text());
}
