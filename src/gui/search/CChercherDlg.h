#pragma once

#include "search/ContactSearch.h"

#include <QDialog>

class ContactDocument;
class DateLineEdit;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

// The modeless search window. Each "Chercher" narrows the contacts carrying the search mark with
// the one selected criterion; "R.A.&Z." marks every contact again. Its two buttons are disabled
// while any modal dialog of the program is open.
class CChercherDlg : public QDialog
{
    Q_OBJECT
public:
    CChercherDlg(ContactDocument& document, const ContactSearch::Context& context, QWidget* parent = nullptr);

    // The criterion the controls describe now (its text upper-cased, its date parsed).
    SearchCriterion criterion() const;
    void search();
    void resetMarks();

    QRadioButton* criterionButton(SearchCriterion::Kind kind) const { return m_radios[kind]; }
    QLineEdit* textEdit() const { return m_text; }
    QCheckBox* groupCheck(SearchCriterion::Group group) const;
    DateLineEdit* dateEdit() const { return m_date; }
    QListWidget* listsBox() const { return m_lists; }
    QPushButton* searchButton() const { return m_search; }
    QPushButton* resetButton() const { return m_reset; }
    QPushButton* closeButton() const { return m_close; }

signals:
    void searched();
    void resetDone();
    void closing();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void chooseIfNone(SearchCriterion::Kind first, SearchCriterion::Kind last, SearchCriterion::Kind choice);
    void onModalChanged(bool active);

    ContactDocument& m_document;
    ContactSearch::Context m_context;
    QRadioButton* m_radios[SearchCriterion::NotIn + 1] = {};
    QLineEdit* m_text;
    QCheckBox* m_groups[4] = {};
    DateLineEdit* m_date;
    QListWidget* m_lists;
    QPushButton* m_search;
    QPushButton* m_reset;
    QPushButton* m_close;
    bool m_closing = false;
};
