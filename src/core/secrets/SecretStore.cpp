/*
 * Turns a request to read, write or remove a secret into one QtKeychain job, and the job's outcome
 * into a SecretStore::Result. The blocking and the callback variants both build their job with
 * makeJob and translate its error code with resultOf; they differ in how they wait and in who
 * deletes the job. runSync spins a local event loop bounded by a timer, while runAsync returns at
 * once and leaves the rest to the job's finished signal. message() later turns a Result into a
 * text for the user.
 */
#include "secrets/SecretStore.h"

#include "app/StringTable.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace {

enum class Operation { Read, Write, Remove };

// The operation must be the one the job was made for: the cast to ReadPasswordJob below is
// unchecked and holds for a Read alone.
SecretStore::Result resultOf(const QKeychain::Job& job, Operation operation)
{
    SecretStore::Result result;
    switch (job.error()) {
    case QKeychain::NoError:
        result.status = SecretStore::Status::Ok;
        if (operation == Operation::Read)
            result.value = static_cast<const QKeychain::ReadPasswordJob&>(job).textData();
        return result;
    case QKeychain::EntryNotFound:
        // Removing what is not there leaves the store as asked.
        result.status = operation == Operation::Remove ? SecretStore::Status::Ok : SecretStore::Status::NotFound;
        return result;
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
        result.status = SecretStore::Status::Denied;
        break;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        result.status = SecretStore::Status::Unavailable;
        break;
    default: {
        // The Secret Service backend reports a missing daemon or bus as a plain error; its text
        // is all that tells it apart from a refusal.
        const QString text = job.errorString();
        // A text naming org.freedesktop.secrets or saying "Could not connect" gives Unavailable;
        // one with none of these marks gives Failed.
        const bool unreachable = text.contains(QLatin1String("org.freedesktop.secrets"))
            || text.contains(QLatin1String("D-Bus"), Qt::CaseInsensitive)
            || text.contains(QLatin1String("DBus"), Qt::CaseInsensitive)
            || text.contains(QLatin1String("autolaunch"), Qt::CaseInsensitive)
            || text.contains(QLatin1String("Could not connect"), Qt::CaseInsensitive);
        result.status = unreachable ? SecretStore::Status::Unavailable : SecretStore::Status::Failed;
        break;
    }
    }
    // Only the branches that break get here, so Ok and NotFound carry no detail.
    result.detail = job.errorString();
    return result;
}

// The job comes back configured but not started, and the caller must settle its auto-deletion
// before start(). The secret is used for a Write and ignored otherwise.
QKeychain::Job* makeJob(Operation operation, const QString& service, const QString& key, const QString& secret)
{
    QKeychain::Job* job = nullptr;
    switch (operation) {
    case Operation::Read:
        job = new QKeychain::ReadPasswordJob(service);
        break;
    case Operation::Write: {
        auto* write = new QKeychain::WritePasswordJob(service);
        write->setTextData(secret);
        job = write;
        break;
    }
    case Operation::Remove:
        job = new QKeychain::DeletePasswordJob(service);
        break;
    }
    job->setKey(key);
    // Without a secret service QtKeychain can keep secrets in a settings file, in clear. Never.
    job->setInsecureFallback(false);
    return job;
}

SecretStore::Result runSync(Operation operation, const QString& service, const QString& key, const QString& secret,
                            int timeoutMs)
{
    // A QEventLoop cannot run without the application object, so the call fails here, before a job
    // exists that would have to be released.
    if (!QCoreApplication::instance()) {
        SecretStore::Result result;
        result.status = SecretStore::Status::Failed;
        result.detail = QStringLiteral("no application event loop");
        return result;
    }
    QKeychain::Job* job = makeJob(operation, service, key, secret);
    // The result is read from the job after the loop has ended, so the job must not delete itself
    // on finishing.
    job->setAutoDelete(false);
    QEventLoop loop;
    bool finished = false;
    // The answer and the timeout both end the loop; the flag tells them apart. The lambda refers
    // to two locals of this call, hence the disconnect on the timeout path.
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&finished, &loop] {
        finished = true;
        loop.quit();
    });
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // With a negative limit the timer stays idle and only the job's answer ends the loop.
    if (timeoutMs >= 0)
        timer.start(timeoutMs);
    job->start();
    // A job may finish inside start(). Its quit() then finds no running loop and is lost, so
    // entering exec() would wait for the timer, or without limit.
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    if (!finished) {
        // The backend still holds the job and will call it back: it must outlive this call and
        // delete itself when the answer comes.
        QObject::disconnect(job, nullptr, &loop, nullptr);
        job->setAutoDelete(true);
        SecretStore::Result result;
        result.status = SecretStore::Status::TimedOut;
        return result;
    }
    const SecretStore::Result result = resultOf(*job, operation);
    // Auto-deletion is off on this path, so this is what releases the job, once its result has
    // been copied out.
    job->deleteLater();
    return result;
}

// The context is the receiver of the connection: Qt drops the callback when it is destroyed, while
// the job still runs to its end and deletes itself.
void runAsync(Operation operation, const QString& service, const QString& key, const QString& secret, QObject* context,
              SecretStore::Callback done)
{
    QKeychain::Job* job = makeJob(operation, service, key, secret);
    job->setAutoDelete(true);
    QObject::connect(job, &QKeychain::Job::finished, context, [operation, done = std::move(done)](QKeychain::Job* j) {
        if (done)
            done(resultOf(*j, operation));
    });
    job->start();
}

// arg() on a text without a marker inserts nothing and logs a warning, so the detail is filled in
// only where the text has room for it.
QString filled(int id, const QString& detail)
{
    QString text = StringTable::text(id);
    return text.contains(QLatin1String("%1")) ? text.arg(detail) : text;
}

} // namespace

QString SecretStore::defaultService()
{
    return QStringLiteral("Zorvik");
}

SecretStore::Result SecretStore::read(const QString& service, const QString& key, int timeoutMs)
{
    return runSync(Operation::Read, service, key, {}, timeoutMs);
}

SecretStore::Result SecretStore::write(const QString& service, const QString& key, const QString& secret, int timeoutMs)
{
    return runSync(Operation::Write, service, key, secret, timeoutMs);
}

SecretStore::Result SecretStore::remove(const QString& service, const QString& key, int timeoutMs)
{
    return runSync(Operation::Remove, service, key, {}, timeoutMs);
}

void SecretStore::readAsync(const QString& service, const QString& key, QObject* context, Callback done)
{
    runAsync(Operation::Read, service, key, {}, context, std::move(done));
}

void SecretStore::writeAsync(const QString& service, const QString& key, const QString& secret, QObject* context,
                             Callback done)
{
    runAsync(Operation::Write, service, key, secret, context, std::move(done));
}

void SecretStore::removeAsync(const QString& service, const QString& key, QObject* context, Callback done)
{
    runAsync(Operation::Remove, service, key, {}, context, std::move(done));
}

QString SecretStore::message(const Result& result)
{
    switch (result.status) {
    case Status::Ok:
        return {};
    case Status::NotFound:
        return StringTable::text(20302);
    case Status::Unavailable:
        return filled(20300, result.detail);
    case Status::Denied:
        return filled(20301, result.detail);
    case Status::TimedOut:
        return StringTable::text(20303);
    // Leaves the switch for the general failure text below it.
    case Status::Failed:
        break;
    }
    return filled(20304, result.detail);
}
