/*
 * Builds the mailing window and drives a mailing from it, one message at a time. Entries copied
 * into the two target lists carry an index into m_entries, which recipientsOf turns back into
 * recipients. send checks the input, opens the record, gets a password if one is needed, then
 * creates m_job and starts its first message. After that messageDone decides each time whether the
 * next message starts, the run stops with a warning, or finish reports the total. m_sending says
 * whether to go on, m_pauseRequested is looked at between messages, and m_job is kept after its
 * run so that its counts can still be read.
 */
#include "messaging/CMailingElectroniqueDlg.h"

#include "app/SettingsStore.h"
#include "app/StringTable.h"
#include "common/MessageBoxes.h"
#include "common/ModalGuard.h"
#include "data/ContactDocument.h"
#include "help/HelpTopics.h"
#include "messaging/MailingJob.h"
#include "messaging/MailingRecord.h"
#include "messaging/MailTransport.h"
#include "messaging/SmtpTransport.h"
#include "secrets/SecretStore.h"
#include "text/Cp1252.h"
#include "text/WholeFile.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStringDecoder>
#include <QVBoxLayout>

namespace {

constexpr int AddressRole = Qt::UserRole;     // the addresses-list row an entry stands for
constexpr int RecipientRole = Qt::UserRole + 1; // 0 To, 1 Cc, 2 Bcc
constexpr int MaxSubject = 255;
constexpr int MaxBody = 65535;

QString text(int id)
{
    return StringTable::text(id);
}

// "Desc (*.*)|*.*|" texts into the dialog's filters; "*.*" would hide files without a dot here.
QString fileFilter(int id)
{
    // The text alternates description and pattern, and the empty part after the last bar is
    // dropped. "Text|*.txt;*.csv|" gives the parts "Text" and "*.txt;*.csv", and so the filter
    // "Text (*.txt *.csv)", because Qt separates patterns by spaces. A description that already
    // has a parenthesis is taken to hold its own pattern.
    const QStringList parts = text(id).split(u'|', Qt::SkipEmptyParts);
    QStringList filters;
    // Stepping by pairs leaves out a last description that has no pattern.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        description.replace(QStringLiteral("(*.*)"), QStringLiteral("(*)"));
        if (!description.contains(u'('))
            description += QStringLiteral(" (") + QString(parts[i + 1]).replace(u';', u' ') + u')';
        filters << description;
    }
    return filters.join(QStringLiteral(";;"));
}

// A signature in UTF-8, or else in the code page of files written on Windows.
QString readSignature(const QString& path)
{
    // A signature is a few lines; a file far beyond that is not one.
    constexpr qint64 MaxSignatureSize = 1024 * 1024;
    if (path.isEmpty())
        return {};
    // A file that cannot be read gives no signature at all and no message, so the body simply
    // starts empty.
    const WholeFile::Result file = WholeFile::read(path, MaxSignatureSize);
    if (!file.ok())
        return {};
    const QByteArray& bytes = file.bytes;
    // Text in the Windows code page rarely passes as UTF-8: an "é" stored as the single byte E9
    // before a plain letter is an invalid sequence, sets the error flag and sends the same bytes
    // through Cp1252 instead.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString signature = utf8.decode(bytes);
    if (utf8.hasError())
        signature = Cp1252::decode(bytes);
    signature.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // The two leading line breaks leave room above the "--" line for the message. A readable but
    // empty file still yields this separator.
    return QStringLiteral("\n\n--\n") + signature;
}

} // namespace

