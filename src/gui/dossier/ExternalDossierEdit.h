#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

class ExternalFileRun;
class QObject;


// Hands the dossier to a word processor in a temporary "rtf" file and takes back what it saved,
// through ExternalFileRun: nothing waits for the program, the caller hears of its end through the
// run's finished().
class ExternalDossierEdit
{
public:
    // The program and its arguments for editing file: the setting "EditPadProgram" split into
    // arguments (never through a shell), or when it is empty the first installed word
    // processor that reads and writes RTF. Empty when there is none. A LibreOffice started for
    // it gets a profile folder of its own (profileDir), so that it runs as a separate instance
    // that ends with the edit instead of handing the file to one already open.
    static QStringList command(const QString& setting, const QString& file, const QString& profileDir);

    // The word processors tried, in order, when the setting is empty.
    static QStringList knownWordProcessors();

    // A run whose file is taken back up to the size a dossier can have.
    static std::unique_ptr<ExternalFileRun> newRun(QObject* parent = nullptr);
    // Writes rtf to the run's file and starts the program on it. False when the run ended at once
    // (outcome Failed: message 1052); otherwise the outcome comes with finished(): Changed with
    // what the program saved, Unchanged when it was closed without saving or saved an empty file,
    // Failed (1052) when the file went or cannot be read back.
    static bool start(ExternalFileRun& run, const QString& setting, const QByteArray& rtf);
};
