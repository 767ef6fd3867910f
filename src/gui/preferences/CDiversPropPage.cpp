/*
 * Builds the page for the address copy options, the reopening of the last file, the dossier editor
 * and the date format. The values come from three places: the four numbered boxes from the page's
 * own copy of the window options, the reload box and the editor from the settings store, and the
 * dates from the current DateText. save() updates the copy, which the caller fetches through
 * options(), writes the settings and puts the new date format in force.
 */
#include "preferences/CDiversPropPage.h"

#include "app/DateText.h"
#include "app/SettingsStore.h"
#include "app/StringTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CDiversPropPage::CDiversPropPage(SettingsStore& settings, const WindowPreferences& options, QWidget* parent)
    : PreferencePage(settings, QStringLiteral("ConfigMisc"), parent), m_options(options)
{
    setObjectName(QStringLiteral("CDiversPropPage"));
    auto* layout = new QVBoxLayout(this);
    // Box i takes string 21160 + i, so 21160 to 21163; load() and save() rely on the same
    // positions.
    for (int i = 0; i < 4; ++i) {
        m_options4[i] = new QCheckBox(StringTable::text(21160 + i), this);
        layout->addWidget(m_options4[i]);
    }
    m_reload = new QCheckBox(StringTable::text(21164), this);
    layout->addWidget(m_reload);

    m_editor = new QLineEdit(this);
    auto* editorGroup = new QGroupBox(StringTable::text(21165), this);
    auto* editorRow = new QHBoxLayout(editorGroup);
    editorRow->addWidget(m_editor);
    editorRow->addWidget(browseButton(m_editor, 1057));
    layout->addWidget(editorGroup);

    m_order = new QComboBox(this);
    // The position of an entry is the stored order number, so the entries must keep this sequence.
    m_order->addItems({StringTable::text(21169), StringTable::text(21170), StringTable::text(21171)});
    m_separator = new QComboBox(this);
    m_separator->setEditable(true);
    m_separator->setInsertPolicy(QComboBox::NoInsert);
    m_separator->addItems({QStringLiteral("/"), QStringLiteral("-"), QStringLiteral(".")});
    // Sized for its one character with room around it, not for the narrow items it lists.
    m_separator->setMinimumContentsLength(3);
    m_separator->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    auto* dates = new QGroupBox(StringTable::text(21166), this);
    auto* dateRow = new QHBoxLayout(dates);
    dateRow->addWidget(new QLabel(StringTable::text(21167), dates));
    dateRow->addWidget(m_order);
    dateRow->addWidget(new QLabel(StringTable::text(21168), dates));
    dateRow->addWidget(m_separator);
    dateRow->addStretch();
    layout->addWidget(dates);
    layout->addStretch();
}

void CDiversPropPage::load()
{
    // Set before the text, so that a longer separator is cut to its first character.
    m_separator->lineEdit()->setMaxLength(1);
    m_options4[0]->setChecked(m_options.symboliseCRInAddress != 0);
    m_options4[1]->setChecked(m_options.copyAddressWithFirstLine != 0);
    m_options4[2]->setChecked(m_options.copyAddressWithCountry != 0);
    m_options4[3]->setChecked(m_options.copyEmailWithAddbook != 0);
    m_reload->setChecked(m_settings.setting(QStringLiteral("ReloadLastOpenedFile"), 0) != 0);
    m_editor->setText(m_settings.setting(QStringLiteral("EditPadProgram"), QString()));
    const DateText& dates = DateText::current();
    m_separator->setEditText(dates.separator);
    // An order outside 0 to 2 shows the first entry: 3 becomes 0, while 2 stays 2.
    m_order->setCurrentIndex(dates.order >= 0 && dates.order < 3 ? dates.order : 0);
}

void CDiversPropPage::save()
{
    m_options.symboliseCRInAddress = m_options4[0]->isChecked() ? 1 : 0;
    m_options.copyAddressWithFirstLine = m_options4[1]->isChecked() ? 1 : 0;
    m_options.copyAddressWithCountry = m_options4[2]->isChecked() ? 1 : 0;
    m_options.copyEmailWithAddbook = m_options4[3]->isChecked() ? 1 : 0;
    // Kept in both places: the window options carry the choice to the caller, and the setting is
    // what load() reads next time.
    m_options.reloadLastOpenedFile = m_reload->isChecked();
    m_settings.setSetting(QStringLiteral("ReloadLastOpenedFile"), m_reload->isChecked() ? 1 : 0);
    m_settings.setSetting(QStringLiteral("EditPadProgram"), m_editor->text());

    // Starting from the current format is what preserves the old separator when the field is
    // empty: with "/" in force, an empty field still stores "/".
    DateText dates = DateText::current();
    // An emptied separator would run the numbers together, and no date could be read back.
    const QString separator = m_separator->currentText();
    if (!separator.isEmpty())
        dates.separator = separator;
    dates.order = m_order->currentIndex();
    m_settings.setSetting(QStringLiteral("SeparatorDates"), dates.separator);
    m_settings.setSetting(QStringLiteral("FormatDates"), dates.order);
    // The settings only record the format; this call makes it the current one for the running
    // program.
    DateText::setCurrent(dates);
}
