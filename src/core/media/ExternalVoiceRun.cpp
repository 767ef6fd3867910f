/*
 * Hands a voice to an outside sound program through a temporary file and works out from that file
 * what the user did. startRecording or startEditing fills the file through createTemporary, then
 * launch starts the process, and programEnded compares the file's stamp with the one taken before
 * the start. A run that cannot begin goes through fail and returns false without emitting
 * finished(). The message id is set to the failure text at the start and cleared on outcomes that
 * need no message.
 */
#include "media/ExternalVoiceRun.h"

#include "media/Voice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <sys/stat.h>

namespace {

constexpr int kRecordFailed = 1080;
constexpr int kEditFailed = 1107;
// Starting a program takes milliseconds; this only guards against a machine that hangs.
constexpr int kStartTimeoutMs = 30000;

} // namespace

ExternalVoiceRun::ExternalVoiceRun(Mode mode, QObject* parent)
    : QObject(parent)
    , m_mode(mode)
{
}

ExternalVoiceRun::~ExternalVoiceRun()
{
    if (m_process) {
        // Disconnecting comes first, because killing and waiting can deliver the process's
        // finished signal, which would run programEnded on an object being destroyed.
        m_process->disconnect(this);
        if (m_process->state() != QProcess::NotRunning) {
            m_process->kill();
            m_process->waitForFinished(3000);
        }
    }
    removeTemporary();
}

QStringList ExternalVoiceRun::commandLine(const QString& program, const QString& file)
{
    QStringList args;
    // An existing "/opt/my tools/rec" stays one argument, while "rec -n" becomes "rec" and "-n". A
    // bare command name normally is no file in the working directory, so it takes the splitting
    // path too.
    if (QFileInfo(program).isFile())
        args << program;
    else
        args = QProcess::splitCommand(program);
    if (args.isEmpty())
        return {};
    args << file;
    return args;
}

// Nanoseconds count: an editor that saves within the same second as the copy was made must still
// be seen to have written.
ExternalVoiceRun::Stamp ExternalVoiceRun::stampOf(const QString& path)
{
    Stamp s;
    struct stat st;
    const QByteArray native = QFile::encodeName(path);
    // A failed stat leaves exists false, which is how the callers recognise a file that is gone.
    if (::stat(native.constData(), &st) != 0)
        return s;
    s.exists = true;
    s.size = st.st_size;
    s.seconds = st.st_mtim.tv_sec;
    s.nanoseconds = st.st_mtim.tv_nsec;
    return s;
}

bool ExternalVoiceRun::startRecording(const QString& program, const QString& startingFile)
{
    m_messageId = kRecordFailed;
    if (program.trimmed().isEmpty()) {
        fail(true);
        return false;
    }
    QFile start(startingFile);
    if (!start.open(QIODevice::ReadOnly)) {
        fail(true);
        return false;
    }
    // Asking for one byte more than the limit exposes an oversized file without reading all of it.
    // The atEnd test below also refuses a read that stopped early.
    const QByteArray bytes = start.read(Voice::MaxSize + 1);
    if (bytes.size() > Voice::MaxSize || !start.atEnd() || !createTemporary(bytes)) {
        fail(true);
        return false;
    }
    return launch(program);
}

bool ExternalVoiceRun::startEditing(const QString& program, const QByteArray& voice)
{
    m_messageId = kEditFailed;
    if (program.trimmed().isEmpty() || !createTemporary(voice)) {
        fail(true);
        return false;
    }
    return launch(program);
}

bool ExternalVoiceRun::createTemporary(const QByteArray& bytes)
{
    // The ".wav" ending lets the desktop's sound programs recognise the file.
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/wavXXXXXX.wav"));
    // The file has to outlive this local object, since the program opens it later; removeTemporary
    // deletes it instead.
    file.setAutoRemove(false);
    if (!file.open())
        return false;
    // The path is recorded before writing, so that fail can still remove the file when the write
    // goes wrong.
    m_path = file.fileName();
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    if (!written || !QFileInfo::exists(m_path))
        return false;
    // The stamp is taken after the file is flushed and closed, so our own write does not count as
    // a change by the program.
    m_before = stampOf(m_path);
    return m_before.exists;
}

bool ExternalVoiceRun::launch(const QString& program)
{
    QStringList args = commandLine(program, m_path);
    if (args.isEmpty()) {
        fail(true);
        return false;
    }
    m_programName = QFileInfo(args.first()).fileName();
    m_process = std::make_unique<QProcess>();
    m_process->setProgram(args.takeFirst());
    m_process->setArguments(args);
    m_process->setProcessChannelMode(QProcess::ForwardedChannels);
    m_process->setStandardInputFile(QProcess::nullDevice());
    // Connected before the start, so that even a program that ends immediately is noticed.
    connect(m_process.get(), &QProcess::finished, this, &ExternalVoiceRun::programEnded);
    m_process->start();
    if (!m_process->waitForStarted(kStartTimeoutMs)) {
        // The caller is about to get false, so no finished() may follow for this run.
        m_process->disconnect(this);
        // The editor that cannot start ends without a message; the recorder says so.
        fail(m_mode == Mode::Record);
        return false;
    }
    return true;
}

void ExternalVoiceRun::programEnded()
{
    // Only the file decides the outcome; the program's exit code is not looked at. When the file
    // is gone, the message id set at the start stays in place for both modes.
    const Stamp after = stampOf(m_path);
    if (!after.exists) {
        m_outcome = Outcome::Failed;
        m_path.clear();
    } else if (after == m_before) {
        m_outcome = Outcome::Unchanged;
        m_messageId = 0;
    } else {
        const std::optional<QByteArray> bytes = Voice::readAll(m_path);
        if (!bytes) {
            // Only the recorder reports a file it cannot read back.
            m_outcome = Outcome::Failed;
            if (m_mode == Mode::Edit)
                m_messageId = 0;
        } else if (bytes->isEmpty()) {
            // A file emptied by the program counts as no new voice, so an existing voice is not
            // replaced by nothing.
            m_outcome = Outcome::Unchanged;
            m_messageId = 0;
        } else {
            m_outcome = Outcome::Changed;
            m_messageId = 0;
            m_voice = *bytes;
        }
    }
    // The outcome and voice are set and the file removed before the signal, so a connected slot
    // can read the final result.
    removeTemporary();
    emit finished();
}

void ExternalVoiceRun::fail(bool withMessage)
{
    m_outcome = Outcome::Failed;
    if (!withMessage)
        m_messageId = 0;
    removeTemporary();
}

void ExternalVoiceRun::removeTemporary()
{
    if (!m_path.isEmpty())
        QFile::remove(m_path);
    m_path.clear();
}
