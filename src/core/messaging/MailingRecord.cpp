/*
 * Keeps one JSON file per mailing of who received or refused it, so that a repeated run can leave
 * out those already served. open finds the file by a hash of the message and loads it; notReceived
 * filters a list against it. The mark functions change memory only, and save writes the whole
 * record back. Addresses are matched through key, and m_received and m_order must hold the same
 * keys, the latter giving their order in the file.
 */
#include "messaging/MailingRecord.h"

#include "app/SettingsStore.h"
#include "messaging/MailHeaders.h"
#include "text/WholeFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSet>

namespace {

// open accepts only this exact format and version, so changing either one makes it reject the
// records already on disk.
constexpr auto kFormat = "Zorvik mailing record";
constexpr int kVersion = 1;
constexpr qint64 kMaxRecordSize = 64 * 1024 * 1024; // far beyond 20000 contacts' addresses
constexpr auto kFolderName = "zorvik-mailings";

QString iso(const QDateTime& when)
{
    // Qt::ISODate has no milliseconds, so a reloaded time can be up to a second earlier than the
    // one in memory. An invalid date is written as an empty string and read back as invalid.
    return when.toUTC().toString(Qt::ISODate);
}

} // namespace

QString MailingRecord::folderFor(const SettingsStore& store)
{
    return QFileInfo(store.fileName()).absoluteDir().filePath(QString::fromLatin1(kFolderName));
}

// Recipients are not hashed: the same message sent to another list finds the same record. Any
// change to subject, body, attachment paths or their order, or the receipt request starts a new
// one.
QString MailingRecord::idOf(const MailMessage& model)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    auto add = [&hash](const QString& text) {
        const QByteArray bytes = text.toUtf8();
        // The length prefix keeps the fields apart: "ab" then "c" is hashed as "2:ab1:c", "a" then
        // "bc" as "1:a2:bc".
        hash.addData(QByteArray::number(bytes.size()) + ':');
        hash.addData(bytes);
    };
    add(model.subject);
    add(model.body);
    for (const QString& path : model.attachments)
        add(QFileInfo(path).absoluteFilePath());
    add(model.receiptRequested ? QStringLiteral("receipt") : QString());
    // 32 hexadecimal digits keep 128 of the 256 bits, for a shorter file name.
    return QString::fromLatin1(hash.result().toHex().left(32));
}

QString MailingRecord::key(const QString& address)
{
    const QByteArray normal = MailHeaders::normalizeAddress(address);
    // An address that cannot be normalized still gets a key, trimmed and in lower case, so it can
    // be compared too. Changing this rule changes what counts as the same address in existing
    // records.
    return normal.isEmpty() ? address.trimmed().toLower() : QString::fromLatin1(normal).toLower();
}

bool MailingRecord::open(const QString& folder, const MailMessage& model, MailingRecord& record, QString& error)
{
    // Clears whatever the caller's object held. The path and subject are set before the file is
    // looked for, because save needs them for a new mailing too.
    record = MailingRecord();
    record.m_path = QDir(folder).filePath(idOf(model) + QStringLiteral(".json"));
    record.m_subject = model.subject;
    // No file means the mailing has not been recorded yet: success with an empty record.
    if (!QFileInfo::exists(record.m_path))
        return true;
    const WholeFile::Result file = WholeFile::read(record.m_path, kMaxRecordSize);
    if (!file.ok()) {
        error = record.m_path;
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.bytes, &parseError);
    const QJsonObject root = document.object();
    // Going on with an empty record here would mail everyone again and let the next save replace
    // the file, so an unreadable or foreign one is an error.
    if (parseError.error != QJsonParseError::NoError || root.value(u"format").toString() != QLatin1StringView(kFormat)
        || root.value(u"version").toInt() != kVersion) {
        error = record.m_path;
        return false;
    }
    record.m_firstSent = QDateTime::fromString(root.value(u"first").toString(), Qt::ISODate);
    record.m_lastSent = QDateTime::fromString(root.value(u"last").toString(), Qt::ISODate);
    for (const QJsonValue& value : root.value(u"received").toArray()) {
        const QJsonObject entry = value.toObject();
        const QString address = entry.value(u"address").toString();
        if (address.isEmpty())
            continue;
        // Keys are computed afresh on loading. Two entries with the same key become one, with the
        // first one's place and the last one's time.
        const QString k = key(address);
        if (!record.m_received.contains(k))
            record.m_order.append(k);
        record.m_received.insert(k, QDateTime::fromString(entry.value(u"when").toString(), Qt::ISODate));
    }
    for (const QJsonValue& value : root.value(u"refused").toArray()) {
        const QJsonObject entry = value.toObject();
        const RefusedRecipient refusal{entry.value(u"address").toString(), entry.value(u"reason").toString()};
        if (!refusal.address.isEmpty())
            record.m_refused.insert(key(refusal.address), refusal);
    }
    return true;
}

