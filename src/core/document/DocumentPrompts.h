#pragma once

#include <QString>

// The questions and notices of the document commands. The window implements them with message
// boxes and file dialogs; tests answer them from a script. Texts are given by number
// (StringTable) with the icon the box carries.
class DocumentPrompts
{
public:
    enum class Answer { Yes, No, Cancel };
    enum class Icon { Warning, Question, Information };
    // What to do with a file that changed on disk since it was read.
    enum class ChangedAnswer {
        Reload,    // read it again, dropping the changes made here
        SaveAs,    // keep it and save these changes to another file
        Overwrite, // replace it with this document all the same
        Cancel,    // do nothing now
    };

    // A file dialog for contact files: filter text 1021 with its first filter selected, starting
    // in startFolder when it is not empty. Open dialogs require an existing file; the save
    // dialog asks before overwriting and requires an existing folder.
    struct FileQuestion
    {
        int filterTextId = 1021;
        QString startFolder;
        QString suggestedName; // save dialog only
    };

    virtual ~DocumentPrompts() = default;

    // Yes, No, Cancel with the question icon (text 1027 "Le fichier en cours n'est pas sauvé...").
    virtual Answer askYesNoCancel(int textId) = 0;
    // The chosen path, or an empty text when the user cancelled.
    virtual QString chooseFileToOpen(const FileQuestion& question) = 0;
    virtual QString chooseFileToSave(const FileQuestion& question) = 0;
    virtual void showMessage(int textId, Icon icon) = 0;
    // Text 21641 with the file's path, warning icon, the four choices; Escape cancels. Without
    // a window to ask, nothing is overwritten.
    virtual ChangedAnswer askChangedOnDisk(const QString& path)
    {
        Q_UNUSED(path);
        return ChangedAnswer::Cancel;
    }

    // Hooks around the commands, for the window: store a field being edited in place before a
    // command reads the document; leave the alarm and search views before the document is
    // replaced or extended; show the wait cursor while files are read or written.
    virtual void commitPendingEdits() {}
    virtual void leaveSpecialViews() {}
    virtual void setBusy(bool busy) { Q_UNUSED(busy); }
};
