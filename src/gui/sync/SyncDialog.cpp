/*
 * Runs a CardDAV synchronisation of one contact file from a form for server, user, password and
 * address book. A click passes startSync, which checks the entries and finds a password, typed or
 * from the keyring, and then runSync, which saves the entries and starts a ContactFileSync. One
 * run exists at a time: m_run is set while it works and m_readingSecret while the keyring is
 * asked, and either blocks a new start. The finished handler clears m_run, builds the result text,
 * keeps a typed password if asked and reports through syncFinished.
 */
#include "sync/SyncDialog.h"

#include "app/SettingsStore.h"
#include "app/StringTable.h"
#include "help/HelpTopics.h"
#include "secrets/SecretStore.h"
#include "sync/CardDavClient.h"
#include "sync/ContactFileSync.h"
#include "sync/SyncState.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString ServerKey = QStringLiteral("Server");
const QString UserKey = QStringLiteral("User");
const QString BookKey = QStringLiteral("AddressBook");

} // namespace

SyncDialog::SyncDialog(const QString& contactFile, SettingsStore& settings, VcardImportContext context, QWidget* parent)
    : QDialog(parent)
    , m_contactFile(contactFile)
    , m_settings(settings)
    , m_context(std::move(context))
{
    setObjectName(QStringLiteral("SyncDialog"));
    setWindowTitle(StringTable::text(20312));
    HelpTopics::attach(this, [] { return QStringLiteral("MenuToolSync"); });
    // Server, user and address book are kept per contact file, so each file can have its own
    // account.
    const QString section = settingsSection(contactFile);

    m_server = new QLineEdit(settings.readString(section, ServerKey), this);
    m_server->setPlaceholderText(QStringLiteral("https://"));
    m_user = new QLineEdit(settings.readString(section, UserKey), this);
    m_password = new QLineEdit(this);
    m_password->setEchoMode(QLineEdit::Password);
    m_addressBook = new QLineEdit(settings.readString(section, BookKey), this);
    m_addressBook->setPlaceholderText(StringTable::text(20317));
    m_keepPassword = new QCheckBox(StringTable::text(20335), this);
    m_keepPassword->setChecked(true);
    m_progress = new QProgressBar(this);
    m_progress->setVisible(false);
    m_result = new QLabel(this);
    m_result->setWordWrap(true);
    m_result->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* form = new QFormLayout;
    form->addRow(StringTable::text(20313), m_server);
    form->addRow(StringTable::text(20314), m_user);
    form->addRow(StringTable::text(20315), m_password);
    form->addRow(QString(), m_keepPassword);
    form->addRow(StringTable::text(20316), m_addressBook);

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    m_syncButton = m_buttons->addButton(StringTable::text(20318), QDialogButtonBox::ActionRole);
    m_syncButton->setDefault(true);
    // The two buttons differ in this flag alone, which tells the sync whether it may create an
    // address book.
    connect(m_syncButton, &QPushButton::clicked, this, [this] { startSync(false); });
    // Offered when the account has no address book (of that name): the server makes one.
    m_createButton = m_buttons->addButton(StringTable::text(20340), QDialogButtonBox::ActionRole);
    m_createButton->setVisible(false);
    connect(m_createButton, &QPushButton::clicked, this, [this] { startSync(true); });
    connect(m_buttons, &QDialogButtonBox::rejected, this, &SyncDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_progress);
    layout->addWidget(m_result);
    layout->addWidget(m_buttons);

    // A password already in the keyring need not be typed again; it stays bound to the server's
    // origin and the user it was kept for, and goes to no other.
    connect(m_server, &QLineEdit::textChanged, this, &SyncDialog::updatePasswordHint);
    connect(m_user, &QLineEdit::textChanged, this, &SyncDialog::updatePasswordHint);
    // Looks the password up ahead of the first click. The key is computed from the captured url
    // and user, not from the fields, which may have been edited by the time the answer comes.
    if (!m_server->text().isEmpty() && !m_user->text().isEmpty()) {
        const QUrl url = QUrl::fromUserInput(m_server->text().trimmed());
        const QString user = m_user->text().trimmed();
        ContactFileSync::readSecretAsync(url, user, this, [this, url, user](const SecretStore::Result& result) {
            if (result.ok() && !result.value.isEmpty()) {
                m_storedPassword = result.value;
                m_storedKey = ContactFileSync::secretKey(url, user);
                updatePasswordHint();
            }
        });
    }
}