CMailingElectroniqueDlg::CMailingElectroniqueDlg(const ContactDocument& document, const QList<int>& contacts,
                                                 SettingsStore& settings, QWidget* parent)
    : QDialog(parent)
    , m_document(document)
    , m_settings(settings)
    , m_entries(MailingPlan::addresses(document, contacts))
{
    setObjectName(QStringLiteral("CMailingElectroniqueDlg"));
    HelpTopics::attach(this, [] { return QStringLiteral("MenuEditMailElec"); });
    setWindowTitle(text(20200));
    m_passwordSource = [this](const MailingTransportSettings& s, QString& password) { return askPassword(s, password); };

    m_addresses = list("addresses");
    m_recipients = list("recipients");
    m_every = list("everyMessage");
    m_attachments = list("attachments");
    // Until a copy button is used, double-clicking an address makes it a To recipient in the first
    // list.
    m_doubleClickTarget = m_recipients;

    // Addresses and the buttons that select among them.
    auto* addressLabel = new QLabel(text(20201), this);
    addressLabel->setBuddy(m_addresses);
    QPushButton* all = button(20209, "all");
    QPushButton* onePerContact = button(20210, "onePerContact");
    QPushButton* printList = button(20211, "printList");
    QPushButton* none = button(20212, "none");
    auto* selectRow = new QHBoxLayout;
    for (QPushButton* b : {all, onePerContact, printList, none})
        selectRow->addWidget(b);
    auto* addressColumn = new QVBoxLayout;
    addressColumn->addWidget(addressLabel);
    addressColumn->addWidget(m_addresses, 1);
    addressColumn->addLayout(selectRow);

    // The two target lists, each with its copy buttons and "Enlever".
    auto* targets = new QGridLayout;
    // Fills two grid rows for one target list: its label in the given row, the list and its
    // buttons in the next. The connected lambdas capture target and role by value because they run
    // long after this helper and its locals are gone.
    auto addTarget = [&](QListWidget* target, int labelId, const char* prefix, int row) {
        auto* label = new QLabel(text(labelId), this);
        label->setBuddy(target);
        auto* buttons = new QVBoxLayout;
        const MailRecipient::Role roles[] = {MailRecipient::To, MailRecipient::Cc, MailRecipient::Bcc};
        for (const MailRecipient::Role role : roles) {
            // Text number and object name both follow from the role: role 1 with the prefix
            // "recipients" takes text 20214 and the name "recipientsRole1".
            QPushButton* b = button(20213 + int(role), (QByteArray(prefix) + "Role" + QByteArray::number(int(role))).constData());
            connect(b, &QPushButton::clicked, this, [this, target, role] { copyTo(target, role); });
            buttons->addWidget(b);
        }
        QPushButton* remove = button(20216, (QByteArray(prefix) + "Remove").constData());
        connect(remove, &QPushButton::clicked, this, [this, target] { removeSelected(target); });
        buttons->addWidget(remove);
        buttons->addStretch();
        targets->addLayout(buttons, row + 1, 0);
        targets->addWidget(label, row, 1);
        targets->addWidget(target, row + 1, 1);
        connect(target, &QListWidget::itemDoubleClicked, this, [this, target] { removeSelected(target); });
        m_lockedWhileSending << target;
    };
    addTarget(m_recipients, 20202, "recipients", 0);
    addTarget(m_every, 20203, "every", 2);
    // Rows 1 and 3 hold the lists themselves, so the recipients get twice the extra height of the
    // every-message list.
    targets->setRowStretch(1, 2);
    targets->setRowStretch(3, 1);

    // The message itself: hidden while sending.
    m_messagePane = new QWidget(this);
    m_subject = new QLineEdit(m_messagePane);
    m_subject->setObjectName(QStringLiteral("subject"));
    m_subject->setMaxLength(MaxSubject);
    m_receipt = new QCheckBox(text(20206), m_messagePane);
    m_receipt->setObjectName(QStringLiteral("receipt"));
    m_body = new QPlainTextEdit(m_messagePane);
    m_body->setObjectName(QStringLiteral("body"));
    m_body->setTabChangesFocus(true);
    connect(m_body, &QPlainTextEdit::textChanged, this, [this] {
        // characterCount includes the final paragraph mark that every QTextDocument has, hence the
        // - 1. Typing or pasting beyond MaxBody loses the end of the text: at 65540 characters the
        // last 5 go. The removal fires textChanged again, but the length is then exactly MaxBody
        // and the test fails, so this does not loop.
        if (m_body->document()->characterCount() - 1 > MaxBody) {
            QTextCursor cursor(m_body->document());
            cursor.setPosition(MaxBody);
            cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        }
    });
    // list and button create their widgets as children of the dialog; moving these three into the
    // pane lets them hide with it while sending.
    m_attachments->setParent(m_messagePane);
    QPushButton* addFile = button(20217, "addAttachment");
    QPushButton* removeFile = button(20218, "removeAttachment");
    addFile->setParent(m_messagePane);
    removeFile->setParent(m_messagePane);
    auto* subjectLabel = new QLabel(text(20205), m_messagePane);
    subjectLabel->setBuddy(m_subject);
    auto* bodyLabel = new QLabel(text(20207), m_messagePane);
    bodyLabel->setBuddy(m_body);
    auto* filesLabel = new QLabel(text(20204), m_messagePane);
    filesLabel->setBuddy(m_attachments);
    auto* pane = new QGridLayout(m_messagePane);
    pane->setContentsMargins(0, 0, 0, 0);
    pane->addWidget(subjectLabel, 0, 0);
    pane->addWidget(m_subject, 0, 1, 1, 2);
    pane->addWidget(m_receipt, 1, 1, 1, 2);
    pane->addWidget(bodyLabel, 2, 0, 1, 3);
    pane->addWidget(m_body, 3, 0, 1, 3);
    pane->addWidget(filesLabel, 4, 0, 1, 3);
    pane->addWidget(m_attachments, 5, 0, 2, 2);
    pane->addWidget(addFile, 5, 2);
    pane->addWidget(removeFile, 6, 2, Qt::AlignTop);
    pane->setRowStretch(3, 3);
    pane->setRowStretch(5, 1);

    // Progress, shown instead while sending.
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("status"));
    m_status->hide();
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("progress"));
    m_progress->hide();

    // Packets.
    m_packet = new QSpinBox(this);
    m_packet->setObjectName(QStringLiteral("packet"));
    m_packet->setRange(1, MailingPlan::MaxPacket);
    m_packet->setValue(1);
    auto* packetLabel = new QLabel(text(20208), this);
    packetLabel->setBuddy(m_packet);
    auto* packetRow = new QHBoxLayout;
    packetRow->addWidget(packetLabel);
    packetRow->addWidget(m_packet);
    packetRow->addStretch();

    // "Envoi": which mail system takes the messages.
    m_transportGroup = new QGroupBox(text(20221), this);
    m_transportGroup->setObjectName(QStringLiteral("transport"));
    m_transportKind = new QButtonGroup(this);
    auto* transportLayout = new QGridLayout(m_transportGroup);
    const int kindTexts[] = {20222, 20223, 20224};
    for (int kind = 0; kind < 3; ++kind) {
        auto* radio = new QRadioButton(text(kindTexts[kind]), m_transportGroup);
        radio->setObjectName(QStringLiteral("transport%1").arg(kind));
        m_transportKind->addButton(radio, kind);
        // Kind 0 takes row 0, kinds 1 and 2 take rows 6 and 7. Rows 1 to 5 in between are left for
        // the fields added below.
        transportLayout->addWidget(radio, kind == 0 ? 0 : 5 + kind, 0, 1, 4);
    }
    m_server = new QLineEdit(m_transportGroup);
    m_server->setObjectName(QStringLiteral("server"));
    m_port = new QSpinBox(m_transportGroup);
    m_port->setObjectName(QStringLiteral("port"));
    m_port->setRange(1, 65535);
    m_security = new QComboBox(m_transportGroup);
    m_security->setObjectName(QStringLiteral("security"));
    m_security->addItems({text(20228), text(20229), text(20230)});
    m_user = new QLineEdit(m_transportGroup);
    m_user->setObjectName(QStringLiteral("user"));
    m_caFile = new QLineEdit(m_transportGroup);
    m_caFile->setObjectName(QStringLiteral("caFile"));
    // Made without button(), which would put it in m_lockedWhileSending: the end of a run would
    // then enable it even when another transport than SMTP is chosen. It is locked through
    // m_transportGroup instead.
    auto* browseCa = new QPushButton(text(20239), m_transportGroup);
    browseCa->setObjectName(QStringLiteral("browseCaFile"));
    browseCa->setAutoDefault(false);
    m_senderAddress = new QLineEdit(m_transportGroup);
    m_senderAddress->setObjectName(QStringLiteral("senderAddress"));
    m_senderName = new QLineEdit(m_transportGroup);
    m_senderName->setObjectName(QStringLiteral("senderName"));
    auto addField = [&](int labelId, QWidget* field, int row, int column, int span = 1) {
        auto* label = new QLabel(text(labelId), m_transportGroup);
        label->setBuddy(field);
        transportLayout->addWidget(label, row, column);
        // Each label goes with its field, so both turn grey together. Sender fields are kept apart
        // because they follow a different rule in updateTransportFields.
        transportLayout->addWidget(field, row, column + 1, 1, span);
        (field == m_senderAddress || field == m_senderName ? m_senderFields : m_smtpFields) << label << field;
    };
    addField(20225, m_server, 1, 0);
    addField(20226, m_port, 1, 2);
    addField(20227, m_security, 2, 0);
    addField(20231, m_user, 2, 2);
    addField(20232, m_caFile, 3, 0, 2);
    transportLayout->addWidget(browseCa, 3, 3);
    m_smtpFields << browseCa;
    addField(20233, m_senderAddress, 4, 0, 3);
    addField(20234, m_senderName, 5, 0, 3);
    // idClicked comes from the user's clicks only, so showTransport has to call
    // updateTransportFields itself after checking a button.
    connect(m_transportKind, &QButtonGroup::idClicked, this, &CMailingElectroniqueDlg::updateTransportFields);
    // activated, unlike currentIndexChanged, stays silent when code sets the index. That way
    // showTransport can load a stored port that differs from the default without having it
    // replaced here.
    connect(m_security, &QComboBox::activated, this,
            [this](int security) { m_port->setValue(SmtpSettings::defaultPort(SmtpSettings::Security(security))); });
    connect(browseCa, &QPushButton::clicked, this, &CMailingElectroniqueDlg::chooseCaFile);

    // "Envoyer" and "Fermer".
    m_send = new QPushButton(text(20219), this);
    m_send->setObjectName(QStringLiteral("send"));
    m_send->setDefault(true);
    m_close = new QPushButton(text(20220), this);
    m_close->setObjectName(QStringLiteral("close"));
    m_close->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_send);
    buttons->addWidget(m_close);

    auto* right = new QVBoxLayout;
    right->addWidget(m_messagePane, 1);
    right->addWidget(m_status);
    right->addWidget(m_progress);
    right->addLayout(packetRow);
    right->addWidget(m_transportGroup);

    auto* columns = new QHBoxLayout;
    columns->addLayout(addressColumn, 2);
    columns->addLayout(targets, 2);
    columns->addLayout(right, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addLayout(buttons);

    // m_send and m_close are left out on purpose, since they serve as pause and cancel during a
    // run. The transport group is locked as a whole: Qt remembers which children were disabled on
    // their own, so the state set by updateTransportFields is still there when the group is
    // enabled again.
    m_lockedWhileSending << m_addresses << all << onePerContact << printList << none << m_packet << m_transportGroup;

    connect(all, &QPushButton::clicked, m_addresses, &QListWidget::selectAll);
    connect(none, &QPushButton::clicked, m_addresses, &QListWidget::clearSelection);
    connect(onePerContact, &QPushButton::clicked, this,
            [this] { selectAddressRows(MailingPlan::firstPerContact(m_entries)); });
    connect(printList, &QPushButton::clicked, this,
            [this] { selectAddressRows(MailingPlan::firstPerPrintedContact(m_entries, m_document)); });
    connect(m_addresses, &QListWidget::itemDoubleClicked, this,
            [this] { copyTo(m_doubleClickTarget, m_doubleClickRole); });
    connect(addFile, &QPushButton::clicked, this, &CMailingElectroniqueDlg::chooseAttachment);
    connect(removeFile, &QPushButton::clicked, this, [this] { removeSelected(m_attachments); });
    connect(m_attachments, &QListWidget::itemDoubleClicked, this, [this] { removeSelected(m_attachments); });
    // One button, two meanings: during a run it only leaves a request, which messageDone picks up
    // once the current message has ended.
    connect(m_send, &QPushButton::clicked, this, [this] {
        if (m_sending)
            m_pauseRequested = true;
        else
            send();
    });
    connect(m_close, &QPushButton::clicked, this, &CMailingElectroniqueDlg::reject);

    // What the settings hold: the signature, the attachments of every mailing, the transport.
    m_body->setPlainText(readSignature(m_settings.setting(QStringLiteral("MailingSignatureFile"), QString())));
    // The stored count bounds the numbered keys, which start at 0: a count of 2 reads #0 and #1. A
    // missing or empty entry is skipped without ending the loop.
    const int files = m_settings.setting(QStringLiteral("MailingNbrAttachedFiles"), 0);
    for (int i = 0; i < files; ++i) {
        const QString path = m_settings.setting(QStringLiteral("MailingAttachedFile#%1").arg(i), QString());
        if (!path.isEmpty())
            m_attachments->addItem(path);
    }
    // Row n of m_addresses must stay entry n of m_entries: copyTo and recipientsOf use the row
    // number as an index. Sorting this list or taking rows out of it would send to the wrong
    // addresses.
    for (const MailingAddress& entry : std::as_const(m_entries))
        m_addresses->addItem(entry.text);
    showTransport(MailingTransportSettings::read(m_settings));
    m_subject->setFocus();
}

