/*
 * Builds the phone editor's form from a CTelephone and writes the widgets back into the dialog's
 * own copy when OK is pressed. The type combo drives the form: each change runs onTypeChanged,
 * which turns the zone field into a command field with a browse button, or back. The record given
 * to the constructor is left alone, so after a cancel the caller still has its old values.
 */
#include "editing/CEditionTelephoneDlg.h"

#include "app/StringTable.h"
#include "common/FileFilters.h"
#include "common/OkCancel.h"
#include "editing/SubItemCombos.h"
#include "editing/SubItemEditing.h"
#include "common/ModalGuard.h"
#include "help/HelpTopics.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CEditionTelephoneDlg::CEditionTelephoneDlg(const CTelephone& phone, bool editing, const CountryTable* countries,
                                           QWidget* parent)
    : QDialog(parent)
    , m_phone(phone)
    , m_type(new QComboBox(this))
    , m_annotation(new QLineEdit(phone.annotation, this))
    , m_number(new QLineEdit(phone.number, this))
    , m_zoneLabel(new QLabel(this))
    , m_zone(new QLineEdit(phone.zone, this))
    , m_browse(new QPushButton(StringTable::text(10237), this))
    , m_country(new QComboBox(this))
    , m_numbering(new QComboBox(this))
    , m_print(new QCheckBox(StringTable::text(10200), this))
{
    setObjectName(QStringLiteral("CEditionTelephoneDlg"));
    HelpTopics::attach(this, [editing] { return editing ? QStringLiteral("MenuSubEdit") : QStringLiteral("MenuSubNew"); });
    setWindowTitle(editing ? StringTable::text(10238) : StringTable::text(1045));

    // Each combo is filled before its value is selected: select looks the value up among the
    // entries and falls back to the first one when it finds none.
    SubItemCombos::fillPhoneTypes(m_type);
    SubItemCombos::select(m_type, phone.type);
    SubItemCombos::fillCountries(m_country, countries, phone.countryId);
    SubItemCombos::fillNumberingRules(m_numbering);
    SubItemCombos::select(m_numbering, phone.numberingRule);
    m_print->setChecked(phone.printFlag != 0);

    auto* grid = new QGridLayout;
    int row = 0;
    const auto addRow = [&](const QString& label, QWidget* field) {
        auto* l = new QLabel(label, this);
        l->setBuddy(field);
        grid->addWidget(l, row, 0);
        grid->addWidget(field, row, 1);
        ++row;
    };
    addRow(StringTable::text(10225), m_type);
    addRow(StringTable::text(10213), m_annotation);
    addRow(StringTable::text(10239), m_number);
    m_zoneLabel->setBuddy(m_zone);
    grid->addWidget(m_zoneLabel, row, 0);
    auto* zoneRow = new QHBoxLayout;
    zoneRow->addWidget(m_zone, 1);
    zoneRow->addWidget(m_browse);
    grid->addLayout(zoneRow, row, 1);
    ++row;
    addRow(StringTable::text(10240), m_country);
    addRow(StringTable::text(10241), m_numbering);
    grid->addWidget(m_print, row++, 1);

    auto* buttons = okCancelButtons(this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);

    // Connected only now, so filling and preselecting the type combo above does not run the slot
    // on a half-built form. The direct call below then sets the starting state.
    connect(m_type, &QComboBox::currentIndexChanged, this, &CEditionTelephoneDlg::onTypeChanged);
    connect(m_browse, &QPushButton::clicked, this, &CEditionTelephoneDlg::browse);
    onTypeChanged();
    m_number->setFocus();
}

void CEditionTelephoneDlg::onTypeChanged()
{
    // Only the presentation changes here. The zone text stays when the type switches, and the
    // disabled combos keep their selection, which accept() still reads.
    const bool command = SubItemCombos::value(m_type) == CTelephone::Command;
    m_zoneLabel->setText(StringTable::text(command ? 1115 : 1114));
    m_browse->setVisible(command);
    m_country->setEnabled(!command);
    m_numbering->setEnabled(!command);
}

void CEditionTelephoneDlg::browse()
{
    // Held until the file dialog has closed. A cancelled dialog returns an empty path, and the
    // text already in the field is then kept.
    ModalGuard::Scope guard;
    const QString path = QFileDialog::getOpenFileName(this, QString(), m_zone->text(),
                                                      FileFilters::fromText(StringTable::text(1057)));
    if (!path.isEmpty())
        m_zone->setText(path);
}

void CEditionTelephoneDlg::accept()
{
    m_phone.type = quint16(SubItemCombos::value(m_type));
    m_phone.annotation = m_annotation->text();
    m_phone.number = m_number->text();
    m_phone.zone = m_zone->text();
    m_phone.countryId = SubItemCombos::countryId(m_country);
    m_phone.numberingRule = quint16(SubItemCombos::value(m_numbering));
    m_phone.printFlag = m_print->isChecked() ? 1 : 0;
    // Runs after all the fields are copied, so it works on the complete new record, and before the
    // base accept() ends the dialog.
    SubItemEditing::applyPhoneType(m_phone);
    QDialog::accept();
}
