#pragma once

#include "media/ExternalFileRun.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

// The sound recorder and the voice editor: outside programs run on a temporary "wav" file (prefix
// "wav", so that the desktop's sound programs recognise it) through ExternalFileRun.
namespace VoiceProgram {

enum class Mode { Record, Edit };

// A run whose file is taken back up to the size of a voice.
std::unique_ptr<ExternalFileRun> newRun(QObject* parent = nullptr);

// The program with its arguments: a path naming an existing file is taken whole (spaces and
// all), anything else is split into arguments the way a command line is. The file is the last
// argument. Empty when there is no program.
QStringList commandLine(const QString& program, const QString& file);

// Record: the starting file is copied to the temporary file. Edit: the voice is written to it.
// False when the run ended at once (messageId() tells what to show); otherwise the run's
// finished() follows when the program ends.
bool startRecording(ExternalFileRun& run, const QString& program, const QString& startingFile);
bool startEditing(ExternalFileRun& run, const QString& program, const QByteArray& voice);

// The text to show for a run that failed: 1080 for the recorder, 1107 for the editor; 0 for
// none. An editor that cannot start or whose file cannot be read back says nothing.
int messageId(const ExternalFileRun& run, Mode mode);

} // namespace VoiceProgram