CMailingElectroniqueDlg::~CMailingElectroniqueDlg()
{
    // A message still on its way is given up before the dialog goes.
    if (m_job) {
        // abort comes first so that wait does not sit out a slow server. The job itself is a child
        // of the dialog and is deleted with it.
        m_job->abort();
        m_job->wait();
    }
}

bool CMailingElectroniqueDlg::isSending() const
{
    // After a cancel m_sending is already false while the job may still be busy, so both have to
    // be asked.
    return m_sending || (m_job && m_job->busy());
}

int CMailingElectroniqueDlg::messagesSent() const
{
    // Counts the latest run, also after it has ended, until send replaces the job. Before the
    // first run it is 0.
    return m_job ? m_job->sent() : 0;
}

QPushButton* CMailingElectroniqueDlg::button(int textId, const char* name)
{
    auto* b = new QPushButton(text(textId), this);
    b->setObjectName(QString::fromLatin1(name));
    // A QDialog lets an auto-default button with the focus take the Enter key; switched off, Enter
    // stays with m_send.
    b->setAutoDefault(false);
    m_lockedWhileSending << b;
    return b;
}

QListWidget* CMailingElectroniqueDlg::list(const char* name)
{
    auto* l = new QListWidget(this);
    l->setObjectName(QString::fromLatin1(name));
    l->setSelectionMode(QAbstractItemView::ExtendedSelection);
    l->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    return l;
}

