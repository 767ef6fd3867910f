#pragma once

#include <QDialog>

class CountryTable;
class QLineEdit;
class QListWidget;
class QPushButton;

// "Liste des pays": the countries of the table in alphabetical order, with their codes and rules,
// to add, edit and delete. Names go to the names file at once; the caller writes the country
// file when the dialog closes.
class CListePaysDlg : public QDialog
{
    Q_OBJECT
public:
    CListePaysDlg(CountryTable& table, const QString& namesFile, QWidget* parent = nullptr);

    QListWidget* list() const { return m_list; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* editButton() const { return m_edit; }
    QPushButton* deleteButton() const { return m_delete; }
    QLineEdit* intlCodeField() const { return m_intlCode; }
    QLineEdit* localField() const { return m_local; }
    // True once the names file could not be written.
    bool namesFileFailed() const { return m_namesFailed; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void addCountry();
    void editCountry();
    void deleteCountry();
    void showSelected();
    int selectedIndex() const;
    void addItem(const QString& name, qint32 id, bool select);
    void writeName(qint32 id, const QString& name);
    void removeName(qint32 id);

    CountryTable& m_table;
    QString m_namesFile;
    bool m_namesFailed = false;
    QListWidget* m_list;
    QLineEdit* m_intlCode;
    QLineEdit* m_intlSubCode;
    QLineEdit* m_exitPrefix;
    QLineEdit* m_local;
    QLineEdit* m_longDistance;
    QLineEdit* m_international;
    QPushButton* m_add;
    QPushButton* m_edit;
    QPushButton* m_delete;
};
