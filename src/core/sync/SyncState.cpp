/*
 * Stores what the last sync knew as compact JSON and works out the names of the files it is kept
 * in. load() empties the object first and fills it only once the text has parsed and the version
 * fits, so a failed load leaves an empty state. save() writes the keys that load() reads, so the
 * two must change together. pathFor() names the file of a contact file and forServer() derives
 * from it one per account; neither creates anything, as save() makes the folder.
 */
#include "sync/SyncState.h"

#include "data/SafeSave.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

constexpr int FormatVersion = 1;
// The file is read into memory whole, so a larger one counts as a failed load.
constexpr qint64 MaxStateSize = 256 * 1024 * 1024;

} // namespace

bool SyncState::matches(const QString& serverUrl, const QString& userName) const
{
    return server == serverUrl && user == userName;
}

void SyncState::reset(const QString& serverUrl, const QString& userName)
{
    // Copied first: the caller may pass this state's own server and user.
    SyncState fresh;
    fresh.server = serverUrl;
    fresh.user = userName;
    *this = std::move(fresh);
}

bool SyncState::load(const QString& path, QString* errorText)
{
    *this = SyncState();
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxStateSize) {
        if (errorText)
            *errorText = file.errorString();
        return false;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    const QJsonObject root = document.object();
    // A missing version reads as 0, so valid JSON that is not a state file is refused here too.
    if (error.error != QJsonParseError::NoError || root.value(QLatin1String("version")).toInt() != FormatVersion) {
        if (errorText)
            *errorText = error.error != QJsonParseError::NoError ? error.errorString() : QStringLiteral("unknown version");
        return false;
    }
    server = root.value(QLatin1String("server")).toString();
    user = root.value(QLatin1String("user")).toString();
    addressBook = root.value(QLatin1String("addressBook")).toString();
    syncToken = root.value(QLatin1String("syncToken")).toString();
    const QJsonArray list = root.value(QLatin1String("entries")).toArray();
    entries.reserve(list.size());
    for (const QJsonValue& value : list) {
        const QJsonObject o = value.toObject();
        Entry entry;
        entry.href = o.value(QLatin1String("href")).toString();
        entry.etag = o.value(QLatin1String("etag")).toString();
        entry.uid = o.value(QLatin1String("uid")).toString();
        // The fingerprint is raw bytes, which JSON text cannot hold, so it is stored as hex.
        entry.fingerprint = QByteArray::fromHex(o.value(QLatin1String("fp")).toString().toLatin1());
        entry.name = o.value(QLatin1String("name")).toString();
        entry.firstName = o.value(QLatin1String("first")).toString();
        // The path is what ties an entry to a card on the server, so an entry without one is left
        // out and the rest still load.
        if (!entry.href.isEmpty())
            entries.append(entry);
    }
    return true;
}

bool SyncState::save(const QString& path, QString* errorText) const
{
    QJsonArray list;
    for (const Entry& entry : entries) {
        list.append(QJsonObject{{QStringLiteral("href"), entry.href},
                                {QStringLiteral("etag"), entry.etag},
                                {QStringLiteral("uid"), entry.uid},
                                {QStringLiteral("fp"), QString::fromLatin1(entry.fingerprint.toHex())},
                                {QStringLiteral("name"), entry.name},
                                {QStringLiteral("first"), entry.firstName}});
    }
    const QJsonObject root{{QStringLiteral("version"), FormatVersion},
                           {QStringLiteral("server"), server},
                           {QStringLiteral("user"), user},
                           {QStringLiteral("addressBook"), addressBook},
                           {QStringLiteral("syncToken"), syncToken},
                           {QStringLiteral("entries"), list}};
    QDir().mkpath(QFileInfo(path).absolutePath());
    return SafeSave::save(path, QJsonDocument(root).toJson(QJsonDocument::Compact), errorText) == SafeSave::Status::Ok;
}

QString SyncState::pathFor(const QString& settingsFile, const QString& contactFile)
{
    const QFileInfo info(contactFile);
    // The canonical path resolves symbolic links, so a file opened through a link finds the same
    // state. It is empty for a file that does not exist, and all such files would then share one
    // hash, hence the absolute path.
    const QString full = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    const QByteArray hash = QCryptographicHash::hash(full.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QFileInfo(settingsFile).absolutePath() + QStringLiteral("/Zorvik-sync/") + QString::fromLatin1(hash)
        + QStringLiteral(".json");
}

QString SyncState::forServer(const QString& contactFileState, const QString& serverUrl, const QString& userName,
                             const QString& addressBook)
{
    QString base = contactFileState;
    // Takes off the five characters of ".json", so "x.json" becomes "x-<hash>.json".
    if (base.endsWith(QLatin1String(".json")))
        base.chop(5);
    // The line breaks keep the parts apart: without them "ab" with "c" and "a" with "bc" would
    // give the same hash. Only the address book is trimmed.
    const QByteArray account = serverUrl.toUtf8() + '\n' + userName.toUtf8() + '\n' + addressBook.trimmed().toUtf8();
    return base + u'-' + QString::fromLatin1(QCryptographicHash::hash(account, QCryptographicHash::Sha1).toHex())
        + QStringLiteral(".json");
}
