/*
 * Builds the dialing page and moves its values between the controls and a DialSettings record. The
 * constructor creates the controls; load fills them from a record read from the settings, and save
 * reads a record again, replaces what the page shows and writes it. Position ties the parts
 * together: a radio button's index is the stored device number, and labels and delays follow the
 * order of their arrays.
 */
#include "preferences/CNumerotationPropPage.h"

#include "app/StringTable.h"
#include "telephony/DialSettings.h"
#include "telephony/SerialModemPort.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

constexpr int kShortText = 16;
// A device path such as /dev/serial/by-id/usb-…-if00-port0 names a modem for good: it must fit whole.
constexpr int kDevicePath = 1024;

// A maxLength of 0 leaves Qt's own limit in place, as for m_wait; the other edits made here get 16
// or 64 characters.
QLineEdit* limitedEdit(QWidget* parent, int maxLength)
{
    auto* edit = new QLineEdit(parent);
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    return edit;
}

QComboBox* editableList(QWidget* parent, const QStringList& items, int maxLength = kShortText)
{
    auto* list = new QComboBox(parent);
    // lineEdit() is null until the box is editable, so this must come before the length is set.
    list->setEditable(true);
    // A typed text stays out of the drop-down list; currentText() still returns it for save.
    list->setInsertPolicy(QComboBox::NoInsert);
    list->addItems(items);
    list->lineEdit()->setMaxLength(maxLength);
    return list;
}

// A port or speed found in the list is selected; the stored text is shown in any case.
void showText(QComboBox* list, const QString& text)
{
    // The match ignores case and gives -1 when nothing fits. Changing the index replaces the edit
    // text, so setEditText has to come last, or a port missing from the list would show as empty.
    const int index = list->findText(text, Qt::MatchFixedString);
    list->setCurrentIndex(index);
    list->setEditText(text);
}

} // namespace

CNumerotationPropPage::CNumerotationPropPage(SettingsStore& settings, QWidget* parent)
    : PreferencePage(settings, QStringLiteral("ConfigNum"), parent)
{
    setObjectName(QStringLiteral("CNumerotationPropPage"));
    auto* use = new QGroupBox(StringTable::text(21130), this);
    auto* useLayout = new QVBoxLayout(use);
    // i is both the offset of the label (21116 to 21118) and the device number that save stores.
    for (int i = 0; i < 3; ++i) {
        m_device[i] = new QRadioButton(StringTable::text(21116 + i), use);
        useLayout->addWidget(m_device[i]);
    }

    m_prefix = limitedEdit(this, 64);
    m_suffix = limitedEdit(this, kShortText);
    m_cancel = limitedEdit(this, kShortText);
    m_pause = limitedEdit(this, kShortText);
    m_wait = limitedEdit(this, 0);
    m_port = editableList(this, SerialModemPort::portChoices(), kDevicePath);
    m_speed =
        editableList(this, {QStringLiteral("110"), QStringLiteral("300"), QStringLiteral("600"),
                            QStringLiteral("1200"), QStringLiteral("2400"), QStringLiteral("4800"),
                            QStringLiteral("9600"), QStringLiteral("14400"), QStringLiteral("19200"),
                            QStringLiteral("38400"), QStringLiteral("56000"), QStringLiteral("57600"),
                            QStringLiteral("115200"), QStringLiteral("128000"), QStringLiteral("256000")});
    auto* modem = new QGroupBox(StringTable::text(21116), this);
    auto* modemForm = new QFormLayout(modem);
    // Row i takes label 21119 + i: the prefix gets 21119, the speed 21125. A field inserted in the
    // middle shifts the labels after it. addRow also moves each field from the page into the
    // group.
    const QList<QWidget*> modemFields = {m_prefix, m_suffix, m_cancel, m_pause, m_wait, m_port, m_speed};
    for (int i = 0; i < modemFields.size(); ++i)
        modemForm->addRow(StringTable::text(21119 + i), modemFields[i]);

    auto* hangUp = new QGroupBox(StringTable::text(21131), this);
    auto* hangUpForm = new QFormLayout(hangUp);
    // Same order as m_delays: before, digit, pause, after. setValue clamps to these limits, so a
    // stored digit delay of 12000 shows as 10000, and OK then writes 10000.
    const int maxima[4] = {30000, 10000, 30000, 30000};
    for (int i = 0; i < 4; ++i) {
        m_delays[i] = new QSpinBox(hangUp);
        m_delays[i]->setRange(0, maxima[i]);
        hangUpForm->addRow(StringTable::text(21126 + i), m_delays[i]);
    }

    auto* legend = new QGroupBox(StringTable::text(21132), this);
    auto* legendLayout = new QVBoxLayout(legend);
    legendLayout->addWidget(new QLabel(StringTable::text(21133), legend));

    auto* grid = new QGridLayout(this);
    grid->addWidget(modem, 0, 0, 3, 1);
    grid->addWidget(use, 0, 1);
    grid->addWidget(hangUp, 1, 1);
    grid->addWidget(legend, 2, 1);
    // The empty row 3 takes the spare height, which keeps the groups together at the top.
    grid->setRowStretch(3, 1);
}

void CNumerotationPropPage::load()
{
    const DialSettings s = DialSettings::read(m_settings);
    // A stored number outside 0 to 2 would index past m_device; a 5, say, selects NoDialing
    // instead.
    const int device = s.device >= 0 && s.device < 3 ? s.device : int(DialSettings::NoDialing);
    m_device[device]->setChecked(true);
    m_prefix->setText(s.modemPrefix);
    m_suffix->setText(s.modemSuffix);
    m_cancel->setText(s.modemCancel);
    m_pause->setText(s.modemPause);
    m_wait->setText(s.modemWaitCarrier);
    showText(m_port, s.modemPort);
    showText(m_speed, s.modemSpeed);
    const int delays[4] = {s.delayBefore, s.delayNumber, s.delayPause, s.delayAfter};
    for (int i = 0; i < 4; ++i)
        m_delays[i]->setValue(delays[i]);
}

void CNumerotationPropPage::save()
{
    // Starts from the stored record, so that a field without a control on this page keeps its
    // value when the record is written.
    DialSettings s = DialSettings::read(m_settings);
    for (int i = 0; i < 3; ++i)
        if (m_device[i]->isChecked())
            s.device = i;
    s.modemPrefix = m_prefix->text();
    s.modemSuffix = m_suffix->text();
    s.modemCancel = m_cancel->text();
    s.modemPause = m_pause->text();
    s.modemWaitCarrier = m_wait->text();
    s.modemPort = m_port->currentText();
    s.modemSpeed = m_speed->currentText();
    s.delayBefore = m_delays[0]->value();
    s.delayNumber = m_delays[1]->value();
    s.delayPause = m_delays[2]->value();
    s.delayAfter = m_delays[3]->value();
    s.write(m_settings);
}
