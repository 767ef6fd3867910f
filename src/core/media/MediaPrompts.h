#pragma once

#include <QString>

// The questions of the photo and voice commands; the window answers them with its dialogs and
// message boxes, tests from a script.
class MediaPrompts
{
public:
    // A file dialog. filterTextId names a "label|pattern|..." text; filterIndex counts from 1.
    struct FileQuestion
    {
        int filterTextId = 0;
        int filterIndex = 1;
        QString folder;
        QString defaultSuffix; // added by the dialog to a name typed without one
        bool save = false;
        bool confirmOverwrite = false; // the dialog itself asks before replacing a file
    };
    struct FileAnswer
    {
        QString path; // empty when the user cancelled
        int filterIndex = 1;
    };

    virtual ~MediaPrompts() = default;
    virtual FileAnswer chooseFile(const FileQuestion& question) = 0;
    // Yes/No; %s in the text is replaced by argument. The warning icon when warning is set, else
    // the question icon.
    virtual bool askYesNo(int textId, bool warning = false, const QString& argument = {}) = 0;
    virtual void warn(int textId) = 0;
    virtual void setBusy(bool busy) { Q_UNUSED(busy); }
};
