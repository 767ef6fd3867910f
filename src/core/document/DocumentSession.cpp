/*
 * Carries out the document commands: each one stores pending edits or asks about unsaved changes
 * where needed, picks a file, does the file work under the wait cursor and then updates the one
 * document. Foreground and background opens both end in adopt(), and both kinds of save end in
 * writeTo(). Changes pass through setModified(), which raises a generation counter; a background
 * read compares that counter with its starting value to see whether its result may still be used.
 */
#include "document/DocumentSession.h"

#include "app/SettingsStore.h"
#include "app/StringTable.h"
#include "document/ContactFileInclusion.h"

#include <QFileInfo>
#include <QThread>

namespace {

// Keeps the wait cursor for the life of a file operation.
class BusyScope
{
public:
    explicit BusyScope(DocumentPrompts& prompts) : m_prompts(prompts) { m_prompts.setBusy(true); }
    ~BusyScope() { m_prompts.setBusy(false); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    DocumentPrompts& m_prompts;
};

} // namespace

// One background load, owned by m_reading until backgroundReadDone() takes it over. The reading
// thread fills result and loaded, and the window's thread looks at them only after the thread has
// finished. The thread member is declared last, so it is destroyed before the fields the thread
// writes to.
struct DocumentSession::BackgroundRead
{
    QString path;
    bool fromRecent = false;
    quint64 generation = 0;
    ContactFile::Result result = ContactFile::Result::CannotOpen;
    ContactDocument loaded;
    std::unique_ptr<QThread> thread;
};

DocumentSession::DocumentSession(DocumentPrompts& prompts, SettingsStore* settings, QObject* parent)
    : QObject(parent), m_prompts(prompts), m_settings(settings), m_recent(settings)
{
    m_document.displayName = StringTable::text(1024);
}

DocumentSession::~DocumentSession()
{
    if (m_reading) {
        // Disconnecting keeps the result from being delivered to a session being destroyed; the
        // wait is needed because the thread writes into the object m_reading owns.
        m_reading->thread->disconnect(this);
        m_reading->thread->wait();
    }
}

void DocumentSession::addToRecentFiles(const QString& path)
{
    m_recent.add(path);
    emit recentFilesChanged();
}

QString DocumentSession::title() const
{
    return StringTable::format(1023, m_document.displayName, m_document.modified ? QStringLiteral(" *") : QString());
}

void DocumentSession::setModified(bool modified)
{
    // Counts on every call, even when the flag keeps its value, so a save or a second edit also
    // outdates a running background read.
    ++m_generation;
    m_document.modified = modified;
    emit titleChanged(title());
}

bool DocumentSession::askToSave()
{
    if (!m_document.modified)
        return true;
    switch (m_prompts.askYesNoCancel(1027)) {
    // The flag decides, not the outcome of save(): a reload from disk also leaves nothing unsaved
    // and lets the caller go on, while a cancelled or failed write keeps the flag set and stops
    // it.
    case DocumentPrompts::Answer::Yes: save(); return !m_document.modified;
    case DocumentPrompts::Answer::No: return true;
    case DocumentPrompts::Answer::Cancel: return false;
    }
    return false;
}

void DocumentSession::resetToNew()
{
    ++m_generation;
    m_document.clear();
    m_document.displayName = StringTable::text(1024);
    // Comes last so that the title it announces already has the new name.
    setModified(false);
}

DocumentSession::Outcome DocumentSession::newDocument()
{
    m_prompts.leaveSpecialViews();
    if (!askToSave())
        return Outcome::Cancelled;
    resetToNew();
    return Outcome::Done;
}

DocumentSession::Outcome DocumentSession::openCommand()
{
    // Must precede askToSave(): a field still being edited may be the only unsaved change.
    m_prompts.commitPendingEdits();
    if (!askToSave())
        return Outcome::Cancelled;
    const QString path = m_prompts.chooseFileToOpen(fileQuestion());
    if (path.isEmpty())
        return Outcome::Cancelled;
    // The views are left only once a file is chosen, so cancelling the dialog keeps the current
    // view.
    m_prompts.leaveSpecialViews();
    return openFile(withDefaultExtension(path), false);
}

DocumentSession::Outcome DocumentSession::openFile(const QString& path, bool ask)
{
    if (ask && !askToSave())
        return Outcome::Cancelled;

    // Loading goes into a separate document, so a file that fails halfway never mixes with the
    // open one.
    ContactDocument loaded;
    ContactFile::Result result;
    {
        // The inner block ends the wait cursor before adopt() can show a message.
        BusyScope busy(m_prompts);
        result = ContactFile::load(path, loaded, m_conversion);
    }
    return adopt(path, result, std::move(loaded));
}

DocumentSession::Outcome DocumentSession::adopt(const QString& path, ContactFile::Result result,
                                                ContactDocument&& loaded)
{
    if (result == ContactFile::Result::CannotOpen) {
        // The document stays as it was; whatever was read in the background for it is stale.
        ++m_generation;
        warn(1028);
        return Outcome::Failed;
    }
    if (result != ContactFile::Result::Ok) {
        // Nothing of a file read in part stays bound to its name.
        warn(ContactFile::messageId(result));
        resetToNew();
        return Outcome::Failed;
    }
    m_document.lists = std::move(loaded.lists);
    m_document.contacts = std::move(loaded.contacts);
    m_document.stamp = std::move(loaded.stamp);
    // The path is made absolute so that later saves do not depend on the current folder.
    m_document.path = QFileInfo(path).absoluteFilePath();
    m_document.displayName = displayNameOf(path);
    setModified(false);
    if (m_startMode != StartCheck)
        addToRecentFiles(m_document.path);
    return Outcome::Done;
}

void DocumentSession::openInBackground(const QString& path, bool fromRecent)
{
    // One read at a time: a second request is ignored and gets no signal of its own.
    if (m_reading)
        return;
    auto read = std::make_unique<BackgroundRead>();
    read->path = path;
    read->fromRecent = fromRecent;
    // If this is 4 and the user edits a contact, the counter becomes 5 and the finished read is
    // dropped.
    read->generation = m_generation;
    // The raw pointer stays valid when the unique_ptr moves into m_reading, since the object
    // itself does not move.
    BackgroundRead* target = read.get();
    // The reading thread touches nothing but the file, its own document and a copy of the
    // country conversion; the window's thread takes the result once the thread has ended.
    read->thread.reset(QThread::create([target, conversion = m_conversion] {
        // The conversion is called on the reading thread, so a provider must be able to run there.
        target->result = ContactFile::load(target->path, target->loaded, conversion);
    }));
    // Connected before the start so that the end cannot be missed, and queued so that the slot
    // runs in the window's thread.
    connect(read->thread.get(), &QThread::finished, this, &DocumentSession::backgroundReadDone, Qt::QueuedConnection);
    m_reading = std::move(read);
    m_reading->thread->start();
}

void DocumentSession::backgroundReadDone()
{
    if (!m_reading || m_reading->thread->isRunning())
        return;
    // Taken out of m_reading first, so the session no longer counts as opening while adopt() shows
    // messages or emits signals.
    const std::unique_ptr<BackgroundRead> read = std::move(m_reading);
    // finished() is emitted just before the thread ends; this waits out the rest before the thread
    // object is destroyed.
    read->thread->wait();
    Outcome outcome = Outcome::Cancelled;
    if (read->generation == m_generation && !m_document.modified) {
        if (read->fromRecent)
            m_prompts.leaveSpecialViews();
        outcome = adopt(read->path, read->result, std::move(read->loaded));
        if (outcome == Outcome::Failed && read->fromRecent) {
            m_recent.remove(read->path);
            emit recentFilesChanged();
        }
    }
    // Sent for a dropped read as well, with Cancelled, so a listener always learns that the read
    // is over.
    emit openedInBackground(outcome);
}

DocumentSession::Outcome DocumentSession::openRecent(const QString& path)
{
    m_prompts.leaveSpecialViews();
    const Outcome outcome = openFile(path, true);
    // Only a failed load drops the entry; answering Cancel to the save question keeps it.
    if (outcome == Outcome::Failed) {
        m_recent.remove(path);
        emit recentFilesChanged();
    }
    return outcome;
}

DocumentSession::Outcome DocumentSession::reopenLastFile()
{
    if (m_recent.paths().isEmpty())
        return Outcome::Cancelled;
    return openRecent(m_recent.first());
}

DocumentSession::Outcome DocumentSession::save()
{
    m_prompts.commitPendingEdits();
    if (m_document.path.isEmpty())
        return saveAs();
    return writeTo(m_document.path, Check::Stamp);
}

DocumentSession::Outcome DocumentSession::saveAs()
{
    // Repeated here because saveAs() is also a command of its own, not just a step of save().
    m_prompts.commitPendingEdits();
    DocumentPrompts::FileQuestion question = fileQuestion();
    question.suggestedName = m_document.displayName;
    const QString chosen = m_prompts.chooseFileToSave(question);
    if (chosen.isEmpty())
        return Outcome::Cancelled;
    const QString path = QFileInfo(withDefaultExtension(chosen)).absoluteFilePath();
    // The dialog asked before overwriting another file; the open file itself is still checked.
    return writeTo(path, Check::Stamp);
}

// Writes the document and binds it to path on success. The first attempt compares stamps; if the
// file changed, the user's answer may lead to openFile(), to saveAs() or to a second call with
// Check::None, which overwrites without comparing.
DocumentSession::Outcome DocumentSession::writeTo(const QString& path, Check check)
{
    ContactFile::Result result;
    FileStamp written;
    {
        BusyScope busy(m_prompts);
        result = check == Check::Stamp ? ContactFile::save(path, m_document, &written)
                                       : ContactFile::overwrite(path, m_document, &written);
    }
    if (result == ContactFile::Result::ChangedOnDisk) {
        switch (m_prompts.askChangedOnDisk(path)) {
        case DocumentPrompts::ChangedAnswer::Reload: {
            m_prompts.leaveSpecialViews();
            const Outcome reloaded = openFile(path, false);
            // Only a successful reload becomes Reloaded; a failed one is passed on, its message
            // already shown.
            return reloaded == Outcome::Done ? Outcome::Reloaded : reloaded;
        }
        case DocumentPrompts::ChangedAnswer::SaveAs: return saveAs();
        case DocumentPrompts::ChangedAnswer::Overwrite: return writeTo(path, Check::None);
        case DocumentPrompts::ChangedAnswer::Cancel: return Outcome::Cancelled;
        }
        return Outcome::Cancelled;
    }
    if (result != ContactFile::Result::Ok) {
        warn(result == ContactFile::Result::CannotWrite ? 1022 : ContactFile::messageId(result));
        return Outcome::Failed;
    }
    // The file written is the document's file from now on (a save as names it).
    m_document.stamp = std::move(written);
    m_document.path = path;
    m_document.displayName = displayNameOf(path);
    setModified(false);
    addToRecentFiles(path);
    return Outcome::Done;
}

DocumentSession::Outcome DocumentSession::includeFileCommand(quint64 selectedListBit)
{
    // There is no save question here, as the open document is extended and not replaced.
    m_prompts.commitPendingEdits();
    m_prompts.showMessage(1085, DocumentPrompts::Icon::Information);
    const QString path = m_prompts.chooseFileToOpen(fileQuestion());
    if (path.isEmpty())
        return Outcome::Cancelled;
    m_prompts.leaveSpecialViews();
    ContactFileInclusion::Outcome outcome;
    {
        BusyScope busy(m_prompts);
        outcome = ContactFileInclusion::includeFile(m_document, withDefaultExtension(path), selectedListBit,
                                                    m_conversion);
    }
    if (outcome.result != ContactFileInclusion::Result::Ok) {
        warn(ContactFileInclusion::messageId(outcome.result));
        return Outcome::Failed;
    }
    setModified(true);
    return Outcome::Done;
}

DocumentSession::Outcome DocumentSession::importVersion10Command(quint64 selectedListBit)
{
    m_prompts.commitPendingEdits();
    m_prompts.showMessage(1086, DocumentPrompts::Icon::Information);
    const QString path = m_prompts.chooseFileToOpen(fileQuestion());
    if (path.isEmpty())
        return Outcome::Cancelled;
    m_prompts.leaveSpecialViews();
    Version10Import::Outcome outcome;
    {
        BusyScope busy(m_prompts);
        outcome = Version10Import::importFile(m_document, path, selectedListBit, m_photoLoader);
    }
    // Checked before the result, because a failed import can still have added contacts that need
    // saving.
    if (!outcome.contacts.isEmpty())
        setModified(true);
    if (outcome.result != Version10Import::Result::Ok) {
        // A file that ends inside a record keeps the contacts read before; the message says the
        // file was not read whole.
        warn(Version10Import::messageId(outcome.result));
        return Outcome::Failed;
    }
    return Outcome::Done;
}

bool DocumentSession::queryClose()
{
    m_prompts.commitPendingEdits();
    return askToSave();
}

bool DocumentSession::queryEndSession()
{
    m_prompts.commitPendingEdits();
    if (!askToSave())
        return false;
    // Clears the flag even after the answer No, so that a following queryClose() does not ask
    // again.
    setModified(false);
    return true;
}

QString DocumentSession::withDefaultExtension(const QString& path)
{
    // "contacts" becomes "contacts.zka", while "contacts.old" stays, as does any name with text
    // after its last dot.
    if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + QStringLiteral(".zka");
}

QString DocumentSession::displayNameOf(const QString& path)
{
    return QFileInfo(path).fileName();
}

DocumentPrompts::FileQuestion DocumentSession::fileQuestion() const
{
    DocumentPrompts::FileQuestion question;
    if (m_settings)
        question.startFolder = m_settings->setting(QStringLiteral("DataFilesDefaultDir"), QString());
    return question;
}

void DocumentSession::warn(int textId)
{
    m_prompts.showMessage(textId, DocumentPrompts::Icon::Warning);
}