void CMailingElectroniqueDlg::selectAddressRows(const QList<int>& rows)
{
    // The rows must be valid indexes into m_entries, because item returns null for any other row.
    m_addresses->clearSelection();
    for (const int row : rows)
        m_addresses->item(row)->setSelected(true);
}

// Adds the selected addresses to one target list under the given role, leaving out those it
// already holds, and selects the new ones. The target and role are then remembered for the next
// double-click.
void CMailingElectroniqueDlg::copyTo(QListWidget* target, MailRecipient::Role role)
{
    const QList<QListWidgetItem*> chosen = m_addresses->selectedItems();
    if (chosen.isEmpty())
        return;
    QList<int> rows;
    for (QListWidgetItem* item : chosen)
        rows.append(m_addresses->row(item));
    // selectedItems follows no promised order, so the rows are sorted to give the copies the order
    // of the address list.
    std::sort(rows.begin(), rows.end());
    target->clearSelection();
    for (const int row : std::as_const(rows)) {
        bool present = false;
        // Only the address row is compared, not the role: an address present as To is not added
        // again as Cc and has to be removed first to change its role. The other target list is not
        // looked at, so the same address may stand in both.
        for (int i = 0; i < target->count() && !present; ++i)
            present = target->item(i)->data(AddressRole).toInt() == row;
        if (present)
            continue;
        // Passing target as the parent appends the item and makes the list its owner.
        auto* item = new QListWidgetItem(MailingPlan::rolePrefix(role) + m_entries[row].text, target);
        item->setData(AddressRole, row);
        item->setData(RecipientRole, int(role));
        item->setSelected(true);
    }
    target->scrollToBottom();
    m_doubleClickTarget = target;
    m_doubleClickRole = role;
}

