/*
 * Edits the list of files for the start-up check, with the list widget itself as the working copy.
 * The constructor fills it from the settings, adding and removing touch only the widget, and
 * accept() writes the result back. The question for a file goes through m_asker, so a caller can
 * replace the file dialog.
 */
#include "reminders/CVerificationAlarmesDlg.h"

#include "app/SettingsStore.h"
#include "app/StringTable.h"
#include "common/FileFilters.h"
#include "common/OkCancel.h"
#include "help/HelpTopics.h"
#include "reminders/AutorunList.h"
#include "common/ModalGuard.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QListWidget>
#include <QPushButton>

// An empty asker selects askContactFile(). The settings are held by reference and must outlive the
// dialog.
CVerificationAlarmesDlg::CVerificationAlarmesDlg(SettingsStore& settings, QWidget* parent, FileAsker asker)
    : QDialog(parent)
    , m_settings(settings)
    , m_asker(asker ? std::move(asker) : FileAsker(&CVerificationAlarmesDlg::askContactFile))
    , m_list(new QListWidget(this))
    , m_add(new QPushButton(StringTable::text(10258), this))
    , m_remove(new QPushButton(StringTable::text(10259), this))
{
    setObjectName(QStringLiteral("CVerificationAlarmesDlg"));
    HelpTopics::attach(this, [] { return QStringLiteral("MenuToolAlm"); });
    setWindowTitle(StringTable::text(10260));
    // Long paths scroll sideways rather than being cut.
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->setTextElideMode(Qt::ElideNone);
    m_list->addItems(AutorunList::read(settings));
    m_remove->setEnabled(false);
    // Buttons in a dialog are auto-default: after a click on one of these, Enter would press it
    // again instead of the dialog's default button.
    for (QPushButton* b : {m_add, m_remove})
        b->setAutoDefault(false);

    auto* buttons = okCancelButtons(this);
    auto* layout = new QGridLayout(this);
    layout->addWidget(m_list, 0, 0, 3, 1);
    layout->addWidget(m_add, 0, 1);
    layout->addWidget(m_remove, 1, 1);
    layout->setRowStretch(2, 1);
    layout->addWidget(buttons, 3, 0, 1, 2);
    resize(520, 260);

    connect(m_add, &QPushButton::clicked, this, &CVerificationAlarmesDlg::addFile);
    connect(m_remove, &QPushButton::clicked, this, &CVerificationAlarmesDlg::removeFile);
    connect(m_list, &QListWidget::itemSelectionChanged, this,
            [this] { m_remove->setEnabled(!m_list->selectedItems().isEmpty()); });
    // The first click of the double click has already selected the row, so removeFile() finds it
    // in the selection.
    connect(m_list, &QListWidget::itemDoubleClicked, this, &CVerificationAlarmesDlg::removeFile);
}

// The item texts are the paths themselves, in the order shown, and accept() saves them in that
// order.
QStringList CVerificationAlarmesDlg::files() const
{
    QStringList paths;
    for (int i = 0; i < m_list->count(); ++i)
        paths.append(m_list->item(i)->text());
    return paths;
}

QString CVerificationAlarmesDlg::askContactFile(QWidget* parent, const QString& startFolder)
{
    // The static file dialog does not go through ModalGuard::exec(), so the guard is held here
    // while it is open.
    ModalGuard::Scope guard;
    return QFileDialog::getOpenFileName(parent, QString(), startFolder,
                                        FileFilters::fromText(StringTable::text(1021)));
}

void CVerificationAlarmesDlg::addFile()
{
    const QString folder = m_settings.setting(QStringLiteral("DataFilesDefaultDir"), QString());
    QString path = m_asker(this, folder);
    if (path.isEmpty())
        return;
    // Only a name without an extension is completed: friends becomes friends.zka, while
    // friends.old stays as it is.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".zka");
    m_list->addItem(path);
}

void CVerificationAlarmesDlg::removeFile()
{
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty())
        return;
    // Deleting the item also takes it out of the widget. The selection is then cleared so that
    // another click on the button cannot remove a neighbour the user did not pick.
    delete selected.first();
    m_list->clearSelection();
    m_remove->setEnabled(false);
}

void CVerificationAlarmesDlg::accept()
{
    // Written before the dialog ends, so the settings are up to date when exec() returns Accepted.
    AutorunList::write(m_settings, files());
    QDialog::accept();
}
