/*
 * Turns a program text and some wav bytes into a run of an outside sound program, and that run's
 * result into a message number. A run from newRun() goes to startRecording() or startEditing(),
 * then to messageId() with the matching mode.
 */
#include "media/VoiceProgram.h"

#include "media/Voice.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace VoiceProgram {

namespace {

constexpr int kRecordFailed = 1080;
constexpr int kEditFailed = 1107;

} // namespace

std::unique_ptr<ExternalFileRun> newRun(QObject* parent)
{
    return std::make_unique<ExternalFileRun>(QStringLiteral("wavXXXXXX.wav"), Voice::MaxSize, parent);
}

QStringList commandLine(const QString& program, const QString& file)
{
    if (program.trimmed().isEmpty())
        return {};
    QStringList args;
    // The whole text is tried as a path first, so a program in a folder with spaces is not split.
    // When "rec -q" names no file, it gives rec, -q and then the file.
    if (QFileInfo(program).isFile())
        args << program;
    else
        args = QProcess::splitCommand(program);
    if (args.isEmpty())
        return {};
    args << file;
    return args;
}

bool startRecording(ExternalFileRun& run, const QString& program, const QString& startingFile)
{
    const auto command = [&program](const QString& file) { return commandLine(program, file); };
    if (program.trimmed().isEmpty())
        return run.start({}, command); // fails as runs without a program do
    QFile start(startingFile);
    if (!start.open(QIODevice::ReadOnly))
        return false;
    // Asking for one byte past the limit shows that a file is too large without reading it all;
    // atEnd() catches a read that stopped early.
    const QByteArray bytes = start.read(Voice::MaxSize + 1);
    if (bytes.size() > Voice::MaxSize || !start.atEnd())
        return false;
    return run.start(bytes, command);
}

bool startEditing(ExternalFileRun& run, const QString& program, const QByteArray& voice)
{
    return run.start(voice, [&program](const QString& file) { return commandLine(program, file); });
}

int messageId(const ExternalFileRun& run, Mode mode)
{
    const int failed = mode == Mode::Record ? kRecordFailed : kEditFailed;
    switch (run.outcome()) {
    case ExternalFileRun::Outcome::NotStarted: return failed;
    case ExternalFileRun::Outcome::Failed: break;
    default: return 0;
    }
    switch (run.failure()) {
    case ExternalFileRun::Failure::CannotStart:
    case ExternalFileRun::Failure::CannotReadBack: return mode == Mode::Record ? kRecordFailed : 0;
    // Failures other than these two are reported in both modes.
    default: return failed;
    }
}

} // namespace VoiceProgram
