/*
 * Lets the user choose an envelope format and adjust the header and copies of one print job. The
 * combo's rows mirror the store's formats, so a row number is also an index into them, and
 * refill() must run after any change to that list. formatChosen() copies the chosen format's
 * printer and header into the fields; the header typed afterwards belongs to the job and is not
 * written to the format. Both format buttons end by saving the store.
 */
#include "printing/EnvelopeJobPanel.h"

#include "app/StringTable.h"
#include "common/ModalGuard.h"
#include "printing/CEditFormatEnveloppeDlg.h"
#include "printing/CFormatsEnveloppeDlg.h"
#include "printing/EnvelopeFormatsStore.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

EnvelopeJobPanel::EnvelopeJobPanel(EnvelopeFormatsStore& store, SettingsStore& settings, const QString& preselect,
                                   QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_settings(settings)
    , m_format(new QComboBox(this))
    , m_printer(new QLineEdit(this))
    , m_header(new QPlainTextEdit(this))
    , m_copies(new QSpinBox(this))
    , m_list(new QPushButton(StringTable::text(20438), this))
    , m_edit(new QPushButton(StringTable::text(20439), this))
{
    m_printer->setReadOnly(true);
    m_copies->setRange(1, 999);
    m_copies->setValue(1);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    const std::pair<int, QWidget*> rows[] = {{20433, m_format}, {20434, m_printer}, {20435, m_header}, {20437, m_copies}};
    int row = 0;
    for (const auto& [text, widget] : rows) {
        auto* label = new QLabel(StringTable::text(text), this);
        label->setBuddy(widget);
        grid->addWidget(label, row, 0);
        grid->addWidget(widget, row, 1, 1, 2);
        ++row;
    }
    grid->addWidget(m_list, row, 1);
    grid->addWidget(m_edit, row, 2);
    connect(m_format, &QComboBox::currentIndexChanged, this, &EnvelopeJobPanel::formatChosen);
    connect(m_list, &QPushButton::clicked, this, &EnvelopeJobPanel::openList);
    connect(m_edit, &QPushButton::clicked, this, &EnvelopeJobPanel::editFormat);
    // Preselected by name, case ignored; none when no format has it.
    refill(m_store.formats.indexOf(preselect));
}

int EnvelopeJobPanel::formatIndex() const
{
    const int index = m_format->currentIndex();
    // The upper bound covers a combo that still shows more rows than the store holds.
    return index >= 0 && index < m_store.formats.count() ? index : -1;
}

QString EnvelopeJobPanel::headerText() const
{
    QString text = m_header->toPlainText();
    // The editor separates lines with \n, the formats with \r\n; formatChosen() does the reverse.
    return text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
}

int EnvelopeJobPanel::copies() const
{
    return m_copies->value();
}

void EnvelopeJobPanel::refill(int select)
{
    // Clearing and filling the combo would call formatChosen() for passing states. It runs once
    // afterwards instead, even if the row number is unchanged, and so reloads the header over any
    // typed text.
    m_format->blockSignals(true);
    m_format->clear();
    m_format->addItems(m_store.formats.names());
    // A position past the end selects nothing: if row 3 of four formats was selected and one was
    // deleted, 3 is no longer below the count and becomes -1.
    m_format->setCurrentIndex(select < m_store.formats.count() ? select : -1);
    m_format->blockSignals(false);
    formatChosen();
}

void EnvelopeJobPanel::formatChosen()
{
    const int index = formatIndex();
    m_edit->setEnabled(index >= 0);
    // Only the printer is emptied; the header text stays as it is.
    if (index < 0) {
        m_printer->clear();
        return;
    }
    const CEnveloppe& format = m_store.formats.formats[index];
    m_printer->setText(format.deviceName);
    m_header->setPlainText(QString(format.headerText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void EnvelopeJobPanel::openList()
{
    const int position = m_format->currentIndex();
    {
        CFormatsEnveloppeDlg dialog(m_store.formats, m_settings, this);
        if (onFormatsList)
            onFormatsList(dialog);
        else
            ModalGuard::exec(dialog);
    }
    // The same position again, whatever the list now holds; the file is saved when it changed.
    refill(position);
    m_store.save(m_settings, this);
}

void EnvelopeJobPanel::editFormat()
{
    const int index = formatIndex();
    if (index < 0)
        return;
    CEditFormatEnveloppeDlg editor(m_store.formats.formats[index], false, m_settings, this);
    if (onEditor)
        onEditor(editor);
    else
        ModalGuard::exec(editor);
    // Read from the dialog because onEditor returns nothing, so both branches are judged alike.
    if (editor.result() != QDialog::Accepted)
        return;
    // Removed and inserted again rather than overwritten, because an edited format may sort
    // elsewhere; refill() then selects its new index.
    m_store.formats.formats.removeAt(index);
    refill(m_store.formats.insertSorted(editor.format()));
    m_store.save(m_settings, this);
}