bool MailingRecord::hasReceived(const QString& address) const
{
    return m_received.contains(key(address));
}

// Repeated addresses in the list stay repeated here, unlike in notReceived.
QList<MailRecipient> MailingRecord::received(const QList<MailRecipient>& recipients) const
{
    QList<MailRecipient> out;
    for (const MailRecipient& r : recipients) {
        if (hasReceived(r.address))
            out.append(r);
    }
    return out;
}

QList<MailRecipient> MailingRecord::notReceived(const QList<MailRecipient>& recipients) const
{
    QList<MailRecipient> out;
    QSet<QString> taken;
    for (const MailRecipient& r : recipients) {
        const QString k = key(r.address);
        if (m_received.contains(k) || taken.contains(k))
            continue;
        taken.insert(k);
        out.append(r);
    }
    return out;
}

QList<RefusedRecipient> MailingRecord::refused() const
{
    QList<RefusedRecipient> out;
    for (auto it = m_refused.cbegin(); it != m_refused.cend(); ++it) {
        // A receipt outweighs a refusal, whichever came first. The refusal stays in m_refused but
        // is no longer reported.
        if (!m_received.contains(it.key()))
            out.append(it.value());
    }
    // Sorting makes the order independent of how m_refused stores its entries.
    std::sort(out.begin(), out.end(), [](const RefusedRecipient& a, const RefusedRecipient& b) { return a.address < b.address; });
    return out;
}

void MailingRecord::markReceived(const QList<MailRecipient>& recipients, const QDateTime& when)
{
    for (const MailRecipient& r : recipients) {
        const QString k = key(r.address);
        // Must be tested before the insert, which would make every key look known. Marking an
        // address again updates its time but not its place.
        if (!m_received.contains(k))
            m_order.append(k);
        m_received.insert(k, when);
    }
    // An empty list, as after a message that reached nobody, leaves both dates alone. The first
    // date is set once, the last one moves with each call.
    if (!recipients.isEmpty()) {
        if (!m_firstSent.isValid())
            m_firstSent = when;
        m_lastSent = when;
    }
}

void MailingRecord::markRefused(const RefusedRecipient& refusal)
{
    // A newer refusal of the same address replaces the older reason.
    m_refused.insert(key(refusal.address), refusal);
}

bool MailingRecord::save(QString& error) const
{
    const QFileInfo info(m_path);
    QDir folder = info.absoluteDir();
    // Permissions are set only on a folder created here; one that exists keeps its own.
    if (!folder.exists()) {
        // Addresses are personal data: the folder is the user's alone.
        if (!folder.mkpath(QStringLiteral("."))
            || !QFile::setPermissions(folder.absolutePath(),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
            error = folder.absolutePath();
            return false;
        }
    }
    QJsonArray received;
    // The key is written, not the spelling the recipient was given with.
    for (const QString& k : m_order)
        received.append(QJsonObject{{QStringLiteral("address"), k}, {QStringLiteral("when"), iso(m_received.value(k))}});
    QJsonArray refused;
    // "this->" is needed because the local array hides the method. As refused() leaves out those
    // who received the mailing since, their refusals are not written to the file.
    for (const RefusedRecipient& r : this->refused())
        refused.append(QJsonObject{{QStringLiteral("address"), r.address}, {QStringLiteral("reason"), r.reason}});
    const QJsonObject root{{QStringLiteral("format"), QLatin1StringView(kFormat)},
                           {QStringLiteral("version"), kVersion},
                           {QStringLiteral("subject"), m_subject},
                           {QStringLiteral("first"), iso(m_firstSent)},
                           {QStringLiteral("last"), iso(m_lastSent)},
                           {QStringLiteral("received"), received},
                           {QStringLiteral("refused"), refused}};
    // QSaveFile writes to a temporary file and replaces the old one on commit, so an interrupted
    // save leaves the previous record whole.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = m_path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    // Set before the first byte is written, so the addresses go into a file restricted to its
    // owner.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    file.write(QJsonDocument(root).toJson(QJsonDocument::Indented));
    // commit also fails when the write before it did, so this one check covers both.
    if (!file.commit()) {
        error = m_path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    return true;
}

bool MailingRecord::remove()
{
    m_received.clear();
    m_order.clear();
    m_refused.clear();
    m_firstSent = m_lastSent = QDateTime();
    // A file that does not exist counts as removed. The path and subject are kept, so the record
    // can be filled and saved again.
    return !QFileInfo::exists(m_path) || QFile::remove(m_path);
}
