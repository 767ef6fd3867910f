#pragma once

#include "data/CAbonne.h"
#include "editing/DefaultPictures.h"
#include "editing/EditingContext.h"

#include <QDialog>

class ContactDocument;
class PhotoFrame;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;

// The contact editor. It works on a private copy of the contact, including the sub-items added
// through its "Ajouter" menu; contact() is what the caller takes back after OK. The lists
// management it opens changes the document's lists at once.
class CEditionAbonneDlg : public QDialog
{
    Q_OBJECT
public:
    CEditionAbonneDlg(const CAbonne& contact, bool correcting, ContactDocument& document,
                      const EditingContext& context, QWidget* parent = nullptr);
    ~CEditionAbonneDlg() override;

    const CAbonne& contact() const { return m_contact; }
    bool isCorrecting() const { return m_correcting; }

    QComboBox* civilityCombo() const { return m_civility; }
    QCheckBox* printCheck() const { return m_print; }
    QLineEdit* nameEdit() const { return m_name; }
    QLineEdit* firstNameEdit() const { return m_firstName; }
    QLineEdit* annotationEdit() const { return m_annotation; }
    QLineEdit* professionEdit() const { return m_profession; }
    QLineEdit* companyEdit() const { return m_company; }
    QLineEdit* serviceEdit() const { return m_service; }
    QComboBox* defaultPhotoCombo() const { return m_defaultPhoto; }
    QListWidget* listsBox() const { return m_lists; }
    PhotoFrame* photoFrame() const { return m_frame; }
    QLabel* defaultPhotoLabel() const { return m_defaultLabel; }
    QPushButton* addButton() const { return m_addButton; }
    QPushButton* listsButton() const { return m_listsButton; }
    // The "Photo" and "Voix" menus of the buttons; the photo and voice commands fill them.
    QMenu* photoMenu() const { return m_photoMenu; }
    QMenu* voiceMenu() const { return m_voiceMenu; }
    QMenu* addMenu() const { return m_addMenu; }
    // The copy, for the photo and voice commands that change it while the editor is open.
    CAbonne& editedContact() { return m_contact; }
    void refreshPhoto() { updateFrame(); }
    const DefaultPictures& defaultPictures() const { return m_pictures; }
    // The civilities the combo offers after its empty entry: text 1156, then "CivilitesPersos".
    static QStringList civilities(const SettingsStore& settings);

    void addPhone();
    void addAddress();
    void addDate();
    void addAlarm();
    void manageLists();

    void accept() override;

signals:
    // The lists management dialog ran: the main window refreshes its lists and its contact list.
    void listsManaged();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillLists();
    quint64 checkedMask() const;
    void onFocusChanged(QWidget* old, QWidget* now);
    void updateFrame();
    void popUp(QPushButton* button, QMenu* menu);

    CAbonne m_contact;
    bool m_correcting;
    ContactDocument& m_document;
    EditingContext m_context;
    DefaultPictures m_pictures;
    bool m_defaultShown = false;

    QComboBox* m_civility;
    QCheckBox* m_print;
    QLineEdit* m_name;
    QLineEdit* m_firstName;
    QLineEdit* m_annotation;
    QLineEdit* m_profession;
    QLineEdit* m_company;
    QLineEdit* m_service;
    QComboBox* m_defaultPhoto;
    QListWidget* m_lists;
    PhotoFrame* m_frame;
    QLabel* m_defaultLabel;
    QPushButton* m_photoButton;
    QPushButton* m_voiceButton;
    QPushButton* m_addButton;
    QPushButton* m_listsButton;
    QMenu* m_photoMenu;
    QMenu* m_voiceMenu;
    QMenu* m_addMenu;
};
