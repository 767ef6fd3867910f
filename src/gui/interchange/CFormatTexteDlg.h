#pragma once

#include "interchange/TextFormat.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

// The layout of a delimited text file, for its export or its import: the chosen fields of each
// record in order, the field and record separators, and (beyond the separators of old) the
// comma-separated form of spreadsheets. OK hands the layout to the work, which says whether
// the dialog closes; the export leaves it open for another file.
class CFormatTexteDlg : public QDialog
{
    Q_OBJECT
public:
    enum class Mode { Export, Import };

    struct Choice
    {
        TextFormat format;
        bool csv = false;
        bool recreateLists = false;
    };
    using Runner = std::function<bool(const Choice& choice)>;

    CFormatTexteDlg(Mode mode, Runner runner, QWidget* parent = nullptr);

    Choice choice() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void addType();
    void removeEntry();
    void moveEntry(int by);
    void updateButtons();
    void normaliseNumber();
    void run();
    QString entryText(const TextFieldEntry& entry) const;

    Mode m_mode;
    Runner m_runner;
    QList<TextFieldEntry> m_entries;
    QListWidget* m_types;
    QListWidget* m_chosen;
    QPushButton* m_add;
    QPushButton* m_remove;
    QPushButton* m_up;
    QPushButton* m_down;
    QLabel* m_numberLabel;
    QSpinBox* m_number;
    QComboBox* m_fieldSeparator;
    QLineEdit* m_fieldOther;
    QComboBox* m_recordSeparator;
    QLineEdit* m_recordOther;
    QCheckBox* m_csv;
    QCheckBox* m_recreateLists;
};
