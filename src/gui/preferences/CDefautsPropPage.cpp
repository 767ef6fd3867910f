/*
 * Builds the page that edits the default values for phones, contacts and addresses, and moves them
 * between its widgets and the settings store. The constructor only creates and arranges the
 * widgets; load() fills the lists and then shows the stored values, and save() writes the fields
 * back under the same keys. Countries are stored by id, the numbering rule and the country-at-end
 * choice by list position, and the envelope and photo as text. The picture table built in load()
 * is needed again by save() to turn the photo text back into its stored form.
 */
#include "preferences/CDefautsPropPage.h"

#include "app/DataFiles.h"
#include "app/DataFolder.h"
#include "app/SettingsStore.h"
#include "app/StringTable.h"
#include "editing/SubItemCombos.h"
#include "printing/EnvelopeFormats.h"
#include "telephony/CountryTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// For fixed choices: with no typing allowed, the value is the selected entry or nothing.
QComboBox* dropList(QWidget* parent)
{
    auto* list = new QComboBox(parent);
    list->setEditable(false);
    return list;
}

// For lists that also accept free text. NoInsert keeps a typed text in the edit field without
// adding it to the entries when Enter is pressed.
QComboBox* editableList(QWidget* parent)
{
    auto* list = new QComboBox(parent);
    list->setEditable(true);
    list->setInsertPolicy(QComboBox::NoInsert);
    return list;
}

// The entry carrying that country id; none selected when no entry has it.
void selectCountry(QComboBox* list, int id)
{
    list->setCurrentIndex(list->findData(id));
}

// No selection gives 0, the same value load() falls back on when the setting is absent. A stored
// id that the list lacks therefore shows as no selection and is saved as 0.
int selectedCountry(const QComboBox* list)
{
    return list->currentIndex() >= 0 ? list->currentData().toInt() : 0;
}

} // namespace

// The lists stay empty here, apart from being created, because their contents depend on files and
// settings that load() reads. The widgets are children of the page or its groups, so Qt deletes
// them with it.
CDefautsPropPage::CDefautsPropPage(SettingsStore& settings, const CountryTable& countries, QWidget* parent)
    : PreferencePage(settings, QStringLiteral("ConfigDefs"), parent), m_countries(countries)
{
    setObjectName(QStringLiteral("CDefautsPropPage"));
    m_zone = new QLineEdit(this);
    m_phoneCountry = dropList(this);
    m_numbering = dropList(this);
    m_phonePrint = new QCheckBox(StringTable::text(21139), this);
    m_photo = editableList(this);
    m_addressCountry = dropList(this);
    m_countryAtEnd = dropList(this);
    m_envelope = editableList(this);
    m_addressPrint = new QCheckBox(StringTable::text(21139), this);
    m_html = new QCheckBox(StringTable::text(21145), this);
    m_civilities = new QLineEdit(this);

    auto* header = new QLabel(StringTable::text(21134), this);
    header->setWordWrap(true);

    auto* phones = new QGroupBox(StringTable::text(21135), this);
    auto* phoneForm = new QFormLayout(phones);
    phoneForm->addRow(StringTable::text(21136), m_zone);
    phoneForm->addRow(StringTable::text(21137), m_phoneCountry);
    phoneForm->addRow(StringTable::text(21138), m_numbering);
    phoneForm->addRow(m_phonePrint);

    auto* contacts = new QGroupBox(StringTable::text(21140), this);
    auto* contactForm = new QFormLayout(contacts);
    contactForm->addRow(StringTable::text(21141), m_photo);

    auto* addresses = new QGroupBox(StringTable::text(21142), this);
    auto* addressForm = new QFormLayout(addresses);
    addressForm->addRow(StringTable::text(21137), m_addressCountry);
    addressForm->addRow(StringTable::text(21143), m_countryAtEnd);
    addressForm->addRow(StringTable::text(21144), m_envelope);
    addressForm->addRow(m_addressPrint);
    addressForm->addRow(m_html);

    auto* civilities = new QGroupBox(StringTable::text(21146), this);
    auto* civilityLayout = new QVBoxLayout(civilities);
    civilityLayout->addWidget(m_civilities);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(header);
    layout->addWidget(phones);
    layout->addWidget(contacts);
    layout->addWidget(addresses);
    layout->addWidget(civilities);
    layout->addStretch();
}

