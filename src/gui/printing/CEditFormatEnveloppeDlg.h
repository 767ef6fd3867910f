/*
 * Declares the editor that the format list opens for one envelope format, new or existing. The
 * dialog holds its own CEnveloppe by value, so the list can pass an element of its collection, run
 * the dialog, and read format() only when the result is Accepted; a cancelled run leaves the
 * collection as it was. The accessors give out the child widgets, so a caller can fill them in
 * before closing the dialog.
 */
#pragma once

#include "printing/CEnveloppe.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPrinter;
class QPushButton;
class QSpinBox;
class SettingsStore;
class TextBlockEditor;

// Dialog 253: edits a copy of an envelope format; the caller takes it back on OK.
class CEditFormatEnveloppeDlg : public QDialog
{
    Q_OBJECT

public:
    CEditFormatEnveloppeDlg(const CEnveloppe& format, bool creating, SettingsStore& settings,
                            QWidget* parent = nullptr);

    // Refers to a member, so the result is valid only while the dialog exists.
    // CFormatsEnveloppeDlg hands it to insertSorted() before its local editor goes out of scope.
    const CEnveloppe& format() const { return m_format; }

    QLineEdit* nameEdit() const { return m_name; }
    QPlainTextEdit* headerEdit() const { return m_headerText; }
    TextBlockEditor* headerBlock() const { return m_header; }
    TextBlockEditor* addressBlock() const { return m_address; }
    QLabel* printerLabel() const { return m_printer; }
    QPushButton* resetPrinterButton() const { return m_resetPrinter; }
    QPushButton* browseButton() const { return m_browse; }
    QPushButton* clearImageButton() const { return m_clearImage; }
    QPushButton* realSizeButton() const { return m_realSize; }
    QSpinBox* imageLeft() const { return m_imageLeft; }
    QSpinBox* imageTop() const { return m_imageTop; }
    QSpinBox* imageWidth() const { return m_imageWidth; }
    QSpinBox* imageHeight() const { return m_imageHeight; }
    QCheckBox* keepProportions() const { return m_keep; }

    // For tests: the printer chosen by "C&onfiguration..." (false: cancelled) and the picture
    // file chosen by "Parcouri&r" (empty: cancelled).
    std::function<bool(QPrinter&)> choosePrinter;
    std::function<QString()> chooseImageFile;

    // QDialog::accept() is virtual, so connections made to the base slot land here too.
    void accept() override;

private:
    void configurePrinter();
    void resetPrinter();
    void browseImage();
    void clearImage();
    void applyRealSize();
    void widthChanged();
    void heightChanged();
    void keepToggled();
    void showPrinter();
    void showImage();
    void collect();

    CEnveloppe m_format;
    // Held by reference: the store must outlive the dialog.
    SettingsStore& m_settings;
    bool m_guard = false;
    QLineEdit* m_name;
    QLabel* m_printer;
    QPushButton* m_configure;
    QPushButton* m_resetPrinter;
    QPlainTextEdit* m_headerText;
    TextBlockEditor* m_header;
    TextBlockEditor* m_address;
    QLabel* m_preview;
    QPushButton* m_browse;
    QPushButton* m_clearImage;
    QPushButton* m_realSize;
    QSpinBox* m_imageLeft;
    QSpinBox* m_imageTop;
    QSpinBox* m_imageWidth;
    QSpinBox* m_imageHeight;
    QCheckBox* m_keep;
};
