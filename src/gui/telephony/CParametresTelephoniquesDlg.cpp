/*
 * Lets the user edit the caller's location and manage its named configurations, with m_predef
 * standing between the widgets and the settings. The constructor fills the fields from the current
 * location; from then on showLocation and fields are the two directions between widgets and a
 * CallerLocation. Saving and deleting go to m_predef at the click and then rebuild the name list,
 * while the location itself is handed over in accept.
 */
#include "telephony/CParametresTelephoniquesDlg.h"
#include "common/AccessibleNames.h"

#include "app/StringTable.h"
#include "app/SettingsStore.h"
#include "editing/SubItemCombos.h"
#include "help/HelpTopics.h"
#include "telephony/CallerLocation.h"
#include "common/MessageBoxes.h"
#include "common/OkCancel.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CParametresTelephoniquesDlg::CParametresTelephoniquesDlg(const CountryTable& countries, SettingsStore& settings,
                                                         QWidget* parent)
    : QDialog(parent), m_settings(settings), m_predef(settings)
{
    setObjectName(QStringLiteral("CParametresTelephoniquesDlg"));
    setWindowTitle(StringTable::text(20719));
    m_configs = new QComboBox(this);
    m_configs->setEditable(true);
    // Without NoInsert, Enter in the editable box would add the typed text as an item although no
    // such configuration is stored. The items come from m_predef.names() alone.
    m_configs->setInsertPolicy(QComboBox::NoInsert);
    m_zone = new QLineEdit(this);
    m_country = new QComboBox(this);
    m_local = new QLineEdit(this);
    m_longDistance = new QLineEdit(this);
    m_international = new QLineEdit(this);
    m_save = new QPushButton(StringTable::text(20720), this);
    m_delete = new QPushButton(StringTable::text(20721), this);
    // Push buttons in a QDialog are auto-default unless told otherwise, so Enter in a field could
    // press Save or Delete.
    m_save->setAutoDefault(false);
    m_delete->setAutoDefault(false);

    m_configs->setAccessibleName(AccessibleNames::plain(StringTable::text(20722)));
    auto* configRow = new QHBoxLayout;
    configRow->addWidget(m_configs, 1);
    configRow->addWidget(m_save);
    configRow->addWidget(m_delete);
    auto* configForm = new QFormLayout;
    // A row of a layout has no field for its label's "&" to reach: the label is given the list.
    auto* configLabel = new QLabel(StringTable::text(20722), this);
    configLabel->setBuddy(m_configs);
    configForm->addRow(configLabel, configRow);

    auto* where = new QGroupBox(StringTable::text(20723), this);
    auto* whereForm = new QFormLayout(where);
    whereForm->addRow(StringTable::text(20724), m_zone);
    whereForm->addRow(StringTable::text(20725), m_country);
    auto* prefixes = new QGroupBox(StringTable::text(20726), this);
    auto* prefixForm = new QFormLayout(prefixes);
    prefixForm->addRow(StringTable::text(20727), m_local);
    prefixForm->addRow(StringTable::text(20728), m_longDistance);
    prefixForm->addRow(StringTable::text(20729), m_international);

    QDialogButtonBox* buttons = okCancelButtons(this);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(configForm);
    layout->addWidget(where);
    layout->addWidget(prefixes);
    layout->addWidget(buttons);

    const CallerLocation current = CallerLocation::current(m_settings);
    // The picker is filled before showLocation runs, because that looks the country up among the
    // picker's items.
    SubItemCombos::fillCountries(m_country, &countries, current.countryId);
    // Only the remembered name is put back here. The fields below show the current location, even
    // where it differs from the configuration stored under that name.
    refillNames(m_settings.setting(QStringLiteral("ParamsTelPredefConfig"), QString()));
    showLocation(current);

    // A configuration becomes the fields' content when its name is chosen in the list, not
    // while a name is being typed.
    connect(m_configs, &QComboBox::activated, this, [this](int index) {
        if (index >= 0)
            showLocation(m_predef.values(m_configs->itemText(index)));
    });
    connect(m_save, &QPushButton::clicked, this, &CParametresTelephoniquesDlg::saveConfig);
    connect(m_delete, &QPushButton::clicked, this, &CParametresTelephoniquesDlg::deleteConfig);
}

// The texts are taken as typed, without trimming. Both saveConfig and accept get their location
// from here.
CallerLocation CParametresTelephoniquesDlg::fields() const
{
    CallerLocation location;
    location.zone = m_zone->text();
    location.countryId = SubItemCombos::countryId(m_country);
    location.prefixLocal = m_local->text();
    location.prefixLongDistance = m_longDistance->text();
    location.prefixInternational = m_international->text();
    return location;
}

// Replaces zone, country and prefixes together, dropping what was typed in them. The configuration
// name is left alone.
void CParametresTelephoniquesDlg::showLocation(const CallerLocation& location)
{
    m_zone->setText(location.zone);
    const int index = m_country->findData(location.countryId);
    // A country the table does not hold leaves the picker without a selection.
    m_country->setCurrentIndex(index);
    m_local->setText(location.prefixLocal);
    m_longDistance->setText(location.prefixLongDistance);
    m_international->setText(location.prefixInternational);
}

void CParametresTelephoniquesDlg::refillNames(const QString& text)
{
    // Signals stay blocked so that nobody sees the states in between: filling the empty box
    // selects its first item. Index -1 undoes that but also clears the edit text, so the text has
    // to be set last.
    m_configs->blockSignals(true);
    m_configs->clear();
    m_configs->addItems(m_predef.names());
    m_configs->setCurrentIndex(-1);
    m_configs->setEditText(text);
    m_configs->blockSignals(false);
}

void CParametresTelephoniquesDlg::saveConfig()
{
    const QString name = m_configs->currentText();
    // Zero means saved; another value is the number of the message to show. A refusal returns
    // before the refill, so the typed name stays there to be corrected.
    if (const int message = m_predef.save(name, fields())) {
        MessageBoxes::warn(this, message);
        return;
    }
    refillNames(name);
}

void CParametresTelephoniquesDlg::deleteConfig()
{
    // The match ignores case, so typing "bureau" finds "Bureau" and remove gets the spelling in
    // the list. A name that matches nothing is passed as an empty string, and the answer of remove
    // decides whether a message appears.
    const int index = m_configs->findText(m_configs->currentText(), Qt::MatchFixedString);
    const QString selected = index >= 0 ? m_configs->itemText(index) : QString();
    if (const int message = m_predef.remove(selected)) {
        MessageBoxes::warn(this, message);
        return;
    }
    // The name field is emptied, but the location fields keep the values of the deleted
    // configuration.
    refillNames(QString());
}

void CParametresTelephoniquesDlg::accept()
{
    // The location and the name are handed over before QDialog::accept ends the dialog.
    m_predef.accept(fields(), m_configs->currentText());
    QDialog::accept();
}

void CParametresTelephoniquesDlg::reject()
{
    // Esc and closing the window also arrive here, not just the Cancel button.
    m_predef.cancel();
    QDialog::reject();
}

void CParametresTelephoniquesDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        HelpTopics::open(QStringLiteral("MenuToolParamtel"));
        return;
    }
    // Other keys must reach QDialog, which handles Enter and Esc.
    QDialog::keyPressEvent(event);
}
