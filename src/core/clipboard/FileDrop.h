#pragma once

#include "data/ContactDocument.h"
#include "interchange/VcardImportContext.h"

#include <QString>
#include <QStringList>

// Files dropped from the file manager on the main window or on the contact editor: photos,
// voices, business cards and contact files.
class FileDrop
{
public:
    // The questions and notices of a drop; the window answers with message boxes, tests from a
    // script.
    class Prompts
    {
    public:
        virtual ~Prompts() = default;
        // Yes/No with the question icon (1082, 1083): true for Yes.
        virtual bool askYesNo(int textId) = 0;
        // A notice with the warning icon (1035, 1025).
        virtual void warn(int textId) = 0;
        // Opens the contact file as the open command does: the save question first, then the file
        // replaces the document (a new empty one when it cannot be read), then the reminder check.
        virtual void openContactFile(const QString& path) = 0;
    };

    struct WindowResult
    {
        bool contactChanged = false; // the current contact got a photo or a voice
        bool cardsImported = false;  // refill the list, mark modified, select `select`
        int select = -1;
        bool opened = false;         // the document was replaced
    };

    // The text after the last '.' of the file name, or nothing when the name has no '.'.
    static QString extensionOf(const QString& path);

    // Files dropped on the main window: those with the first file's extension (case counts), in
    // order, until one says stop. current is the row of the current contact or -1.
    static WindowResult dropOnWindow(const QStringList& paths, ContactDocument& document, int current,
                                     const VcardImportContext& context, Prompts& prompts);

    // Files dropped on the contact editor: only the first counts, as the copy's photo or voice.
    // True when the copy changed.
    static bool dropOnEditor(const QStringList& paths, CAbonne& contact, Prompts& prompts);
};
