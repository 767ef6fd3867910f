#include "media/ExternalFileRun.h"

#include "text/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <sys/stat.h>

namespace {

// Starting a program takes milliseconds; this only guards against a machine that hangs.
constexpr int kStartTimeoutMs = 30000;

} // namespace

ExternalFileRun::ExternalFileRun(QString nameTemplate, qint64 maxSize, QObject* parent)
    : QObject(parent), m_template(std::move(nameTemplate)), m_maxSize(maxSize)
{
}

ExternalFileRun::~ExternalFileRun()
{
    if (m_process) {
        m_process->disconnect(this);
        if (m_process->state() != QProcess::NotRunning) {
            m_process->kill();
            m_process->waitForFinished(3000);
        }
    }
    removeTemporary();
}

// Nanoseconds count: a program that saves within the same second as the file was written must
// still be seen to have written.
ExternalFileRun::Stamp ExternalFileRun::stampOf(const QString& path)
{
    Stamp s;
    struct stat st;
    const QByteArray native = QFile::encodeName(path);
    if (::stat(native.constData(), &st) != 0)
        return s;
    s.exists = true;
    s.size = st.st_size;
    s.seconds = st.st_mtim.tv_sec;
    s.nanoseconds = st.st_mtim.tv_nsec;
    return s;
}

bool ExternalFileRun::start(const QByteArray& content, const std::function<QStringList(const QString& path)>& commandFor)
{
    m_result.clear();
    QTemporaryFile file(QDir::temp().filePath(m_template));
    file.setAutoRemove(false);
    if (!file.open()) {
        fail(Failure::CannotWrite);
        return false;
    }
    m_path = file.fileName();
    const bool written = file.write(content) == content.size() && file.flush();
    file.close();
    m_before = stampOf(m_path);
    if (!written || !m_before.exists) {
        fail(Failure::CannotWrite);
        return false;
    }
    QStringList args = commandFor ? commandFor(m_path) : QStringList();
    if (args.isEmpty() || args.first().isEmpty()) {
        fail(Failure::NoProgram);
        return false;
    }
    m_programName = QFileInfo(args.first()).fileName();
    m_process = std::make_unique<QProcess>();
    m_process->setProgram(args.takeFirst());
    m_process->setArguments(args);
    // What the program prints is not read; sending it nowhere keeps it from filling a pipe.
    m_process->setStandardInputFile(QProcess::nullDevice());
    m_process->setStandardOutputFile(QProcess::nullDevice());
    m_process->setStandardErrorFile(QProcess::nullDevice());
    connect(m_process.get(), &QProcess::finished, this, &ExternalFileRun::programEnded);
    m_process->start();
    if (!m_process->waitForStarted(kStartTimeoutMs)) {
        m_process->disconnect(this);
        fail(Failure::CannotStart);
        return false;
    }
    m_outcome = Outcome::Running;
    return true;
}

void ExternalFileRun::programEnded()
{
    const Stamp after = stampOf(m_path);
    if (!after.exists) {
        m_outcome = Outcome::Failed;
        m_failure = Failure::FileGone;
        m_path.clear();
    } else if (after == m_before) {
        m_outcome = Outcome::Unchanged;
    } else {
        // What the program saved and cannot be read back is a failure the user hears of, never
        // taken for a run closed without saving.
        WholeFile::Result saved = WholeFile::read(m_path, m_maxSize);
        if (!saved.ok()) {
            m_outcome = Outcome::Failed;
            m_failure = Failure::CannotReadBack;
        } else if (saved.bytes.isEmpty()) {
            m_outcome = Outcome::Unchanged;
        } else {
            m_outcome = Outcome::Changed;
            m_result = std::move(saved.bytes);
        }
    }
    removeTemporary();
    emit finished();
}

void ExternalFileRun::fail(Failure failure)
{
    m_outcome = Outcome::Failed;
    m_failure = failure;
    removeTemporary();
}

void ExternalFileRun::removeTemporary()
{
    if (!m_path.isEmpty())
        QFile::remove(m_path);
    m_path.clear();
}
