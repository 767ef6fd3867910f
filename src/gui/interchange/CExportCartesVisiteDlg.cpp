/*
 * Shows the options of the vCard export and passes them to a callback that does the exporting. The
 * constructor loads the values from the settings store into the controls; options() and form()
 * read them back from there, and both saving and exporting start from those two. The controls hold
 * the only copy of the choices while the dialog is open. Exporting closes the dialog only when the
 * callback agrees or none was given.
 */
#include "interchange/CExportCartesVisiteDlg.h"

#include "app/SettingsStore.h"
#include "app/StringTable.h"
#include "common/ModalGuard.h"
#include "help/HelpTopics.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The entries come from one text split at each bar. Empty entries at the end are dropped, so
// "A|B||" gives two; one in the middle stays, which keeps the indexes of the later choices. An
// empty text leaves the combo empty, with a current index of -1.
QComboBox* choices(QWidget* parent, int textId, const QString& name)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    QStringList items = StringTable::text(textId).split(u'|');
    while (!items.isEmpty() && items.last().isEmpty())
        items.removeLast();
    combo->addItems(items);
    return combo;
}

QCheckBox* check(QWidget* parent, int textId, const QString& name)
{
    auto* box = new QCheckBox(StringTable::text(textId), parent);
    box->setObjectName(name);
    return box;
}

} // namespace

const QString CExportCartesVisiteDlg::OneFileSetting = QStringLiteral("ExportVcardOptionOneFile");

// The settings are kept by reference and must outlive the dialog. Without an asker, the folder
// question goes to askFolder.
CExportCartesVisiteDlg::CExportCartesVisiteDlg(SettingsStore& settings, Exporter exporter, QWidget* parent,
                                               FolderAsker asker)
    : QDialog(parent)
    , m_settings(settings)
    , m_exporter(std::move(exporter))
    , m_asker(asker ? std::move(asker) : FolderAsker(&CExportCartesVisiteDlg::askFolder))
    , m_directory(new QLineEdit(this))
    , m_browse(new QPushButton(StringTable::text(21302), this))
    , m_form(choices(this, 21329, QStringLiteral("form")))
    , m_nameFormat(choices(this, 21304, QStringLiteral("nameFormat")))
    , m_emails(choices(this, 21306, QStringLiteral("emails")))
    , m_urls(choices(this, 21308, QStringLiteral("urls")))
    , m_addresses(choices(this, 21310, QStringLiteral("addresses")))
    , m_phones(choices(this, 21312, QStringLiteral("phones")))
    , m_photoFormat(choices(this, 21314, QStringLiteral("photoFormat")))
    , m_onlyWithEmail(check(this, 21315, QStringLiteral("onlyWithEmail")))
    , m_profession(check(this, 21316, QStringLiteral("profession")))
    , m_company(check(this, 21317, QStringLiteral("companyService")))
    , m_birthday(check(this, 21318, QStringLiteral("birthday")))
    , m_notes(check(this, 21319, QStringLiteral("notes")))
    , m_photo(check(this, 21320, QStringLiteral("photo")))
    , m_voice(check(this, 21321, QStringLiteral("voice")))
    , m_pgp(check(this, 21322, QStringLiteral("pgpKeys")))
    , m_mozilla(check(this, 21323, QStringLiteral("mozillaHtml")))
    , m_icq(check(this, 21324, QStringLiteral("icq")))
    , m_save(new QPushButton(StringTable::text(21325), this))
    , m_export(new QPushButton(StringTable::text(21326), this))
{
    setObjectName(QStringLiteral("CExportCartesVisiteDlg"));
    setWindowTitle(StringTable::text(21300));
    m_directory->setObjectName(QStringLiteral("directory"));
    m_browse->setObjectName(QStringLiteral("browse"));
    m_save->setObjectName(QStringLiteral("saveSettings"));
    m_export->setObjectName(QStringLiteral("export"));

    auto* grid = new QGridLayout;
    int row = 0;
    const auto addRow = [&](int labelId, QWidget* field) {
        auto* label = new QLabel(StringTable::text(labelId), this);
        label->setBuddy(field);
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
        ++row;
    };
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(m_directory, 1);
    folderRow->addWidget(m_browse);
    auto* folderLabel = new QLabel(StringTable::text(21301), this);
    folderLabel->setBuddy(m_directory);
    grid->addWidget(folderLabel, row, 0);
    grid->addLayout(folderRow, row, 1);
    ++row;
    addRow(21328, m_form);
    addRow(21303, m_nameFormat);
    addRow(21305, m_emails);
    addRow(21307, m_urls);
    addRow(21309, m_addresses);
    addRow(21311, m_phones);
    addRow(21313, m_photoFormat);

    auto* checks = new QVBoxLayout;
    // m_onlyWithEmail is left out on purpose of this column: it goes below, across the whole
    // width.
    for (QCheckBox* box : {m_profession, m_company, m_birthday, m_notes, m_photo, m_voice, m_pgp, m_mozilla, m_icq})
        checks->addWidget(box);
    checks->addStretch(1);

    auto* columns = new QHBoxLayout;
    columns->addLayout(grid, 1);
    columns->addLayout(checks);

    auto* buttons = new QDialogButtonBox(this);
    // The role does not close the dialog by itself, as the box's accepted signal is not connected;
    // closing is left to exportCards.
    buttons->addButton(m_export, QDialogButtonBox::AcceptRole);
    auto* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setText(StringTable::text(1066));
    buttons->addButton(m_save, QDialogButtonBox::ActionRole);
    m_export->setDefault(true);
    // Push buttons in a dialog are auto-default, so one that has the focus would take Enter.
    // Turning this off for these two leaves Enter to the export button.
    for (QPushButton* b : {m_browse, m_save})
        b->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(m_onlyWithEmail);
    layout->addWidget(buttons);

    connect(m_browse, &QPushButton::clicked, this, &CExportCartesVisiteDlg::browse);
    connect(m_save, &QPushButton::clicked, this, &CExportCartesVisiteDlg::saveSettings);
    connect(m_export, &QPushButton::clicked, this, &CExportCartesVisiteDlg::exportCards);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Must come after the combos are filled, since the form is checked against their entry count.
    showOptions(VcardExportOptions::load(settings), settings.setting(OneFileSetting, 0));
    m_directory->setFocus();
}

