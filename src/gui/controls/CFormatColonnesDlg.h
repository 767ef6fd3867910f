#pragma once

#include "controls/CGfxColumnSet.h"

#include <QDialog>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QSpinBox;

// "Format des colonnes": edits a copy of the catalogue, column by column (label, second label,
// sort format, alignment, width in characters). OK hands the copy back.
class CFormatColonnesDlg : public QDialog
{
    Q_OBJECT
public:
    CFormatColonnesDlg(const CGfxColumnSet& columns, QWidget* parent = nullptr);

    const CGfxColumnSet& columns() const { return m_copy; }
    // The width of an average character of the dialog's font, in pixels.
    int averageCharWidth() const;

    QListWidget* columnList() const { return m_list; }
    QLineEdit* labelEdit() const { return m_label; }
    QLineEdit* label2Edit() const { return m_label2; }
    QComboBox* formatBox() const { return m_format; }
    QSpinBox* widthBox() const { return m_width; }

    void accept() override;

private:
    void showColumn();
    void storeColumn();
    GfxColumnDef* currentDef();

    CGfxColumnSet m_copy;
    QListWidget* m_list;
    QLineEdit* m_label;
    QLineEdit* m_label2;
    QComboBox* m_format;
    QLabel* m_editKind;
    QButtonGroup* m_align;
    QRadioButton* m_alignButtons[3];
    QSpinBox* m_width;
    int m_shownId = -1;
};
