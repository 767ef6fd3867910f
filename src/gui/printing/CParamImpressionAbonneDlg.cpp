/*
 * Edits the contact sheet's settings on a private copy. The constructor reads m_sheet from the
 * store and builds the widgets from it; chooseFont() changes the font strings in that copy at
 * once, while the numbers stay in the spin boxes until accept() collects them and writes the whole
 * copy back. Fonts are known by a slot number from 0 to 2, and that number indexes the buttons,
 * the labels, fontOf() and defaultOf() alike.
 */
#include "printing/CParamImpressionAbonneDlg.h"

#include "app/SettingsStore.h"
#include "app/StringTable.h"
#include "help/HelpTopics.h"
#include "printing/FontChoice.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Returns a pointer into s, so callers can both read and replace the string; it is valid only
// while s lives. A slot other than 0 or 1 gives the phone font.
QString* fontOf(SheetSettings& s, int font)
{
    return font == 0 ? &s.nameFont : font == 1 ? &s.titleFont : &s.phoneFont;
}

const char* defaultOf(int font)
{
    return font == 0 ? FontString::SheetName : font == 1 ? FontString::SheetTitle : FontString::SheetPhone;
}

} // namespace

CParamImpressionAbonneDlg::CParamImpressionAbonneDlg(SettingsStore& settings, QWidget* parent)
    : QDialog(parent)
    , m_settings(settings)
    , m_sheet(SheetSettings::read(settings))
{
    setObjectName(QStringLiteral("CParamImpressionAbonneDlg"));
    HelpTopics::attach(this, [] { return QStringLiteral("MenuFilePrnParam"); });
    setWindowTitle(StringTable::text(20453));
    auto* layout = new QVBoxLayout(this);

    auto* fonts = new QGroupBox(StringTable::text(20468), this);
    auto* fontGrid = new QGridLayout(fonts);
    // Must keep the slot order of fontOf(): button i edits the font that fontOf(m_sheet, i)
    // returns.
    const int fontTexts[] = {20454, 20455, 20456};
    for (int i = 0; i < 3; ++i) {
        m_fontButtons[i] = new QPushButton(StringTable::text(fontTexts[i]), fonts);
        m_fontLabels[i] = new QLabel(fonts);
        fontGrid->addWidget(m_fontButtons[i], i, 0);
        fontGrid->addWidget(m_fontLabels[i], i, 1);
        connect(m_fontButtons[i], &QPushButton::clicked, this, [this, i] { chooseFont(i); });
    }
    layout->addWidget(fonts);

    // Must follow the order of the Field enum, because value i goes into m_boxes[i] and the boxes
    // are later addressed by Field.
    const int values[] = {m_sheet.photoWidth, m_sheet.photoHeight, m_sheet.marginLeft, m_sheet.marginRight,
                          m_sheet.marginTop, m_sheet.marginBottom, m_sheet.indent1, m_sheet.indent2};
    for (int i = 0; i < FieldCount; ++i) {
        m_boxes[i] = new QSpinBox(this);
        // The range has to come before the value, since a new spin box stops at 99. A stored 250
        // is shown as 200, and OK then stores 200.
        m_boxes[i]->setRange(0, 200);
        m_boxes[i]->setValue(values[i]);
    }
    struct Group
    {
        int title;
        QList<std::pair<int, Field>> rows;
    };
    const Group groups[] = {
        {20457, {{20458, PhotoWidth}, {20459, PhotoHeight}}},
        {20460, {{20461, MarginLeft}, {20462, MarginRight}, {20463, MarginTop}, {20464, MarginBottom}}},
        {20465, {{20466, Indent1}, {20467, Indent2}}}};
    for (const Group& g : groups) {
        auto* box = new QGroupBox(StringTable::text(g.title), this);
        auto* grid = new QGridLayout(box);
        int row = 0;
        for (const auto& [text, field] : g.rows) {
            auto* label = new QLabel(StringTable::text(text), box);
            label->setBuddy(m_boxes[field]);
            grid->addWidget(label, row, 0);
            // The box was created as a child of the dialog; adding it here makes the group box its
            // parent.
            grid->addWidget(m_boxes[field], row, 1);
            ++row;
        }
        layout->addWidget(box);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    describe();
}

void CParamImpressionAbonneDlg::describe()
{
    for (int i = 0; i < 3; ++i)
        m_fontLabels[i]->setText(FontString::describe(FontString::read(*fontOf(m_sheet, i), QString::fromLatin1(defaultOf(i)))));
}

void CParamImpressionAbonneDlg::chooseFont(int font)
{
    const QString chosen = FontChoice::choose(this, *fontOf(m_sheet, font), QString::fromLatin1(defaultOf(font)), true);
    // Empty means cancelled, so the previous font string stays.
    if (chosen.isEmpty())
        return;
    *fontOf(m_sheet, font) = chosen;
    describe();
}

void CParamImpressionAbonneDlg::accept()
{
    m_sheet.photoWidth = m_boxes[PhotoWidth]->value();
    m_sheet.photoHeight = m_boxes[PhotoHeight]->value();
    m_sheet.marginLeft = m_boxes[MarginLeft]->value();
    m_sheet.marginRight = m_boxes[MarginRight]->value();
    m_sheet.marginTop = m_boxes[MarginTop]->value();
    m_sheet.marginBottom = m_boxes[MarginBottom]->value();
    m_sheet.indent1 = m_boxes[Indent1]->value();
    m_sheet.indent2 = m_boxes[Indent2]->value();
    m_sheet.write(m_settings);
    // Comes last, because it closes the dialog with the Accepted result.
    QDialog::accept();
}