void CExportCartesVisiteDlg::showOptions(const VcardExportOptions& o, int form)
{
    m_directory->setText(o.directory);
    // A stored form outside the list falls back to 0: with three entries, 2 is kept, while 3 or -1
    // becomes 0.
    m_form->setCurrentIndex(form >= 0 && form < m_form->count() ? form : 0);
    m_nameFormat->setCurrentIndex(o.nameFormat);
    m_emails->setCurrentIndex(o.emails);
    m_urls->setCurrentIndex(o.urls);
    m_addresses->setCurrentIndex(o.addresses);
    m_phones->setCurrentIndex(o.phones);
    m_photoFormat->setCurrentIndex(o.photoFormat);
    m_onlyWithEmail->setChecked(o.onlyWithEmail);
    m_profession->setChecked(o.profession);
    m_company->setChecked(o.companyService);
    m_birthday->setChecked(o.birthday);
    m_notes->setChecked(o.notes);
    m_photo->setChecked(o.photo);
    m_voice->setChecked(o.voice);
    m_pgp->setChecked(o.pgpKeys);
    m_mozilla->setChecked(o.mozillaHtml);
    m_icq->setChecked(o.icq);
}

// The mirror of showOptions: an option added to one must be added to the other, or it is shown and
// then lost on saving. The file form is not part of the result and travels separately through
// form().
VcardExportOptions CExportCartesVisiteDlg::options() const
{
    VcardExportOptions o;
    o.directory = m_directory->text();
    o.nameFormat = m_nameFormat->currentIndex();
    o.emails = m_emails->currentIndex();
    o.urls = m_urls->currentIndex();
    o.addresses = m_addresses->currentIndex();
    o.phones = m_phones->currentIndex();
    o.photoFormat = m_photoFormat->currentIndex();
    o.onlyWithEmail = m_onlyWithEmail->isChecked();
    o.profession = m_profession->isChecked();
    o.companyService = m_company->isChecked();
    o.birthday = m_birthday->isChecked();
    o.notes = m_notes->isChecked();
    o.photo = m_photo->isChecked();
    o.voice = m_voice->isChecked();
    o.pgpKeys = m_pgp->isChecked();
    o.mozillaHtml = m_mozilla->isChecked();
    o.icq = m_icq->isChecked();
    return o;
}

bool CExportCartesVisiteDlg::oneFile() const
{
    // Forms 1 and 2 both count as one file; only 0 does not.
    return form() != CardPerContact;
}

int CExportCartesVisiteDlg::form() const
{
    // An empty combo reports -1, which becomes 0, CardPerContact.
    return std::max(0, m_form->currentIndex());
}

void CExportCartesVisiteDlg::saveSettings()
{
    // The options store themselves; the form is no part of them and needs its own setting.
    options().save(m_settings);
    m_settings.setSetting(OneFileSetting, form());
}

void CExportCartesVisiteDlg::browse()
{
    const QString folder = m_asker(this, m_directory->text());
    // An empty answer, as from a cancelled folder dialog, keeps the present directory. The chosen
    // one is shown in the platform's style: on Windows C:/Cards gets a backslash.
    if (!folder.isEmpty())
        m_directory->setText(QDir::toNativeSeparators(folder));
}

QString CExportCartesVisiteDlg::askFolder(QWidget* parent, const QString& startFolder)
{
    // The guard lives until the function returns, so it spans the whole modal folder dialog. An
    // asker given to the constructor replaces this function, guard included.
    ModalGuard::Scope guard;
    return QFileDialog::getExistingDirectory(parent, QString(), startFolder, QFileDialog::ShowDirsOnly);
}

void CExportCartesVisiteDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        HelpTopics::open(QStringLiteral("MenuFileExpVcard"));
        return;
    }
    // The other keys must reach QDialog, which handles Escape and Enter.
    QDialog::keyPressEvent(event);
}

void CExportCartesVisiteDlg::exportCards()
{
    // Without an exporter the dialog just accepts. With one, false keeps it open and its choices
    // intact, so the user can correct the folder and try again.
    if (!m_exporter || m_exporter(options(), form()))
        accept();
}
