#pragma once

#include "data/ContactDocument.h"
#include "data/ContactFile.h"
#include "document/DocumentPrompts.h"
#include "document/RecentFileList.h"
#include "document/Version10Import.h"

#include <QObject>
#include <memory>

class QThread;
class SettingsStore;

// The one open document and the commands that replace, load, store, merge into or close it.
// Questions and messages go through DocumentPrompts; after a command that returns Done or Failed
// the window refills its lists (the document may have been replaced), shows no current contact
// and, after an open, runs the reminder check.
class DocumentSession : public QObject
{
    Q_OBJECT
public:
    enum class Outcome {
        Done,      // the command did what it was asked
        Cancelled, // the user stopped it (a question or a file dialog); nothing changed
        Failed,    // a message was shown; for an open, the document may be a new empty one
        Reloaded,  // a save found the file changed on disk and the user had it read again: the
                   // document was replaced, as by an open
    };
    Q_ENUM(Outcome)

    // Start modes of the command line: none, open a file, check a file's reminders (/p).
    enum StartMode { StartNone = 0, StartOpen = 1, StartCheck = 2 };

    // settings may be null (no recent-file list kept, no default folder).
    DocumentSession(DocumentPrompts& prompts, SettingsStore* settings, QObject* parent = nullptr);
    // Waits for a file still being read in the background; its contacts are dropped.
    ~DocumentSession() override;

    ContactDocument& document() { return m_document; }
    const ContactDocument& document() const { return m_document; }

    // Gives the country table for files before version 528 (see OldCountries::provider).
    void setConversionProvider(ContactFile::ConversionProvider provider) { m_conversion = std::move(provider); }
    // Loads the photo files that version 1.0 records name.
    void setPhotoLoader(Version10Import::PhotoLoader loader) { m_photoLoader = std::move(loader); }
    // In check mode a loaded file is not added to the recent files.
    void setStartMode(int mode) { m_startMode = mode; }
    int startMode() const { return m_startMode; }

    const QStringList& recentFiles() const { return m_recent.paths(); }
    void addToRecentFiles(const QString& path);

    // Text 1023 "Zorvik - %s%s" with the display name and " *" while modified.
    QString title() const;
    bool isModified() const { return m_document.modified; }
    // Every part that changes a contact, a sub-item or a list calls setModified(true).
    void setModified(bool modified);

    // The unsaved-changes question (text 1027, Yes/No/Cancel). True when the caller may go on:
    // nothing to save, No, or Yes followed by a save that cleared the modified flag.
    bool askToSave();

    // "Nouveau": leaves the special views, asks to save, then an empty unnamed document.
    Outcome newDocument();
    // "Ouvrir...": asks to save, asks for the file, opens it.
    Outcome openCommand();
    // Loads the file, optionally asking to save first. A file that cannot be read leaves the
    // document as it was (1028); a file of another format, an old one without OldCountries.zkl
    // or a damaged one is reported (1029, 1154, 1028) and leaves a new empty document.
    Outcome openFile(const QString& path, bool ask);
    // A recent-file entry: like openFile with the question; a path that fails to load is removed
    // from the list.
    Outcome openRecent(const QString& path);
    // The start option "ReloadLastOpenedFile": opens the first recent file. With an empty list
    // nothing is attempted (Cancelled) rather than failing on an empty path.
    Outcome reopenLastFile();

    // The file of the start (named on the command line, or the last one): read on a thread of
    // its own while the window's thread goes on; openedInBackground() follows. The document is
    // replaced only by a file read whole, with what openFile() shows and does; nothing is asked,
    // there being nothing to save at the start. fromRecent: a path that fails to load leaves the
    // recent-file list, as with openRecent(). A document opened, created or changed meanwhile
    // wins: the file read then is dropped (Cancelled).
    void openInBackground(const QString& path, bool fromRecent);
    bool isOpeningInBackground() const { return m_reading != nullptr; }
    // "Enregistrer": save as for a document never saved. A file changed on disk since it was
    // read (or a symbolic link put in its place) is not overwritten without asking: reload it,
    // save as, overwrite or cancel.
    Outcome save();
    // "Enregistrer sous...": ".zka" is added to a name without extension.
    Outcome saveAs();
    // "Inclure fichier Zorvik 2.x...": the contacts of another contact file join this one, in the
    // list whose bit is given (0 for the entry "<Tous les abonnés>").
    Outcome includeFileCommand(quint64 selectedListBit);
    // "Fichier Zorvik 1.0...": the same for a version 1.0 file.
    Outcome importVersion10Command(quint64 selectedListBit);
    // Closing the window: true when it may close.
    bool queryClose();
    // The end of the user's session: true when it may end; the document then counts as saved.
    bool queryEndSession();

    static QString withDefaultExtension(const QString& path);
    static QString displayNameOf(const QString& path);

signals:
    void titleChanged(const QString& title);
    void recentFilesChanged();
    void openedInBackground(DocumentSession::Outcome outcome);

private:
    struct BackgroundRead;

    void resetToNew();
    enum class Check { Stamp, None };
    Outcome writeTo(const QString& path, Check check);
    // Replaces the document by what was read from path, or shows why it was not.
    Outcome adopt(const QString& path, ContactFile::Result result, ContactDocument&& loaded);
    void backgroundReadDone();
    DocumentPrompts::FileQuestion fileQuestion() const;
    void warn(int textId);

    DocumentPrompts& m_prompts;
    SettingsStore* m_settings;
    ContactDocument m_document;
    RecentFileList m_recent;
    ContactFile::ConversionProvider m_conversion;
    Version10Import::PhotoLoader m_photoLoader;
    int m_startMode = StartNone;
    // Counts the replacements and changes of the document, so that a background read sees
    // whether the document it was to fill is still the one it started from.
    quint64 m_generation = 0;
    std::unique_ptr<BackgroundRead> m_reading;
};
