#pragma once

#include "interchange/CountryLookup.h"
#include "printing/PrintOutput.h"
#include "printing/SelectionLayout.h"

#include <QDialog>

class ContactDocument;
class CAbonne;
class ContactPicker;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class SettingsStore;

// Dialog 281: the memo list of chosen contacts. Fonts are stored as soon as they are chosen;
// margins start at 0 and are not stored; the dialog stays open after printing.
class CImpressionSelectionDlg : public QDialog
{
    Q_OBJECT

public:
    CImpressionSelectionDlg(SettingsStore& settings, const ContactDocument& document, const CountryLookup& countries,
                            int listEntry, const QList<int>& mainSelection, QWidget* parent = nullptr);

    ContactPicker* picker() const { return m_picker; }
    QRadioButton* phonesButton(int choice) const { return m_phones[choice]; }
    QRadioButton* addressesButton(int choice) const { return m_addresses[choice]; }
    QCheckBox* wrapBox() const { return m_wrap; }
    QSpinBox* marginBox(int i) const { return m_margins[i]; } // left, right, top, bottom
    QPushButton* fontButton(int font) const { return m_fontButtons[font]; }
    QLabel* fontLabel(int font) const { return m_fontLabels[font]; }
    QPushButton* printButton() const { return m_print; }
    QPushButton* previewButton() const { return m_preview; }
    QPushButton* pdfButton() const { return m_pdf; }

    // The choices of the dialog, laid out for a printer of that resolution.
    SelectionSettings selectionSettings(int dpiX, int dpiY) const;

    QString pdfPath; // for tests
    bool print(PrintOutput::Target target);

private:
    // Whether one of the contacts has a phone or an address to print with the choices made.
    bool anythingToPrint(const QList<const CAbonne*>& contacts) const;
    void chooseFont(int font);
    void describe();
    void updateButtons();

    SettingsStore& m_settings;
    const ContactDocument& m_document;
    CountryLookup m_countries;
    ContactPicker* m_picker;
    QRadioButton* m_phones[3];
    QRadioButton* m_addresses[3];
    QCheckBox* m_wrap;
    QSpinBox* m_margins[4];
    QPushButton* m_fontButtons[3];
    QLabel* m_fontLabels[3];
    QPushButton* m_print;
    QPushButton* m_preview;
    QPushButton* m_pdf;
};