void CMailingElectroniqueDlg::removeSelected(QListWidget* list)
{
    // selectedItems returns a list of its own, so deleting while looping over it is fine. Deleting
    // a QListWidgetItem also takes it out of its widget.
    const QList<QListWidgetItem*> chosen = list->selectedItems();
    for (QListWidgetItem* item : chosen)
        delete item;
}

void CMailingElectroniqueDlg::addAttachment(const QString& path)
{
    // The path is stored as given, with no test for existence or duplicates; chooseAttachment does
    // its own test before calling. The new item becomes the only selected one, so the remove
    // button acts on it at once.
    auto* item = new QListWidgetItem(path, m_attachments);
    m_attachments->clearSelection();
    item->setSelected(true);
    m_attachments->setCurrentItem(item);
    m_attachments->scrollToItem(item);
}

void CMailingElectroniqueDlg::chooseAttachment()
{
    const QString path = QFileDialog::getOpenFileName(this, QString(), QString(), fileFilter(1081));
    if (!path.isEmpty() && QFileInfo(path).isFile())
        addAttachment(QFileInfo(path).absoluteFilePath());
}

void CMailingElectroniqueDlg::chooseCaFile()
{
    // Starts from the file named so far, and a cancelled dialog leaves that name unchanged.
    const QString path = QFileDialog::getOpenFileName(this, QString(), m_caFile->text(), fileFilter(20238));
    if (!path.isEmpty())
        m_caFile->setText(path);
}

void CMailingElectroniqueDlg::updateTransportFields()
{
    // SMTP enables both groups of fields, the mail program neither, and the remaining kind just
    // the sender fields.
    const bool smtp = m_transportKind->checkedId() == MailingTransportSettings::Smtp;
    for (QWidget* w : std::as_const(m_smtpFields))
        w->setEnabled(smtp);
    // The mail program sends as its own account; sendmail may be told who sends.
    for (QWidget* w : std::as_const(m_senderFields))
        w->setEnabled(m_transportKind->checkedId() != MailingTransportSettings::MailProgram);
}

