#pragma once

#include "duplicates/DuplicateFinder.h"

#include <QDialog>
#include <QHash>
#include <memory>

class ContactDocument;
class CountryTable;
class MergeHistory;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;

// "Doublons": the groups of contacts that look like one person, with the reasons, the contacts
// of the chosen group side by side, the contact to keep, and the merges of one group or of all,
// each after a confirmation. "Annuler la dernière fusion" (Ctrl+Z) undoes one merge at a time.
class CDoublonsDlg : public QDialog
{
    Q_OBJECT
public:
    CDoublonsDlg(ContactDocument& document, const CountryTable& countries, qint32 homeCountryId,
                 MergeHistory& history, QWidget* parent = nullptr);
    ~CDoublonsDlg() override;

    const QList<DuplicateGroup>& groups() const { return m_found; }

signals:
    // The contacts of the document changed (a merge or its undo): the window shows them again.
    void contactsChanged();

private:
    void search();
    void showGroup();
    void fillComparison();
    void keepChosen();
    void mergeGroup();
    void mergeAll();
    void undo();
    void updateButtons();
    int keptOf(int group) const;
    bool confirm(const QString& objectName, const QString& text);
    void warn(const QString& objectName, const QString& text);
    QList<std::pair<int, int>> planOf(int group) const;
    bool apply(const QList<std::pair<int, int>>& plan);

    ContactDocument& m_document;
    MergeHistory& m_history;
    std::unique_ptr<DuplicateFinder> m_finder;
    QList<DuplicateGroup> m_found;
    QHash<int, int> m_keep; // group row -> the contact the user chose to keep

    QListWidget* m_groupList = nullptr;
    QLabel* m_summary = nullptr;
    QLabel* m_reasons = nullptr;
    QComboBox* m_keepCombo = nullptr;
    QTableWidget* m_comparison = nullptr;
    QPushButton* m_merge = nullptr;
    QPushButton* m_mergeAll = nullptr;
    QPushButton* m_undo = nullptr;
};
