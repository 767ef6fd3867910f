#pragma once

#include "common/CommandState.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <functional>

class CAbonne;
class CGfxListControl;
class ContactDocument;
class CountryTable;
class QComboBox;
class QFontComboBox;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class DossierEditor;
class SettingsStore;
class QTabWidget;
class QTextEdit;
class QToolBar;
class QWidget;

// The six tabs of the current contact: phones, addresses, dates and alarms, dossier, lists, keys.
class TabPages : public QObject
{
    Q_OBJECT
public:
    // shown gives the index of the contact shown on the right side, -1 for none.
    TabPages(const ContactDocument& document, SettingsStore& settings, std::function<int()> shown, QWidget* panel);

    QTabWidget* tabs() const { return m_tabs; }
    void declareColumns();
    // The four sub-item lists: phones, addresses, dates, alarms.
    QList<CGfxListControl*> subLists() const { return {m_phones, m_addresses, m_dates, m_alarms}; }
    CGfxListControl* phones() const { return m_phones; }
    CGfxListControl* addresses() const { return m_addresses; }
    CGfxListControl* dates() const { return m_dates; }
    CGfxListControl* alarms() const { return m_alarms; }
    // The list the sub-item commands act on: that of the shown tab, on tab 2 the one its radio
    // buttons choose; null on the other tabs.
    CGfxListControl* currentSubList() const;
    SubList subListOf(const CGfxListControl* list) const;
    QListWidget* listsCheck() const { return m_listsCheck; }
    QComboBox* keyTitles() const { return m_keyTitles; }
    QPlainTextEdit* keyText() const { return m_keyText; }
    QPushButton* keyButton(int index) const { return m_keyButtons.value(index); }
    // The command of each key button, in the order of keyButton().
    static QList<int> keyCommands();
    // The key buttons follow their commands' rules; the text is editable only with a key chosen.
    void updateKeyControls(const std::function<bool(int id)>& enabled, bool hasKey);

    // Fills the tabs from the shown contact (dossier, lists, keys; not the sub-item lists).
    void show();
    void refreshSubItems(const CountryTable& countries, bool symbolise, const QDateTime& now);
    // The key tab with that key chosen (-1: the first).
    void refreshKeys(int select);
    // The "Listes" tab's entries from the document's lists, checked for the shown contact.
    void refillLists();
    // Stores the key text when it was edited since shown; true when the secret changed.
    bool storeKey(CAbonne& contact);
    void selectTab(int tab);
    bool selectAllIn(QWidget* focus) const;
    // Writes out what is being typed in the dossier; dossierStored follows when it changed.
    void storeDossier();
    DossierEditor* dossier() const { return m_dossier; }

signals:
    void selectionChanged();
    // A changed column set of a sub-item list: it is filled again.
    void columnsChanged(CGfxListControl* list);
    void subListMenuRequested(CGfxListControl* list, const QPoint& globalPos);
    void subListDoubleClicked(SubList list, int row, int column);
    // The lists mask the "Listes" tab's check marks give.
    void listsChecked(quint64 mask);
    void keyCommand(int id);
    // The shown contact's dossier has a new stored value.
    void dossierStored(const QString& value);

private:
    QWidget* buildPhonesPage();
    QWidget* buildAddressesPage();
    QWidget* buildAlarmsPage();
    QWidget* buildDossierPage();
    QWidget* buildListsPage();
    QWidget* buildKeysPage();
    CGfxListControl* makeSubList(QWidget* page, const QString& name);
    void updateDossierIcon(bool hasContent);
    const CAbonne* shownContact() const;
    void showKeyText(const QString& secret);

    const ContactDocument& m_document;
    std::function<int()> m_shown;
    QTabWidget* m_tabs = nullptr;
    CGfxListControl* m_phones = nullptr;
    CGfxListControl* m_addresses = nullptr;
    CGfxListControl* m_dates = nullptr;
    CGfxListControl* m_alarms = nullptr;
    QRadioButton* m_datesRadio = nullptr;
    QRadioButton* m_alarmsRadio = nullptr;
    SettingsStore& m_settings;
    DossierEditor* m_dossier = nullptr;
    QListWidget* m_listsCheck = nullptr;
    QComboBox* m_keyTitles = nullptr;
    QPlainTextEdit* m_keyText = nullptr;
    QString m_keyShownAs; // the key text as the field gave it after showing it
    QList<QPushButton*> m_keyButtons;
    bool m_filling = false;
};
