/*
 * Prints, previews or writes to PDF a single envelope, from a format chosen in an EnvelopeJobPanel
 * and an address the user can still alter. The buttons differ only in the target they give to
 * print(), which collects format, header, address and copies at that moment and hands them to
 * EnvelopePrinting. The address has "\n" line ends inside the text box and "\r\n" outside it, so
 * it is converted on the way in and again on the way out.
 */
#include "printing/CImpressionEnveloppeDlg.h"

#include "app/StringTable.h"
#include "help/HelpTopics.h"
#include "printing/EnvelopeFormatsStore.h"
#include "printing/EnvelopeJobPanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

CImpressionEnveloppeDlg::CImpressionEnveloppeDlg(EnvelopeFormatsStore& store, SettingsStore& settings, int mode,
                                                 const QString& format, const QString& address, QWidget* parent)
    : QDialog(parent)
    , m_store(store)
    , m_mode(mode)
    , m_panel(new EnvelopeJobPanel(store, settings, format, this))
    , m_address(new QPlainTextEdit(QString(address).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), this))
    , m_print(new QPushButton(StringTable::text(20440), this))
    , m_preview(new QPushButton(StringTable::text(20441), this))
    , m_pdf(new QPushButton(StringTable::text(20442), this))
{
    setObjectName(QStringLiteral("CImpressionEnveloppeDlg"));
    // The mode is captured by value because the topic may be asked for after the constructor has
    // returned.
    HelpTopics::attach(this, [mode] { return mode == 1 ? QStringLiteral("MenuEditPrnenv") : QStringLiteral("MenuSubUseaddr"); });
    setWindowTitle(StringTable::text(20432));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_panel);
    auto* label = new QLabel(StringTable::text(20436), this);
    label->setBuddy(m_address);
    layout->addWidget(label);
    layout->addWidget(m_address);
    auto* buttons = new QHBoxLayout;
    auto* close = new QPushButton(StringTable::text(20405), this);
    buttons->addStretch();
    for (QPushButton* b : {m_print, m_preview, m_pdf, close})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    // Enter triggers this button unless the focused widget uses the key itself, as the multi-line
    // address box does.
    m_print->setDefault(true);
    connect(m_print, &QPushButton::clicked, this, [this] { print(EnvelopePrinting::Target::Printer); });
    connect(m_preview, &QPushButton::clicked, this, [this] { print(EnvelopePrinting::Target::Preview); });
    connect(m_pdf, &QPushButton::clicked, this, [this] { print(EnvelopePrinting::Target::Pdf); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

bool CImpressionEnveloppeDlg::print(EnvelopePrinting::Target target)
{
    const int index = m_panel->formatIndex();
    // A negative index means there is no format to print with, and it must not reach
    // formats[index] below.
    if (index < 0)
        return false;
    // A copy: the header typed here is for this print only.
    const CEnveloppe format = m_store.formats.formats[index];
    // toPlainText() separates lines with "\n" alone, so the constructor's conversion is reversed:
    // "A\nB" becomes "A\r\nB".
    QString address = m_address->toPlainText();
    address.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    // The address goes in as a single block, just as typed, with no test for an empty box.
    return EnvelopePrinting::print(this, format, m_panel->headerText(), {address}, m_panel->copies(), target, pdfPath);
}
