/*
 * Edits one country in a form and leaves the table untouched. The constructor copies the country
 * into the fields, country() builds a new one from them, and accept() lets the dialog close only
 * when that result passes CountryEditing::check(). The caller reads country() after an accepted
 * run and stores it itself. The table is held by reference for the checks, so it must outlive the
 * dialog.
 */
#include "telephony/CEditionPaysDlg.h"
#include "common/AccessibleNames.h"

#include "app/StringTable.h"
#include "help/HelpTopics.h"
#include "telephony/CountryEditing.h"
#include "telephony/CountryRuleLegend.h"
#include "common/MessageBoxes.h"
#include "common/OkCancel.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kNameLimit = 64;
constexpr int kIdLimit = 4;
constexpr int kRuleLimit = 32;

} // namespace

CEditionPaysDlg::CEditionPaysDlg(const CCountry& country, bool adding, int ownIndex, const CountryTable& table,
                                 QWidget* parent)
    : QDialog(parent), m_table(table), m_original(country), m_adding(adding), m_ownIndex(ownIndex)
{
    setObjectName(QStringLiteral("CEditionPaysDlg"));
    setWindowTitle(adding ? StringTable::text(1063) : StringTable::text(20739));
    // setMaxLength() also cuts text already in the field, so a longer stored value shows
    // shortened.
    const auto edit = [this](const QString& text, int limit) {
        auto* field = new QLineEdit(text, this);
        field->setMaxLength(limit);
        return field;
    };
    m_name = edit(country.Name, kNameLimit);
    m_id = edit(country.ID == 0 ? QStringLiteral("0") : QString::number(quint32(country.ID)), kIdLimit);
    // Whether the ID may be changed is decided once, here; country() later goes by the field's
    // enabled state.
    m_id->setEnabled(CountryEditing::idEditable(adding, country.ID));
    m_intlCode = edit(country.IntlCode, kRuleLimit);
    m_intlSubCode = edit(country.IntlSubCode, kRuleLimit);
    m_exitPrefix = edit(country.ExitPrefix, kRuleLimit);
    m_local = edit(country.RuleLocal, kRuleLimit);
    m_longDistance = edit(country.RuleLongDistance, kRuleLimit);
    m_international = edit(country.RuleInternational, kRuleLimit);

    m_intlCode->setAccessibleName(AccessibleNames::plain(StringTable::text(20734)));
    // Both code fields share one form row whose label belongs to neither, so screen readers need a
    // name for each.
    m_intlSubCode->setAccessibleName(AccessibleNames::plain(StringTable::text(20734)) + QStringLiteral(" (2)"));
    auto* codes = new QHBoxLayout;
    codes->addWidget(m_intlCode);
    codes->addWidget(m_intlSubCode);
    auto* form = new QFormLayout;
    form->addRow(StringTable::text(20740), m_name);
    form->addRow(StringTable::text(20741), m_id);
    form->addRow(StringTable::text(20742), codes);
    form->addRow(StringTable::text(20743), m_exitPrefix);
    form->addRow(StringTable::text(20727), m_local);
    form->addRow(StringTable::text(20728), m_longDistance);
    form->addRow(StringTable::text(20744), m_international);

    QDialogButtonBox* buttons = okCancelButtons(this);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(countryRuleLegend(this, true));
    layout->addWidget(buttons);
}

CCountry CEditionPaysDlg::country() const
{
    // Starting from the original carries over whatever has no field here.
    CCountry c = m_original;
    c.Name = m_name->text();
    // A locked ID is taken from the original, not parsed back from the field, whose text may
    // differ: -1 is shown unsigned as 4294967295 and cut to 4294.
    c.ID = m_id->isEnabled() ? CountryEditing::idFromText(m_id->text()) : m_original.ID;
    c.IntlCode = m_intlCode->text();
    c.IntlSubCode = m_intlSubCode->text();
    c.ExitPrefix = m_exitPrefix->text();
    c.RuleLocal = m_local->text();
    c.RuleLongDistance = m_longDistance->text();
    c.RuleInternational = m_international->text();
    return c;
}

void CEditionPaysDlg::accept()
{
    // The check returns 0 when all is well, otherwise the message to show. Message 1053 concerns
    // the name; the others put the focus on the ID.
    if (const int message = CountryEditing::check(m_table, country(), m_adding, m_original.ID, m_ownIndex)) {
        MessageBoxes::warn(this, message);
        (message == 1053 ? m_name : m_id)->setFocus();
        // Returning without QDialog::accept() keeps the dialog open with what was typed.
        return;
    }
    QDialog::accept();
}

void CEditionPaysDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        HelpTopics::open(QStringLiteral("MiscinfNumtel"));
        return;
    }
    QDialog::keyPressEvent(event);
}
