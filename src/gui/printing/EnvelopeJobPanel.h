#pragma once

#include <QWidget>
#include <functional>

class CEditFormatEnveloppeDlg;
class CFormatsEnveloppeDlg;
class EnvelopeFormatsStore;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class SettingsStore;

// What dialogs 254 and 326 share: the format, its printer, the header, the copies and the two
// format buttons.
class EnvelopeJobPanel : public QWidget
{
    Q_OBJECT

public:
    EnvelopeJobPanel(EnvelopeFormatsStore& store, SettingsStore& settings, const QString& preselect,
                     QWidget* parent = nullptr);

    // -1 when no format is selected.
    int formatIndex() const;
    QString headerText() const;
    int copies() const;

    QComboBox* formatCombo() const { return m_format; }
    QLineEdit* printerField() const { return m_printer; }
    QPlainTextEdit* headerEdit() const { return m_header; }
    QSpinBox* copiesBox() const { return m_copies; }
    QPushButton* formatsButton() const { return m_list; }
    QPushButton* editButton() const { return m_edit; }

    // For tests: run instead of the modal formats list and editor.
    std::function<void(CFormatsEnveloppeDlg&)> onFormatsList;
    std::function<void(CEditFormatEnveloppeDlg&)> onEditor;

private:
    void formatChosen();
    void openList();
    void editFormat();
    void refill(int select);

    EnvelopeFormatsStore& m_store;
    SettingsStore& m_settings;
    QComboBox* m_format;
    QLineEdit* m_printer;
    QPlainTextEdit* m_header;
    QSpinBox* m_copies;
    QPushButton* m_list;
    QPushButton* m_edit;
};
