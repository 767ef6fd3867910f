#pragma once

#include "printing/ContactSheetLayout.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QSpinBox;
class SettingsStore;

// Dialog 322: the fonts, photo frame, margins and indents of the contact sheet. Works on copies;
// OK stores everything, Annuler nothing.
class CParamImpressionAbonneDlg : public QDialog
{
    Q_OBJECT

public:
    CParamImpressionAbonneDlg(SettingsStore& settings, QWidget* parent = nullptr);

    enum Field { PhotoWidth, PhotoHeight, MarginLeft, MarginRight, MarginTop, MarginBottom, Indent1, Indent2, FieldCount };
    QSpinBox* box(Field field) const { return m_boxes[field]; }
    QPushButton* fontButton(int font) const { return m_fontButtons[font]; }
    QLabel* fontLabel(int font) const { return m_fontLabels[font]; }
    const SheetSettings& sheetSettings() const { return m_sheet; }

    void accept() override;

private:
    void chooseFont(int font);
    void describe();

    SettingsStore& m_settings;
    SheetSettings m_sheet;
    QSpinBox* m_boxes[FieldCount];
    QPushButton* m_fontButtons[3];
    QLabel* m_fontLabels[3];
};
