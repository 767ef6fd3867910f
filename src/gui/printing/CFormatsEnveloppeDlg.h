#pragma once

#include <QDialog>
#include <functional>

class CEditFormatEnveloppeDlg;
class EnvelopeFormats;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class SettingsStore;

// Dialog 252: the list of envelope formats, working directly on the collection.
class CFormatsEnveloppeDlg : public QDialog
{
    Q_OBJECT

public:
    CFormatsEnveloppeDlg(EnvelopeFormats& formats, SettingsStore& settings, QWidget* parent = nullptr);

    QListWidget* list() const { return m_list; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* editButton() const { return m_edit; }
    QPushButton* deleteButton() const { return m_delete; }
    QPushButton* duplicateButton() const { return m_duplicate; }
    QLabel* printerLabel() const { return m_printer; }
    QPlainTextEdit* headerView() const { return m_header; }

    // For tests: called with each editor before it runs (a test fills it and closes it).
    std::function<void(CEditFormatEnveloppeDlg&)> onEditor;

    void selectFormat(int index);

private:
    void fill(int select);
    void selectionChanged();
    void add();
    void edit();
    void remove();
    void duplicate();
    bool runEditor(CEditFormatEnveloppeDlg& editor);

    EnvelopeFormats& m_formats;
    SettingsStore& m_settings;
    QListWidget* m_list;
    QPushButton* m_add;
    QPushButton* m_edit;
    QPushButton* m_delete;
    QPushButton* m_duplicate;
    QLabel* m_printer;
    QPlainTextEdit* m_header;
    QLabel* m_image;
};