SyncDialog::~SyncDialog() = default;

QString SyncDialog::settingsSection(const QString& contactFile)
{
    const QFileInfo info(contactFile);
    // The canonical path makes a link and its target share one section. It is empty for a file
    // that does not exist, hence the absolute path in that case.
    const QString full = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    // The hash turns a path of any length and characters into 40 hex digits, usable as a section
    // name.
    return QStringLiteral("CardDAV/")
        + QString::fromLatin1(QCryptographicHash::hash(full.toUtf8(), QCryptographicHash::Sha1).toHex());
}

bool SyncDialog::isRunning() const
{
    return m_run && m_run->isRunning();
}

QString SyncDialog::resultText() const
{
    return m_result->text();
}

void SyncDialog::reject()
{
    // The Close button stays enabled during a run and ends up here, as Escape does. Closing at
    // once would destroy the run, which is a child of the dialog, in mid-work.
    if (m_run) {
        // The sync stops at its next step and reports; the dialog closes then.
        m_closeWhenDone = true;
        m_run->cancel();
        return;
    }
    QDialog::reject();
}

void SyncDialog::setRunning(bool running)
{
    for (QWidget* w : std::initializer_list<QWidget*>{m_server, m_user, m_password, m_addressBook, m_keepPassword,
                                                      m_syncButton, m_createButton})
        w->setEnabled(!running);
    m_progress->setVisible(running);
    if (running) {
        // A range of 0 to 0 makes the bar a busy indicator until the first progress signal brings
        // a total.
        m_progress->setRange(0, 0);
        m_result->setText(StringTable::text(20332));
    }
}

void SyncDialog::showResult(const QString& text, bool ok)
{
    m_result->setText(text);
    // Also emitted when an entry is refused before any run has started, so a listener hears of
    // each outcome shown through here.
    emit syncFinished(ok);
}

QString SyncDialog::currentKey() const
{
    // Trims and parses the fields just as startSync does; otherwise the same account would give
    // two different keys.
    return ContactFileSync::secretKey(QUrl::fromUserInput(m_server->text().trimmed()), m_user->text().trimmed());
}

void SyncDialog::updatePasswordHint()
{
    // The stored password never enters the field; the placeholder merely says that it will be
    // used. Editing the server or user to another key takes the hint away, and restoring them
    // brings it back.
    const bool stored = !m_storedPassword.isEmpty() && m_storedKey == currentKey();
    m_password->setPlaceholderText(stored ? StringTable::text(20319) : QString());
}

void SyncDialog::startSync(bool createAddressBook)
{
    if (m_run || m_readingSecret)
        return;
    const QString serverText = m_server->text().trimmed();
    const QString user = m_user->text().trimmed();
    if (serverText.isEmpty() || user.isEmpty()) {
        showResult(StringTable::text(20336), false);
        return;
    }
    const QUrl url = QUrl::fromUserInput(serverText);
    // Checked before the password is looked up or sent.
    if (!CardDavClient::isAcceptableServer(url)) {
        showResult(StringTable::text(20326), false);
        return;
    }
    // Not trimmed, unlike the other fields, because spaces can be part of a password.
    const QString typed = m_password->text();
    const QString key = ContactFileSync::secretKey(url, user);
    if (!typed.isEmpty() || (!m_storedPassword.isEmpty() && m_storedKey == key)) {
        // A typed password wins over the stored one. It is passed a second time as typed, which is
        // empty when the stored one is used, so that runSync writes only new passwords to the
        // keyring.
        runSync(url, user, typed.isEmpty() ? m_storedPassword : typed, typed, createAddressBook);
        return;
    }
    // No password typed and none kept for this origin and user: the keyring may hold one of its
    // own; otherwise the user is asked, never given the password of another server.
    m_readingSecret = true;
    m_syncButton->setEnabled(false);
    ContactFileSync::readSecretAsync(url, user, this, [this, url, user, key, createAddressBook](const SecretStore::Result& result) {
        // Cleared first, on success and failure alike, or no later click could start a sync.
        m_readingSecret = false;
        m_syncButton->setEnabled(true);
        if (result.ok() && !result.value.isEmpty()) {
            m_storedPassword = result.value;
            m_storedKey = key;
            updatePasswordHint();
            runSync(url, user, m_storedPassword, QString(), createAddressBook);
            return;
        }
        // An empty or failed read ends the attempt: the cursor waits in the password field and the
        // next click starts over.
        m_password->setFocus();
        showResult(StringTable::text(20339), false);
    });
}

