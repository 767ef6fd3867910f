/*
 * Edits one TextBlock in a group box. The font and colour live in m_block, while the alignment and
 * position live in the widgets until block() merges the two; setBlock() fills both again. The font
 * and colour pickers change m_block only after a confirmed choice and then refresh the
 * description.
 */
#include "printing/TextBlockEditor.h"

#include "app/StringTable.h"
#include "printing/PrintFont.h"

#include <QButtonGroup>
#include <QColorDialog>
#include <QFontDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>

TextBlockEditor::TextBlockEditor(const QString& title, const TextBlock& block, QWidget* parent)
    : QGroupBox(title, parent)
    , m_block(block)
    , m_font(new QPushButton(StringTable::text(20416), this))
    , m_colour(new QPushButton(StringTable::text(20431), this))
    , m_align{new QRadioButton(StringTable::text(20417), this), new QRadioButton(StringTable::text(20418), this),
              new QRadioButton(StringTable::text(20419), this)}
    , m_left(new QSpinBox(this))
    , m_top(new QSpinBox(this))
    , m_description(new QLabel(this))
{
    auto* group = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i)
        group->addButton(m_align[i], i);
    // The range must be set before setBlock() below: a spin box starts with 0 to 99 and clamps, so
    // a left of -20 would become 0.
    for (QSpinBox* box : {m_left, m_top})
        box->setRange(-999, 999);
    auto* grid = new QGridLayout(this);
    grid->addWidget(m_font, 0, 0);
    grid->addWidget(m_colour, 0, 1);
    grid->addWidget(m_description, 0, 2, 1, 2);
    grid->addWidget(m_align[0], 1, 0);
    grid->addWidget(m_align[1], 1, 1);
    grid->addWidget(m_align[2], 1, 2);
    auto* leftLabel = new QLabel(StringTable::text(20420), this);
    leftLabel->setBuddy(m_left);
    auto* topLabel = new QLabel(StringTable::text(20421), this);
    topLabel->setBuddy(m_top);
    grid->addWidget(leftLabel, 2, 0);
    grid->addWidget(m_left, 2, 1);
    grid->addWidget(topLabel, 2, 2);
    grid->addWidget(m_top, 2, 3);
    connect(m_font, &QPushButton::clicked, this, &TextBlockEditor::pickFont);
    connect(m_colour, &QPushButton::clicked, this, &TextBlockEditor::pickColour);
    setBlock(block);
}

// Starts from m_block so that the fields without a control here are kept. An alignment of 5 is
// shown on the third button and therefore comes back as 2.
TextBlock TextBlockEditor::block() const
{
    TextBlock b = m_block;
    b.alignment = m_align[1]->isChecked() ? 1 : m_align[2]->isChecked() ? 2 : 0;
    b.left = m_left->value();
    b.top = m_top->value();
    return b;
}

void TextBlockEditor::setBlock(const TextBlock& block)
{
    m_block = block;
    // A value the file holds beyond 2 prints as right-aligned; it is shown so.
    m_align[block.alignment == 0 ? 0 : block.alignment == 1 ? 1 : 2]->setChecked(true);
    m_left->setValue(block.left);
    m_top->setValue(block.top);
    refresh();
}

void TextBlockEditor::refresh()
{
    m_description->setText(FontString::describe(PrintFont::fromBlock(m_block)));
}

void TextBlockEditor::pickFont()
{
    const TextBlock current = block();
    QFont font = PrintFont::fromBlock(current).toQFont();
    bool ok = false;
    if (chooseFont) {
        ok = chooseFont(font);
    } else {
        font = QFontDialog::getFont(&ok, font, this, QString(), QFontDialog::ScalableFonts);
    }
    if (!ok)
        return;
    // The snapshot from block() goes in first, so the alignment and position set in the widgets
    // are kept along with the new font.
    m_block = current;
    // A QFont carries no colour, so the block's own is passed along. The fields are copied back
    // one by one, which leaves the rest of the block's font as it was.
    const PrintFont chosen = PrintFont::fromQFont(font, PrintFont::fromBlock(current).color());
    m_block.font.setFace(chosen.face());
    m_block.font.weight = chosen.logFont.weight;
    m_block.font.italic = chosen.logFont.italic;
    m_block.font.underline = chosen.logFont.underline;
    m_block.font.strikeOut = chosen.logFont.strikeOut;
    m_block.pointSize = chosen.pointSize;
    // The size is in tenths of a point, hence 720 rather than 72, and 360 rounds to the nearest
    // pixel: 10 points at 96 dpi give (100 * 96 + 360) / 720 = 13, stored as -13. The 64-bit
    // product cannot overflow for a 32-bit size. Without a screen 96 dpi is used.
    const int dpi = screen() ? qRound(screen()->logicalDotsPerInchY()) : 96;
    m_block.font.height = -static_cast<qint32>((static_cast<qint64>(chosen.pointSize) * dpi + 360) / 720);
    // A width of 0 leaves the natural width to the font; the old width would distort the new face.
    m_block.font.width = 0;
    refresh();
}

void TextBlockEditor::pickColour()
{
    QColor colour = PrintFont::fromBlock(m_block).color();
    bool ok = false;
    if (chooseColour) {
        ok = chooseColour(colour);
    } else {
        colour = QColorDialog::getColor(colour, this);
        // The colour dialog has no ok flag: a cancelled one returns an invalid colour.
        ok = colour.isValid();
    }
    if (!ok)
        return;
    m_block = block();
    m_block.colour = PrintFont::colorRef(colour);
    refresh();
}
