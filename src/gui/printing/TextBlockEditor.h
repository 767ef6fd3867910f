#pragma once

#include "printing/CEnveloppe.h"

#include <QGroupBox>

class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

// The controls of one text block of the format editor: font, colour, alignment and position.
class TextBlockEditor : public QGroupBox
{
    Q_OBJECT

public:
    TextBlockEditor(const QString& title, const TextBlock& block, QWidget* parent = nullptr);

    TextBlock block() const;
    void setBlock(const TextBlock& block);

    QPushButton* fontButton() const { return m_font; }
    QPushButton* colourButton() const { return m_colour; }
    QRadioButton* alignmentButton(int alignment) const { return m_align[qBound(0, alignment, 2)]; }
    QSpinBox* leftBox() const { return m_left; }
    QSpinBox* topBox() const { return m_top; }
    QLabel* description() const { return m_description; }

    // For tests: replace the font and colour dialogs.
    std::function<bool(QFont&)> chooseFont;
    std::function<bool(QColor&)> chooseColour;

private:
    void pickFont();
    void pickColour();
    void refresh();

    TextBlock m_block;
    QPushButton* m_font;
    QPushButton* m_colour;
    QRadioButton* m_align[3];
    QSpinBox* m_left;
    QSpinBox* m_top;
    QLabel* m_description;
};