void CMailingElectroniqueDlg::showTransport(const MailingTransportSettings& t)
{
    // The radio ids 0 to 2 are the Kind values and button returns null for other ids, so t.kind
    // must be one of these. In the same way the rows of m_security have to keep the order of
    // SmtpSettings::Security.
    m_transportKind->button(t.kind)->setChecked(true);
    m_server->setText(t.smtp.server);
    m_port->setValue(t.smtp.port);
    m_security->setCurrentIndex(t.smtp.security);
    m_user->setText(t.smtp.user);
    m_caFile->setText(t.smtp.caFile);
    m_senderAddress->setText(t.smtp.sender.address);
    m_senderName->setText(t.smtp.sender.name);
    updateTransportFields();
}

MailingTransportSettings CMailingElectroniqueDlg::transportSettings() const
{
    // Starting from the stored settings keeps values that have no field in this dialog, which
    // would otherwise be lost when send writes the result back.
    MailingTransportSettings t = MailingTransportSettings::read(m_settings);
    // checkedId is -1 when no radio is checked, which becomes kind 0.
    t.kind = MailingTransportSettings::Kind(qMax(0, m_transportKind->checkedId()));
    t.smtp.server = m_server->text().trimmed();
    t.smtp.port = m_port->value();
    t.smtp.security = SmtpSettings::Security(m_security->currentIndex());
    t.smtp.user = m_user->text().trimmed();
    t.smtp.caFile = m_caFile->text().trimmed();
    t.smtp.sender.address = m_senderAddress->text().trimmed();
    t.smtp.sender.name = m_senderName->text().trimmed();
    return t;
}

QList<MailRecipient> CMailingElectroniqueDlg::recipientsOf(const QListWidget* list) const
{
    QList<MailRecipient> recipients;
    for (int i = 0; i < list->count(); ++i) {
        const QListWidgetItem* item = list->item(i);
        const int row = item->data(AddressRole).toInt();
        // Undoes what copyTo stored: the row finds the entry in m_entries, and the role stored
        // beside it says how that entry is addressed.
        recipients.append(m_entries[row].recipient(MailRecipient::Role(item->data(RecipientRole).toInt())));
    }
    return recipients;
}

bool CMailingElectroniqueDlg::askPassword(const MailingTransportSettings& settings, QString& password)
{
    // Forgetting the previous run first means that at most one of the two keys is set afterwards.
    // messageDone tells by them whether to store a password or to remove one.
    m_storedPasswordKey.clear();
    m_typedPasswordKey.clear();
    m_typedPassword.clear();
    // A password the server once took is in the desktop's secret store and is not asked again.
    const QString key = settings.secretKey();
    // An empty stored value counts as none and leads to the question below.
    const SecretStore::Result stored = SecretStore::read(SecretStore::defaultService(), key);
    if (stored.ok() && !stored.value.isEmpty()) {
        password = stored.value;
        m_storedPasswordKey = key;
        return true;
    }
    QInputDialog dialog(this);
    dialog.setObjectName(QStringLiteral("passwordDialog"));
    dialog.setWindowTitle(text(20237));
    // The two-argument form of arg replaces both markers in one pass, so a "%2" inside the user
    // name is not filled in with the server.
    dialog.setLabelText(text(20236).arg(settings.smtp.user, settings.smtp.server));
    dialog.setTextEchoMode(QLineEdit::Password);
    // Wide enough for its title beside the title bar's buttons, which a window manager would
    // otherwise cut.
    dialog.setMinimumWidth(qMax(dialog.minimumSizeHint().width(),
                                dialog.fontMetrics().horizontalAdvance(dialog.windowTitle()) * 2 + 160));
    if (ModalGuard::exec(dialog) != QDialog::Accepted)
        return false;
    // The typed password is held in memory with its key until the server's first answer, when
    // messageDone either stores or drops it.
    password = dialog.textValue();
    m_typedPasswordKey = key;
    m_typedPassword = password;
    return true;
}