void SyncDialog::runSync(const QUrl& url, const QString& user, const QString& password, const QString& typed,
                         bool createAddressBook)
{
    const QString serverText = m_server->text().trimmed();
    const QString section = settingsSection(m_contactFile);
    // Saved before the run, so the entries survive a failed sync. The password is not among them;
    // it goes to the keyring alone.
    m_settings.writeString(section, ServerKey, serverText);
    m_settings.writeString(section, UserKey, user);
    m_settings.writeString(section, BookKey, m_addressBook->text().trimmed());
    m_settings.sync();

    const QString key = ContactFileSync::secretKey(url, user);
    auto* run = new ContactFileSync(m_contactFile, SyncState::pathFor(m_settings.fileName(), m_contactFile), m_context,
                                    this);
    m_run = run;
    run->setCountries(m_countryTable, m_homeCountryId);
    connect(run, &ContactFileSync::progress, this, [this](int done, int total) {
        // The maximum is at least 1, because a total of 0 would give the range 0 to 0 and turn the
        // bar back into a busy indicator.
        m_progress->setRange(0, std::max(total, 1));
        m_progress->setValue(done);
    });
    connect(run, &ContactFileSync::finished, this,
            [this, run, typed, key](const ContactFileSync::Result& result) {
                // Cleared before showResult, so that a listener of syncFinished finds the dialog
                // ready for another run and reject closes it again.
                m_run = nullptr;
                // Deleted later because this code runs inside the object's own signal.
                run->deleteLater();
                setRunning(false);
                // Stays true once a run has saved the file, even if later runs change nothing.
                m_fileChanged = m_fileChanged || result.fileSaved;
                QString text;
                // The summary is left out when the file could not be loaded or the sync failed;
                // the error text then stands alone.
                if (!result.loadFailed && result.report.outcome != CardDavSync::Report::Outcome::Failed)
                    text = result.report.summary();
                const QString error = result.errorMessage();
                if (!error.isEmpty())
                    text = text.isEmpty() ? error : error + QStringLiteral("\n\n") + text;
                // Put in front last, so the full order is the new address book, the error, the
                // summary.
                if (result.report.addressBookCreated)
                    text = StringTable::text(20341).arg(result.report.addressBookName) + QStringLiteral("\n\n") + text;
                // Set again after each run, so the offer disappears once it no longer applies.
                m_createButton->setVisible(!result.loadFailed && result.report.canCreateAddressBook());
                // A password that worked is kept, if so asked; one that was refused is not.
                if (!typed.isEmpty() && m_keepPassword->isChecked() && result.report.messageId != 20320
                    && result.report.outcome != CardDavSync::Report::Outcome::Failed) {
                    SecretStore::writeAsync(SecretStore::defaultService(), key, typed, this,
                                            [this, key, typed](const SecretStore::Result& stored) {
                                                // Remembered only after the keyring accepted it, so
                                                // the placeholder does not announce a password that
                                                // was not kept. A failure is added below the sync
                                                // result instead of replacing it.
                                                if (stored.ok()) {
                                                    m_storedPassword = typed;
                                                    m_storedKey = key;
                                                }
                                                if (!stored.ok())
                                                    m_result->setText(m_result->text() + QStringLiteral("\n\n")
                                                                      + SecretStore::message(stored));
                                            });
                }
                showResult(text, result.ok());
                // Comes after showResult, so listeners get the outcome before a close requested
                // during the run takes effect.
                if (m_closeWhenDone)
                    QDialog::reject();
            });
    // The controls are locked and the signals connected before start, so even an immediate finish
    // would be handled and would unlock them in the right order.
    setRunning(true);
    CardDavSync::Settings settings;
    settings.server = url;
    settings.user = user;
    settings.password = password;
    settings.addressBook = m_addressBook->text().trimmed();
    settings.createAddressBook = createAddressBook;
    run->start(settings);
}
