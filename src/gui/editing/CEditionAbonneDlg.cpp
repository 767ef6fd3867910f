/*
 * Edits one contact in a copy: the constructor loads its values into widgets, and accept writes
 * them back once a name is given. Sub-items from the add menu go straight into the copy, while the
 * text fields stay in their widgets until accept. The picture frame shows either the contact's own
 * photo or the default picture, depending on where the focus is. List membership lives in check
 * marks matched to the document's lists by row, so the box must be refilled whenever those lists
 * change.
 */
#include "editing/CEditionAbonneDlg.h"

#include "app/DataFiles.h"
#include "app/DataFolder.h"
#include "app/SettingsStore.h"
#include "app/StringTable.h"
#include "common/OkCancel.h"
#include "data/ContactDocument.h"
#include "editing/CGestionListesDlg.h"
#include "common/MessageBoxes.h"
#include "editing/ListEditing.h"
#include "editing/SubItemDialogs.h"
#include "common/ModalGuard.h"
#include "common/PhotoFrame.h"
#include "help/HelpTopics.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>

// An empty picture folder in the context means the data folder. The signals are connected only
// after the fields are filled, so that filling them does not run the slots; the updateFrame call
// at the end draws the first picture instead.
CEditionAbonneDlg::CEditionAbonneDlg(const CAbonne& contact, bool correcting, ContactDocument& document,
                                     const EditingContext& context, QWidget* parent)
    : QDialog(parent)
    , m_contact(contact)
    , m_correcting(correcting)
    , m_document(document)
    , m_context(context)
    , m_pictures(context.pictureFolder.isEmpty() ? DataFolder::path() : context.pictureFolder,
                 DataFiles::namesFile(context.settings))
    , m_civility(new QComboBox(this))
    , m_print(new QCheckBox(StringTable::text(10200), this))
    , m_name(new QLineEdit(contact.name, this))
    , m_firstName(new QLineEdit(contact.firstName, this))
    , m_annotation(new QLineEdit(contact.annotation, this))
    , m_profession(new QLineEdit(contact.profession, this))
    , m_company(new QLineEdit(contact.company, this))
    , m_service(new QLineEdit(contact.service, this))
    , m_defaultPhoto(new QComboBox(this))
    , m_lists(new QListWidget(this))
    , m_frame(new PhotoFrame(this))
    , m_defaultLabel(new QLabel(StringTable::text(10201), this))
    , m_photoButton(new QPushButton(StringTable::text(10202), this))
    , m_voiceButton(new QPushButton(StringTable::text(10203), this))
    , m_addButton(new QPushButton(StringTable::text(10204), this))
    , m_listsButton(new QPushButton(StringTable::text(10205), this))
    , m_photoMenu(new QMenu(StringTable::text(10206), this))
    , m_voiceMenu(new QMenu(StringTable::text(10207), this))
    , m_addMenu(new QMenu(StringTable::text(10208), this))
{
    setObjectName(QStringLiteral("CEditionAbonneDlg"));
    // Captured by value: a reference to the parameter would dangle if the topic were asked for
    // after construction.
    HelpTopics::attach(this, [correcting] { return correcting ? QStringLiteral("MenuEditEdit") : QStringLiteral("MenuEditNew"); });
    setWindowTitle(correcting ? StringTable::text(10209) : StringTable::text(1003));

    m_civility->setEditable(true);
    m_civility->setInsertPolicy(QComboBox::NoInsert);
    // The empty entry lets the user go back to no civility.
    m_civility->addItem(QString());
    m_civility->addItems(civilities(context.settings));
    // Set as text and not by index, so a civility that is not in the list is still shown and kept.
    m_civility->setEditText(contact.civility);

    // The combo is sorted by display name; DefaultPictures keeps the same order.
    m_defaultPhoto->setEditable(true);
    m_defaultPhoto->setInsertPolicy(QComboBox::NoInsert);
    for (const DefaultPictures::Entry& entry : m_pictures.entries())
        m_defaultPhoto->addItem(entry.displayName);
    const QString photoName = m_pictures.displayName(contact.defaultPhoto);
    const int photoIndex = m_defaultPhoto->findText(photoName, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // The index is -1 when the name is not in the list, which clears the edit text. The text
    // therefore has to be set after the index, not before.
    m_defaultPhoto->setCurrentIndex(photoIndex);
    m_defaultPhoto->setEditText(photoName);

    m_print->setChecked(contact.printFlag != 0);
    fillLists();

    m_frame->setMinimumSize(110, 110);
    // The focus decides what the frame shows, so the frame must not take it itself.
    m_frame->setFocusPolicy(Qt::NoFocus);
    m_defaultLabel->setAlignment(Qt::AlignCenter);
    // Hidden to match m_defaultShown, which starts as false; onFocusChanged acts only when that
    // flag changes.
    m_defaultLabel->hide();

    auto* fields = new QGridLayout;
    int row = 0;
    // Captures row by reference, so these calls and the direct use of row++ for the print box
    // share one counter. The buddy lets the label's shortcut key reach the field.
    const auto addRow = [&](const QString& label, QWidget* field) {
        auto* l = new QLabel(label, this);
        l->setBuddy(field);
        fields->addWidget(l, row, 0);
        fields->addWidget(field, row, 1);
        ++row;
    };
    addRow(StringTable::text(10210), m_civility);
    fields->addWidget(m_print, row++, 1);
    addRow(StringTable::text(10211), m_name);
    addRow(StringTable::text(10212), m_firstName);
    addRow(StringTable::text(10213), m_annotation);
    addRow(StringTable::text(10214), m_profession);
    addRow(StringTable::text(10215), m_company);
    addRow(StringTable::text(10216), m_service);
    addRow(StringTable::text(10217), m_defaultPhoto);

    auto* right = new QVBoxLayout;
    right->addWidget(m_frame, 1);
    right->addWidget(m_defaultLabel);
    right->addWidget(m_photoButton);
    right->addWidget(m_voiceButton);
    auto* listsLabel = new QLabel(StringTable::text(10218), this);
    listsLabel->setBuddy(m_lists);
    right->addWidget(listsLabel);
    right->addWidget(m_lists, 1);
    right->addWidget(m_listsButton);
    right->addWidget(m_addButton);

    auto* top = new QHBoxLayout;
    top->addLayout(fields, 2);
    top->addLayout(right, 1);
    auto* buttons = okCancelButtons(this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);
    // Push buttons in a dialog are auto-default, so without this Enter could press one of them
    // instead of OK.
    for (QPushButton* b : {m_photoButton, m_voiceButton, m_addButton, m_listsButton})
        b->setAutoDefault(false);

    m_addMenu->addAction(StringTable::text(10219), this, &CEditionAbonneDlg::addPhone);
    m_addMenu->addAction(StringTable::text(10220), this, &CEditionAbonneDlg::addAddress);
    m_addMenu->addAction(StringTable::text(10221), this, &CEditionAbonneDlg::addDate);
    m_addMenu->addAction(StringTable::text(10222), this, &CEditionAbonneDlg::addAlarm);

    connect(m_photoButton, &QPushButton::clicked, this, [this] { popUp(m_photoButton, m_photoMenu); });
    connect(m_voiceButton, &QPushButton::clicked, this, [this] { popUp(m_voiceButton, m_voiceMenu); });
    connect(m_addButton, &QPushButton::clicked, this, [this] { popUp(m_addButton, m_addMenu); });
    connect(m_listsButton, &QPushButton::clicked, this, &CEditionAbonneDlg::manageLists);
    connect(m_defaultPhoto, &QComboBox::currentTextChanged, this, &CEditionAbonneDlg::updateFrame);
    // The application reports focus moves of all its widgets, so the slot has to pick out those
    // that concern the default picture combo.
    connect(qApp, &QApplication::focusChanged, this, &CEditionAbonneDlg::onFocusChanged);

    updateFrame();
    m_name->setFocus();
}

CEditionAbonneDlg::~CEditionAbonneDlg()
{
    // The children lose the focus while they are destroyed; this object is no longer an editor then.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
}

QStringList CEditionAbonneDlg::civilities(const SettingsStore& settings)
{
    // The two semicolon lists are joined end to end: "A;B;" and "C;D" give four entries. Without a
    // semicolon at the join, B and C would become one entry. Empty pieces, such as the one after a
    // closing semicolon, are dropped.
    const QString all = StringTable::text(1156) + settings.setting(QStringLiteral("CivilitesPersos"), QString());
    return all.split(u';', Qt::SkipEmptyParts);
}

void CEditionAbonneDlg::showEvent(QShowEvent* event)
{
    // The photo and voice commands come with their own part; until they fill the menus the
    // buttons have nothing to offer.
    m_photoButton->setEnabled(!m_photoMenu->isEmpty());
    m_voiceButton->setEnabled(!m_voiceMenu->isEmpty());
    QDialog::showEvent(event);
}

// Rebuilds the rows from the document's lists and the ticks from the copy. Ticks not yet stored in
// the copy are lost.
void CEditionAbonneDlg::fillLists()
{
    m_lists->clear();
    for (const CListe& list : std::as_const(m_document.lists)) {
        // Giving the box as parent appends the item, so row i stands for list i. checkedMask
        // relies on that order.
        auto* item = new QListWidgetItem(list.name, m_lists);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(m_contact.isMemberOf(list.bit) ? Qt::Checked : Qt::Unchecked);
    }
}

quint64 CEditionAbonneDlg::checkedMask() const
{
    // One flag per row, in row order. With three rows and the first and third ticked, the flags
    // are true, false, true, and the mask stands for the first and third lists.
    QList<bool> checked;
    for (int i = 0; i < m_lists->count(); ++i)
        checked.append(m_lists->item(i)->checkState() == Qt::Checked);
    return ListEditing::maskOf(m_document.lists, checked);
}

void CEditionAbonneDlg::onFocusChanged(QWidget* /*old*/, QWidget* now)
{
    // The new widget is null when nothing in the application has the focus, which counts as
    // outside the combo. A child widget of the combo counts as the combo.
    const bool shown = now && (now == m_defaultPhoto || m_defaultPhoto->isAncestorOf(now));
    // Moves that neither enter nor leave the combo stop here, so the picture is not loaded again
    // for them.
    if (shown == m_defaultShown)
        return;
    m_defaultShown = shown;
    m_defaultLabel->setVisible(shown);
    updateFrame();
}

void CEditionAbonneDlg::updateFrame()
{
    if (!m_defaultShown) {
        m_frame->setImage(m_contact.photo);
        return;
    }
    CImage picture;
    // A text that matches no known picture gives a negative index; the frame then receives the
    // empty image instead of keeping the previous picture.
    const int index = m_pictures.indexOfText(m_defaultPhoto->currentText());
    if (index >= 0)
        picture.LoadFile(m_pictures.picturePath(index)); // an unreadable picture leaves the frame blank
    m_frame->setImage(picture);
}

void CEditionAbonneDlg::popUp(QPushButton* button, QMenu* menu)
{
    if (menu->isEmpty())
        return;
    // The point is the button's top right corner, so the menu opens beside it. exec returns only
    // when the menu has closed.
    menu->exec(button->mapToGlobal(QPoint(button->width(), 0)));
}

void CEditionAbonneDlg::addPhone()
{
    // The dialog works on the copy, so cancelling this editor also drops the new phone.
    SubItemDialogs::addPhone(this, m_contact, m_context);
}

void CEditionAbonneDlg::addAddress()
{
    // The suggestions follow the fields as they are now, not the copy.
    const CEditionAdresseDlg::Owner owner{m_civility->currentText(), m_firstName->text(), m_name->text()};
    SubItemDialogs::addAddress(this, m_contact, m_context, owner);
}

void CEditionAbonneDlg::addDate()
{
    SubItemDialogs::addDate(this, m_contact, m_context);
}

void CEditionAbonneDlg::addAlarm()
{
    SubItemDialogs::addAlarm(this, m_contact, m_context);
}

void CEditionAbonneDlg::manageLists()
{
    // The ticks go into the copy first, because fillLists will rebuild the rows from it. The mask
    // must also be current before listRemoved starts clearing bits in it.
    m_contact.listsMask = checkedMask();
    CGestionListesDlg dialog(m_document, this);
    // A deleted list's bit is free for the next new list, even within this same dialog: the copy
    // must drop it at once, or the contact would silently join that later list.
    connect(&dialog, &CGestionListesDlg::listRemoved, this, [this](quint64 bit) { m_contact.listsMask &= ~bit; });
    {
        ModalGuard::exec(dialog);
    }
    // Done whatever the dialog's result, since its changes reach the document at once and the rows
    // must match the lists again.
    fillLists();
    emit listsManaged();
}

void CEditionAbonneDlg::accept()
{
    // Tested before anything is written, so a refusal leaves the copy's fields as they were and
    // the dialog open.
    if (m_name->text().isEmpty()) {
        MessageBoxes::warn(this, 1026);
        m_name->setFocus();
        return;
    }
    m_contact.name = m_name->text();
    m_contact.civility = m_civility->currentText();
    m_contact.firstName = m_firstName->text();
    m_contact.annotation = m_annotation->text();
    m_contact.profession = m_profession->text();
    m_contact.company = m_company->text();
    m_contact.service = m_service->text();
    // The record holds a base name while the combo shows display names; this reverses the
    // conversion made in the constructor.
    m_contact.defaultPhoto = m_pictures.baseNameForText(m_defaultPhoto->currentText());
    m_contact.printFlag = m_print->isChecked() ? 1 : 0;
    m_contact.listsMask = checkedMask();
    // Comes last, so the copy is complete when the dialog closes and the caller reads contact().
    QDialog::accept();
}
