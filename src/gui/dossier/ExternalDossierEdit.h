#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QWidget;

// Hands the dossier to a word processor in a temporary file and takes back what it saved.
// The window stays painted but takes no input while the program runs: a modal notice is shown
// and a local event loop turns until the process ends, however long that takes.
class ExternalDossierEdit
{
public:
    enum class Status {
        Failed,    // the file or the program failed: message 1052, the dossier unchanged
        Unchanged, // closed without saving, or saved an empty file: nothing to do
        Changed,   // bytes holds what the program saved
    };
    struct Result
    {
        Status status = Status::Failed;
        QByteArray bytes;
    };

    // The program and its arguments for editing file: the setting "EditPadProgram" split into
    // arguments (never through a shell), or when it is empty the first installed word
    // processor that reads and writes RTF. Empty when there is none. A LibreOffice started for
    // it gets a profile folder of its own (profileDir), so that it runs as a separate instance
    // that ends with the edit instead of handing the file to one already open.
    static QStringList command(const QString& setting, const QString& file, const QString& profileDir);

    // The word processors tried, in order, when the setting is empty.
    static QStringList knownWordProcessors();

    // Writes rtf to a temporary file, runs the program on it, waits, reads the result back and
    // removes the file on every path.
    static Result run(QWidget* parent, const QString& setting, const QByteArray& rtf);
};
