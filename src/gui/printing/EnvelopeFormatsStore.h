#pragma once

#include "printing/EnvelopeFormats.h"

#include <QByteArray>
#include <QString>

class QPrinter;
class QWidget;
class SettingsStore;

// The envelope formats the window owns for its whole life, with the path of their file.
class EnvelopeFormatsStore
{
public:
    static EnvelopeFormatsStore& instance();

    EnvelopeFormats formats;
    QString path; // empty when no file has been chosen

    // Reads the file of the setting "EnveloppesFile" (or the shipped one); messages 1069, 1070
    // and 1030 (the file is damaged: the formats read before the damage stay, and the path is
    // cleared so that the next save asks where to write instead of overwriting the file).
    void load(const SettingsStore& settings, QWidget* parent);
    // Writes every format to the path when they changed since they were read or last written
    // (true at once otherwise), asking for a path first when there is none, when it cannot be
    // written, or when it lies in the data folder (the shipped file, which the program never
    // rewrites); then stores the path in "EnveloppesFile". Message 1071 on failure (the path is
    // cleared).
    bool save(SettingsStore& settings, QWidget* parent);
    bool isChanged() const;
    // Whether the file lies in the data folder the program is shipped with.
    static bool isShipped(const QString& file);

    // The application's current printer, shared by every print without a stored printer.
    static QPrinter& currentPrinter();

    // For tests: the save-file question answers this path instead of showing the dialog.
    QString testSavePath;

private:
    QByteArray m_saved; // the formats as last read or written
};
