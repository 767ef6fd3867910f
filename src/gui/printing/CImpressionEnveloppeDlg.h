#pragma once

#include "printing/EnvelopePrinting.h"

#include <QDialog>

class EnvelopeFormatsStore;
class EnvelopeJobPanel;
class QPlainTextEdit;
class QPushButton;
class SettingsStore;

// Dialog 254: one envelope for a typed address (mode 1, from the menu) or for a contact's
// postal address (mode 0).
class CImpressionEnveloppeDlg : public QDialog
{
    Q_OBJECT

public:
    CImpressionEnveloppeDlg(EnvelopeFormatsStore& store, SettingsStore& settings, int mode, const QString& format,
                            const QString& address, QWidget* parent = nullptr);

    int mode() const { return m_mode; }
    EnvelopeJobPanel* panel() const { return m_panel; }
    QPlainTextEdit* addressEdit() const { return m_address; }
    QPushButton* printButton() const { return m_print; }
    QPushButton* previewButton() const { return m_preview; }
    QPushButton* pdfButton() const { return m_pdf; }

    // For tests: the PDF file "PDF..." writes without asking.
    QString pdfPath;

    bool print(EnvelopePrinting::Target target);

private:
    EnvelopeFormatsStore& m_store;
    int m_mode;
    EnvelopeJobPanel* m_panel;
    QPlainTextEdit* m_address;
    QPushButton* m_print;
    QPushButton* m_preview;
    QPushButton* m_pdf;
};
