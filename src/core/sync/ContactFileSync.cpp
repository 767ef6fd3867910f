/*
 * Runs one sync of a contact file with a CardDAV server and keeps the password lookup that goes
 * with it. start() loads the contacts and the sync state into members that the engine was given at
 * construction, then hands over to the engine. When the engine finishes, onFinished() writes the
 * contacts first and the state second, and only then emits finished(). A contact file that can't
 * be loaded ends the sync before the engine starts. Secrets are looked up under a normalized key,
 * then under an older form.
 */
#include "sync/ContactFileSync.h"

#include "app/StringTable.h"
#include "data/ContactFile.h"

#include <QFileInfo>
#include <QTimer>

QString ContactFileSync::Result::errorMessage() const
{
    // A failed load excludes the rest: the engine never ran, so the report holds nothing to tell.
    if (loadFailed)
        return StringTable::text(loadMessageId);
    QString text = report.errorMessage();
    if (saveMessageId != 0) {
        if (!text.isEmpty())
            text += u'\n';
        // The detail goes in only where the text has a place for it, since QString::arg() warns
        // when no marker is left. A sync error and a save error both show, one per line.
        QString save = StringTable::text(saveMessageId);
        text += save.contains(QLatin1String("%1")) ? save.arg(saveDetail) : save;
    }
    return text;
}

ContactFileSync::ContactFileSync(QString contactFile, QString stateFile, VcardImportContext context, QObject* parent)
    : QObject(parent)
    , m_contactFile(std::move(contactFile))
    , m_stateFile(std::move(stateFile))
    , m_engine(m_document, m_state, std::move(context))
{
    connect(&m_engine, &CardDavSync::progress, this, &ContactFileSync::progress);
    // Not forwarded straight to the finished() signal: the files have to be saved before listeners
    // hear of the end.
    connect(&m_engine, &CardDavSync::finished, this, &ContactFileSync::onFinished);
}

QString ContactFileSync::secretKey(const QUrl& server, const QString& user)
{
    const QString scheme = server.scheme().toLower();
    // The default port is filled in, so an https address with 443 written out and one without a
    // port give the same key. The path takes no part in it.
    const int port = server.port(scheme == QLatin1String("https") ? 443 : 80);
    return QStringLiteral("carddav:%1@%2://%3:%4").arg(user, scheme, server.host().toLower()).arg(port);
}

QString ContactFileSync::legacySecretKey(const QUrl& server, const QString& user)
{
    return QStringLiteral("carddav:") + user + u'@' + server.toString(QUrl::RemoveUserInfo);
}

SecretStore::Result ContactFileSync::readSecret(const QUrl& server, const QString& user)
{
    SecretStore::Result result = SecretStore::read(SecretStore::defaultService(), secretKey(server, user));
    // Only a missing entry leads to the older key; any other failure is returned as it is. If the
    // older key fails too, the caller gets the first NotFound.
    if (result.status == SecretStore::Status::NotFound) {
        const SecretStore::Result legacy =
            SecretStore::read(SecretStore::defaultService(), legacySecretKey(server, user));
        if (legacy.ok())
            return legacy;
    }
    return result;
}

void ContactFileSync::readSecretAsync(const QUrl& server, const QString& user, QObject* context,
                                      std::function<void(const SecretStore::Result&)> done)
{
    // Built before the call and captured by value, because the references to server and user may
    // be gone when the first answer arrives.
    const QString legacyKey = legacySecretKey(server, user);
    SecretStore::readAsync(SecretStore::defaultService(), secretKey(server, user), context,
                           [context, legacyKey, done](const SecretStore::Result& result) {
                               if (result.status != SecretStore::Status::NotFound) {
                                   done(result);
                                   return;
                               }
                               SecretStore::readAsync(SecretStore::defaultService(), legacyKey, context,
                                                      [result, done](const SecretStore::Result& legacy) {
                                                          done(legacy.ok() ? legacy : result);
                                                      });
                           });
}

bool ContactFileSync::isRunning() const
{
    return m_engine.isRunning();
}

void ContactFileSync::cancel()
{
    m_engine.cancel();
}

void ContactFileSync::start(const CardDavSync::Settings& settings)
{
    m_document.clear();
    const ContactFile::Result loaded = ContactFile::load(m_contactFile, m_document);
    if (loaded != ContactFile::Result::Ok) {
        Result result;
        result.loadFailed = true;
        result.loadMessageId = ContactFile::messageId(loaded);
        // Answered from the event loop, like every other end of a sync.
        QTimer::singleShot(0, this, [this, result] { emit finished(result); });
        return;
    }
    m_document.path = m_contactFile;
    // A damaged state counts as none: the next sync then pairs contacts and cards by content and
    // by name, which loses nothing. A server without a state of its own may find its state in the
    // one file earlier versions kept for every server; the engine drops it if it is another's.
    m_serverStateFile = SyncState::forServer(m_stateFile, settings.server.toString(), settings.user,
                                             settings.addressBook);
    // Whichever file is read here, onFinished() saves to the server's own one, which is then found
    // first at the next sync.
    if (QFileInfo::exists(m_serverStateFile))
        m_state.load(m_serverStateFile);
    else
        m_state.load(m_stateFile);
    m_engine.start(settings);
}

void ContactFileSync::onFinished(const CardDavSync::Report& report)
{
    Result result;
    result.report = report;
    // After a failed sync neither file is written, so both stay as the last save left them.
    if (report.outcome != CardDavSync::Report::Outcome::Failed) {
        if (m_document.modified) {
            const ContactFile::Result saved = ContactFile::save(m_contactFile, m_document);
            if (saved != ContactFile::Result::Ok) {
                // Changed by someone else since the sync read it: their change is kept, and the
                // server's side comes again at the next sync.
                const bool refused = saved == ContactFile::Result::ChangedOnDisk || saved == ContactFile::Result::Busy
                    || saved == ContactFile::Result::TooLarge;
                result.saveMessageId = refused ? ContactFile::messageId(saved) : 20334;
                emit finished(result);
                // Leaving here skips the state: saved alone, it would record a sync whose contacts
                // never reached the file.
                return;
            }
            m_document.modified = false;
            result.fileSaved = true;
        }
        QString error;
        // Saved even when no contact changed. If this fails, fileSaved may already be true, so a
        // result can carry both a saved file and an error.
        if (!m_state.save(m_serverStateFile, &error)) {
            result.saveMessageId = 20328;
            result.saveDetail = error;
        }
    }
    emit finished(result);
}
