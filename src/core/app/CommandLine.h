#pragma once

#include <QString>
#include <QStringList>

// What the program was asked to do at start: open a file, check a file's reminders, or run the
// per-file start-up checks.
class CommandLine
{
public:
    enum StartMode { NoFile = 0, OpenFile = 1, CheckFile = 2 };

    QString fileName;
    int startMode = NoFile;
    bool autorun = false; // "/AUTORUN" or "-autorun", any case: the start-up launcher

    // The arguments after the program's name. The first argument that is not a flag is the file;
    // "/p" or "-p" (exactly) asks for the reminder check of that file; any other standard flag
    // leaves no start mode. A "/" argument that is no known flag is a path, as absolute paths
    // start with "/" here.
    static CommandLine parse(const QStringList& arguments);
};
