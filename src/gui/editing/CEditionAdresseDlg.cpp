/*
 * Edits one address record in a form whose type combo decides which fields are open. The
 * constructor fills the widgets from a copy of the record, then onTypeChanged enables the fields
 * for the type, once by a direct call and again at each change. On OK, accept writes all the
 * fields back, the disabled ones included, and applyAddressType has the last word on the record.
 * The address text has its line ends converted on the way in and on the way out.
 */
#include "editing/CEditionAdresseDlg.h"

#include "app/StringTable.h"
#include "common/OkCancel.h"
#include "editing/SubItemCombos.h"
#include "editing/SubItemEditing.h"
#include "help/HelpTopics.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// The address text keeps CR LF line ends in the record; the editor shows plain line breaks.
QString toEditor(const QString& text)
{
    QString shown = text;
    // The pairs must go first: replacing single CRs first would turn one CR LF into two line
    // breaks.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(u'\r', u'\n');
    return shown;
}

QString fromEditor(const QString& text)
{
    QString stored = text;
    // All breaks are brought down to LF before they are expanded, so a CR LF already there does
    // not become CR CR LF. "a\r\nb\nc" becomes "a\nb\nc", then "a\r\nb\r\nc".
    stored.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    stored.replace(u'\r', u'\n');
    stored.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return stored;
}

} // namespace

CEditionAdresseDlg::CEditionAdresseDlg(const CAdresse& address, bool editing, const Owner& owner,
                                       const CountryTable* countries, const QStringList& envelopeFormats,
                                       QWidget* parent)
    : QDialog(parent)
    , m_address(address)
    , m_type(new QComboBox(this))
    , m_firstLineLabel(new QLabel(this))
    , m_firstLine(new QComboBox(this))
    , m_text(new QPlainTextEdit(this))
    , m_annotation(new QLineEdit(address.annotation, this))
    , m_country(new QComboBox(this))
    , m_countryAtEnd(new QComboBox(this))
    , m_envelope(new QComboBox(this))
    , m_print(new QCheckBox(StringTable::text(10200), this))
    , m_html(new QCheckBox(StringTable::text(10223), this))
{
    setObjectName(QStringLiteral("CEditionAdresseDlg"));
    HelpTopics::attach(this, [editing] { return editing ? QStringLiteral("MenuSubEdit") : QStringLiteral("MenuSubNew"); });
    setWindowTitle(editing ? StringTable::text(10224) : StringTable::text(1048));

    SubItemCombos::fillAddressTypes(m_type);
    SubItemCombos::select(m_type, address.type);

    m_firstLine->setEditable(true);
    m_firstLine->setInsertPolicy(QComboBox::NoInsert);
    m_firstLine->addItems(SubItemEditing::firstLineSuggestions(owner.civility, owner.firstName, owner.name));
    const int suggested = m_firstLine->findText(address.firstLine, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (suggested >= 0)
        m_firstLine->setCurrentIndex(suggested);
    // Needed even without a match: adding entries to an empty combo makes the first one current,
    // and its text would otherwise replace the stored first line.
    m_firstLine->setEditText(address.firstLine);

    m_text->setPlainText(toEditor(address.text));
    // Tab moves on to the next field instead of putting a tab character in the address.
    m_text->setTabChangesFocus(true);
    SubItemCombos::fillCountries(m_country, countries, address.countryId);
    SubItemCombos::fillCountryAtEnd(m_countryAtEnd);
    SubItemCombos::select(m_countryAtEnd, address.countryAtEnd);

    m_envelope->setEditable(true);
    m_envelope->setInsertPolicy(QComboBox::NoInsert);
    m_envelope->addItems(envelopeFormats);
    const int format = m_envelope->findText(address.envelopeFormat, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (format >= 0)
        m_envelope->setCurrentIndex(format);
    // As for the first line, a stored format that is not among those offered is still shown and
    // kept.
    m_envelope->setEditText(address.envelopeFormat);

    m_print->setChecked(address.printFlag != 0);
    m_html->setChecked(address.htmlFlag != 0);

    auto* grid = new QGridLayout;
    int row = 0;
    const auto addRow = [&](QLabel* label, QWidget* field) {
        label->setBuddy(field);
        grid->addWidget(label, row, 0, Qt::AlignTop);
        grid->addWidget(field, row, 1);
        ++row;
    };
    addRow(new QLabel(StringTable::text(10225), this), m_type);
    addRow(new QLabel(StringTable::text(10213), this), m_annotation);
    // This label is a member, unlike the others, because onTypeChanged rewrites its text.
    addRow(m_firstLineLabel, m_firstLine);
    addRow(new QLabel(StringTable::text(10226), this), m_text);
    addRow(new QLabel(StringTable::text(10227), this), m_country);
    addRow(new QLabel(StringTable::text(10228), this), m_countryAtEnd);
    addRow(new QLabel(StringTable::text(10229), this), m_envelope);
    grid->addWidget(m_print, row++, 1);
    grid->addWidget(m_html, row++, 1);

    auto* buttons = okCancelButtons(this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);

    connect(m_type, &QComboBox::currentIndexChanged, this, &CEditionAdresseDlg::onTypeChanged);
    // The type was selected before the connection was made, so no signal has set up the fields
    // yet.
    onTypeChanged();
    m_text->setFocus();
}

void CEditionAdresseDlg::onTypeChanged()
{
    const int type = SubItemCombos::value(m_type);
    // Starts from all fields enabled, and each branch then closes what its type does not use.
    // Going from web to e-mail thus reopens the first line. Only the enabled state changes; the
    // contents stay.
    for (QWidget* w : {static_cast<QWidget*>(m_firstLine), static_cast<QWidget*>(m_country),
                       static_cast<QWidget*>(m_envelope), static_cast<QWidget*>(m_countryAtEnd),
                       static_cast<QWidget*>(m_html)})
        w->setEnabled(true);
    m_firstLineLabel->setText(StringTable::text(1091));
    if (type == CAdresse::Email) {
        m_firstLineLabel->setText(StringTable::text(1092));
        m_country->setEnabled(false);
        m_envelope->setEnabled(false);
        m_countryAtEnd->setEnabled(false);
    } else if (type == CAdresse::Web) {
        m_firstLine->setEnabled(false);
        m_country->setEnabled(false);
        m_envelope->setEnabled(false);
        m_countryAtEnd->setEnabled(false);
        m_html->setEnabled(false);
    } else {
        // The HTML box stays open for the e-mail type alone.
        m_html->setEnabled(false);
    }
}

void CEditionAdresseDlg::accept()
{
    m_address.type = quint16(SubItemCombos::value(m_type));
    m_address.firstLine = m_firstLine->currentText();
    m_address.text = fromEditor(m_text->toPlainText());
    m_address.annotation = m_annotation->text();
    m_address.countryId = SubItemCombos::countryId(m_country);
    m_address.countryAtEnd = quint16(SubItemCombos::value(m_countryAtEnd));
    m_address.envelopeFormat = m_envelope->currentText();
    m_address.printFlag = m_print->isChecked() ? 1 : 0;
    m_address.htmlFlag = m_html->isChecked() ? 1 : 0;
    // Runs after the type and the other fields are stored, because it works on the finished
    // record.
    SubItemEditing::applyAddressType(m_address);
    QDialog::accept();
}