// Runs the checks from cheapest to most intrusive, and each one that fails returns before the
// window changes to its sending state. The password comes last, so the user is not asked for it
// when the mailing is already complete or declined.
void CMailingElectroniqueDlg::send()
{
    if (m_recipients->count() == 0) {
        MessageBoxes::warn(this, 1147);
        return;
    }
    const MailingTransportSettings transport = transportSettings();
    if (!transport.missing().isEmpty()) {
        MessageBoxes::warn(this, 20235);
        return;
    }
    // Saved before the run starts, so the entered transport is remembered even if the user gives
    // up at one of the later questions.
    transport.write(m_settings);

    MailMessage model;
    model.subject = m_subject->text();
    model.body = m_body->toPlainText();
    model.receiptRequested = m_receipt->isChecked();
    for (int i = 0; i < m_attachments->count(); ++i)
        model.attachments.append(m_attachments->item(i)->text());

    // Who already has this mailing, from an earlier run that was cut short or refused.
    auto record = std::make_shared<MailingRecord>();
    QString recordError;
    // The record is looked up by the message itself, which is why model has to be complete,
    // attachments included, before this call. Without a record the mailing does not start.
    if (!MailingRecord::open(MailingRecord::folderFor(m_settings), model, *record, recordError)) {
        showRecordError(recordError);
        return;
    }
    const QList<MailRecipient> recipients = recipientsOf(m_recipients);
    const qsizetype already = record->received(recipients).size();
    if (already > 0) {
        const QString when = QLocale().toString(record->firstSent().toLocalTime(), QLocale::ShortFormat);
        const qsizetype pending = record->notReceived(recipients).size();
        // Everyone in the list has it already: say since when and send nothing.
        if (pending == 0) {
            MessageBoxes::Box box = MessageBoxes::numbered(20250, MessageBoxes::Icon::Information);
            box.text = box.text.arg(when);
            MessageBoxes::exec(this, box);
            return;
        }
        MessageBoxes::Box question =
            MessageBoxes::numbered(20249, MessageBoxes::Icon::Question, MessageBoxes::Buttons::YesNo);
        // Each arg fills the lowest marker left, so the order matters: date, received, all,
        // pending. For 10 recipients of whom 4 have the mailing and 6 do not, the numbers read 4,
        // 10 and 6.
        question.text = question.text.arg(when).arg(already).arg(recipients.size()).arg(pending);
        if (MessageBoxes::exec(this, question) != MessageBoxes::Button::Yes)
            return;
    }

    QString password;
    // False means that the user gave up, so the run ends here without a message.
    if (transport.needsPassword() && !m_passwordSource(transport, password))
        return;

    // The previous job was kept for its counts and its refused list; from here on these belong to
    // the new run.
    delete m_job;
    // The job gets the full recipient list together with the record, not just the pending ones.
    // The every-message list is passed separately from the recipients that are split by the packet
    // size.
    m_job = new MailingJob(std::shared_ptr<MailTransport>(transport.create(password)), model, recipients,
                           recipientsOf(m_every), m_packet->value(), record, this);
    connect(m_job, &MailingJob::messageDone, this,
            [this](bool accepted, const QString& error) { messageDone(accepted, error); });
    // The window must be in its sending state before the first message starts, because messageDone
    // goes on only while m_sending is true.
    setSending(true);
    showProgress();
    m_job->sendNext();
}

void CMailingElectroniqueDlg::showRecordError(const QString& reason)
{
    MessageBoxes::Box box = MessageBoxes::numbered(20251, MessageBoxes::Icon::Warning);
    box.text = box.text.arg(reason);
    MessageBoxes::exec(this, box);
}

