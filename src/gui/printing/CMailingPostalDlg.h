/*
 * Declares the dialog that turns a selection of contacts into a batch of envelopes. addresses()
 * can be called without printing; print() builds on it and returns false early when there is no
 * format, no chosen contact or no address block.
 */
#pragma once

#include "interchange/CountryLookup.h"
#include "printing/EnvelopePrinting.h"

#include <QDialog>

class ContactDocument;
class ContactPicker;
class EnvelopeFormatsStore;
class EnvelopeJobPanel;
class QPushButton;
class QRadioButton;
class SettingsStore;

// Dialog 326: one envelope for each chosen postal address of many contacts.
class CMailingPostalDlg : public QDialog
{
    Q_OBJECT

public:
    CMailingPostalDlg(EnvelopeFormatsStore& store, SettingsStore& settings, const ContactDocument& document,
                      const CountryLookup& countries, int listEntry, const QList<int>& mainSelection,
                      QWidget* parent = nullptr);

    EnvelopeJobPanel* panel() const { return m_panel; }
    ContactPicker* picker() const { return m_picker; }
    // The index is clamped to the array: -1 gives the first button and 5 the third.
    QRadioButton* modeButton(int mode) const { return m_modes[qBound(0, mode, 2)]; }
    QPushButton* printButton() const { return m_print; }
    QPushButton* previewButton() const { return m_preview; }
    QPushButton* pdfButton() const { return m_pdf; }

    // The composed address blocks the chosen contacts and mode give.
    QStringList addresses() const;

    QString pdfPath; // for tests
    bool print(EnvelopePrinting::Target target);

private:
    void updateButtons();

    EnvelopeFormatsStore& m_store;
    // The contacts are read at each call of addresses(), so the document must outlive the dialog.
    const ContactDocument& m_document;
    CountryLookup m_countries;
    EnvelopeJobPanel* m_panel;
    ContactPicker* m_picker;
    // The position is the mode number that addresses() casts to MailingMode.
    QRadioButton* m_modes[3];
    QPushButton* m_print;
    QPushButton* m_preview;
    QPushButton* m_pdf;
};
