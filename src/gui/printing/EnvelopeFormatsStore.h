#pragma once

#include "printing/EnvelopeFormats.h"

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
    // Writes every format to the path, asking for one first when there is none or when it cannot
    // be written (the shipped file of a system-wide installation); then stores the path in
    // "EnveloppesFile". Message 1071 on failure (the path is cleared).
    bool save(SettingsStore& settings, QWidget* parent);

    // The application's current printer, shared by every print without a stored printer.
    static QPrinter& currentPrinter();

    // For tests: the save-file question answers this path instead of showing the dialog.
    QString testSavePath;
};