// Runs after each message and picks what comes next. The password is settled first, then the
// counts are shown, and only then come the stops: a record error, a refusal, a pause, a cancel or
// the end of the list. The first two end the run here; the others go through finish.
void CMailingElectroniqueDlg::messageDone(bool accepted, const QString& error)
{
    const MailDelivery& delivery = m_job->lastDelivery();
    if (accepted && !m_typedPasswordKey.isEmpty()) {
        // Kept only once the server has taken it: a mistyped password is never stored.
        SecretStore::writeAsync(SecretStore::defaultService(), m_typedPasswordKey, m_typedPassword, this,
                                [](const SecretStore::Result&) {});
        // Clearing the key makes this happen once per run: later accepted messages find it empty
        // and write nothing.
        m_typedPasswordKey.clear();
        m_typedPassword.clear();
    }
    if (!accepted && delivery.failure == MailDelivery::Failure::Login) {
        // A stored password the server now refuses is stale: the next mailing asks again.
        if (!m_storedPasswordKey.isEmpty())
            SecretStore::removeAsync(SecretStore::defaultService(), m_storedPasswordKey, this,
                                     [](const SecretStore::Result&) {});
        m_storedPasswordKey.clear();
        m_typedPasswordKey.clear();
        m_typedPassword.clear();
    }
    showProgress();
    if (!m_job->recordError().isEmpty()) {
        // Going on without the record could send the same message twice on the next run.
        showRecordError(m_job->recordError());
        setSending(false);
        return;
    }
    // A cancelled message is not reported as an error: it passes on to finish, as the user asked
    // for it.
    if (!accepted && delivery.failure != MailDelivery::Failure::Cancelled) {
        // What went wrong, in the server's words where it gave some.
        MessageBoxes::Box box = MessageBoxes::numbered(1162, MessageBoxes::Icon::Warning);
        box.text += QStringLiteral("\n\n") + error + refusedList();
        MessageBoxes::exec(this, box);
        setSending(false);
        return;
    }
    // The question waits until the message has been accepted, so a pause never interrupts one. Ok
    // goes on; any other answer clears m_sending, which leads to finish below.
    if (m_sending && m_pauseRequested && accepted) {
        unsetCursor();
        const MessageBoxes::Box question =
            MessageBoxes::numbered(1166, MessageBoxes::Icon::None, MessageBoxes::Buttons::OkCancel);
        if (MessageBoxes::exec(this, question) != MessageBoxes::Button::Ok)
            m_sending = false;
        else
            setCursor(Qt::BusyCursor);
    }
    // One click gives one pause; left set, the request would bring the question back after each
    // following message.
    m_pauseRequested = false;
    // When sendNext returns true, another message is under way and its own messageDone continues
    // from there. A false result, a cancel or a declined pause falls through to the closing
    // report.
    if (m_sending && accepted && m_job->sendNext())
        return;
    finish();
}

QString CMailingElectroniqueDlg::refusedList() const
{
    // An empty result adds nothing, so callers can append it without a test. Otherwise it starts
    // with its own blank line and heading, then has one "address : reason" line for each refused
    // recipient.
    if (!m_job || m_job->refused().isEmpty())
        return {};
    QString list = QStringLiteral("\n\n") + text(20248);
    for (const RefusedRecipient& r : m_job->refused())
        list += QStringLiteral("\n") + r.address + QStringLiteral(" : ") + r.reason;
    return list;
}

void CMailingElectroniqueDlg::showProgress()
{
    const int total = m_job ? m_job->total() : 0;
    m_status->setText(StringTable::format(1167, messagesSent(), total));
    // The range follows the job's total, so 3 messages sent out of 12 show as a quarter. With a
    // total of 0 Qt would draw a busy bar instead.
    m_progress->setRange(0, total);
    m_progress->setValue(messagesSent());
}

void CMailingElectroniqueDlg::finish()
{
    MessageBoxes::Box done = MessageBoxes::numbered(1163, MessageBoxes::Icon::Information);
    // The refused list is appended after the formatting, so a percent sign in a server's reason is
    // not read as a marker.
    done.text = StringTable::formatText(done.text, {QString::number(messagesSent())}) + refusedList();
    MessageBoxes::exec(this, done);
    // Comes after the box is closed, so the progress stays in view behind the closing report.
    setSending(false);
}

// Switches the window between writing and sending: the message pane gives way to the status and
// progress, the inputs are locked, and the two bottom buttons change their texts. A pause request
// left from before is dropped in both directions.
void CMailingElectroniqueDlg::setSending(bool sending)
{
    m_sending = sending;
    m_pauseRequested = false;
    m_send->setText(text(sending ? 1165 : 20219));
    m_close->setText(text(sending ? 1164 : 20220));
    m_messagePane->setVisible(!sending);
    m_status->setVisible(sending);
    m_progress->setVisible(sending);
    for (QWidget* w : std::as_const(m_lockedWhileSending))
        w->setEnabled(!sending);
    if (sending) {
        setCursor(Qt::BusyCursor);
        // The dialog's busy cursor would also show over its children; these two buttons keep the
        // arrow because they can still be used.
        m_send->setCursor(Qt::ArrowCursor);
        m_close->setCursor(Qt::ArrowCursor);
    } else {
        unsetCursor();
    }
}

void CMailingElectroniqueDlg::reject()
{
    // While sending, "Annuler" (and Escape, and the window's close box) stop the mailing at once,
    // the message on its way included: a server that does not answer holds nothing up.
    if (m_sending) {
        // Cleared before the abort, so that messageDone finds the run stopped when the message
        // ends. The dialog stays open here: messageDone then leads to finish, which shows the
        // total and brings the inputs back.
        m_sending = false;
        if (m_job && m_job->busy())
            m_job->abort();
        return;
    }
    // The cancelled message has not reported back yet, so the window does not close until it has.
    if (m_job && m_job->busy())
        return;
    QDialog::reject();
}