// Lists are filled before values are selected, since a selection can only find entries that are
// already there. Envelope and photo entries are appended without clearing, so a second call on the
// same page would list them twice.
void CDefautsPropPage::load()
{
    // Must come first: the photo entries and the display name below are both taken from this
    // table.
    m_pictures = DefaultPictures(DataFolder::path(), DataFiles::namesFile(m_settings));

    SubItemCombos::fillNumberingRules(m_numbering);
    SubItemCombos::fillCountryAtEnd(m_countryAtEnd);
    SubItemCombos::fillCountries(m_phoneCountry, &m_countries, 0);
    SubItemCombos::fillCountries(m_addressCountry, &m_countries, 0);
    EnvelopeFormats envelopes;
    envelopes.load(EnvelopeFormats::configuredPath(m_settings)); // unread: an empty list, no message
    m_envelope->addItems(envelopes.names());
    for (const DefaultPictures::Entry& entry : m_pictures.entries())
        m_photo->addItem(entry.displayName);

    m_zone->setText(m_settings.setting(QStringLiteral("DefaultZoneTel"), QString()));
    selectCountry(m_phoneCountry, m_settings.setting(QStringLiteral("DefaultPaysTel"), 0));
    SubItemCombos::select(m_numbering, m_settings.setting(QStringLiteral("RegleNumerotation"), 0));
    // Check boxes are stored as numbers: whatever is not 0 shows as checked, and save() writes
    // back 1 or 0.
    m_phonePrint->setChecked(m_settings.setting(QStringLiteral("DefaultImpTel"), 0) != 0);
    selectCountry(m_addressCountry, m_settings.setting(QStringLiteral("DefaultPaysAdr"), 0));
    const QString envelope = m_settings.setting(QStringLiteral("DefaultEnveloppeAdr"), QString());
    // An envelope missing from the list gives index -1, which empties the edit field. Setting the
    // text afterwards puts the stored name back, so a format that is no longer in the file is
    // still shown and saved. With "Large" stored and only "Small" listed, the index is -1 and the
    // field ends up showing "Large".
    m_envelope->setCurrentIndex(
        m_envelope->findText(envelope, Qt::MatchFixedString | Qt::MatchCaseSensitive));
    m_envelope->setEditText(envelope);
    m_addressPrint->setChecked(m_settings.setting(QStringLiteral("DefaultImpAdr"), 0) != 0);
    SubItemCombos::select(m_countryAtEnd, m_settings.setting(QStringLiteral("DefaultAddPaysAdr"), 0));
    m_html->setChecked(m_settings.setting(QStringLiteral("DefaultHTMLAdr"), 0) != 0);
    // The setting holds the stored name, while the list holds display names, so it is converted
    // before the search.
    const QString photo =
        m_pictures.displayName(m_settings.setting(QStringLiteral("DefaultPhotoAbonne"), QString()));
    m_photo->setCurrentIndex(m_photo->findText(photo, Qt::MatchFixedString | Qt::MatchCaseSensitive));
    m_photo->setEditText(photo);
    m_civilities->setText(m_settings.setting(QStringLiteral("CivilitesPersos"), QString()));
}

// Writes each field whether or not it was changed, so defaults shown by load() become stored
// values.
void CDefautsPropPage::save()
{
    m_settings.setSetting(QStringLiteral("DefaultZoneTel"), m_zone->text());
    m_settings.setSetting(QStringLiteral("DefaultPaysTel"), selectedCountry(m_phoneCountry));
    // currentIndex() is -1 when nothing is selected; it is stored as 0, the first entry.
    m_settings.setSetting(QStringLiteral("RegleNumerotation"), std::max(0, m_numbering->currentIndex()));
    m_settings.setSetting(QStringLiteral("DefaultImpTel"), m_phonePrint->isChecked() ? 1 : 0);
    m_settings.setSetting(QStringLiteral("DefaultPaysAdr"), selectedCountry(m_addressCountry));
    m_settings.setSetting(QStringLiteral("DefaultEnveloppeAdr"), m_envelope->currentText());
    m_settings.setSetting(QStringLiteral("DefaultImpAdr"), m_addressPrint->isChecked() ? 1 : 0);
    m_settings.setSetting(QStringLiteral("DefaultAddPaysAdr"), std::max(0, m_countryAtEnd->currentIndex()));
    m_settings.setSetting(QStringLiteral("DefaultHTMLAdr"), m_html->isChecked() ? 1 : 0);
    // Reverses the conversion made in load(), so that the setting keeps the stored name and not
    // the displayed one.
    m_settings.setSetting(QStringLiteral("DefaultPhotoAbonne"),
                          m_pictures.baseNameForText(m_photo->currentText()));
    m_settings.setSetting(QStringLiteral("CivilitesPersos"), m_civilities->text());
}
