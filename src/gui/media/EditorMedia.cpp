/*
 * Connects the photo and voice menus of a contact editor, and files dropped on it, to the
 * functions that change the contact being edited. The menu actions hand that contact to
 * Attachments with a prompts object for questions and warnings, and refresh the photo when the
 * call returns true. Recording and editing a voice start another program instead: follow() takes
 * over the run and stores its result when it ends. Drops arrive through an event filter on the
 * editor and are handled once the drop event is over.
 */
#include "media/EditorMedia.h"

#include "app/StringTable.h"
#include "clipboard/ClipMime.h"
#include "clipboard/FileDrop.h"
#include "common/MessageBoxes.h"
#include "editing/CEditionAbonneDlg.h"
#include "media/Attachments.h"
#include "common/ExternalRunNotice.h"
#include "media/WavPlayer.h"
#include "media/WidgetMediaPrompts.h"

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QTimer>

namespace {

// Lets the drop code ask and warn through the same message boxes as the menus. Contact files are
// ignored here, as an editor is already open on one contact.
class EditorDropPrompts : public FileDrop::Prompts
{
public:
    explicit EditorDropPrompts(QWidget* parent) : m_media(parent) {}
    bool askYesNo(int textId) override { return m_media.askYesNo(textId); }
    void warn(int textId) override { m_media.warn(textId); }
    void openContactFile(const QString&) override {}

private:
    WidgetMediaPrompts m_media;
};

} // namespace

// The editor is the QObject parent, so this object is deleted with it and m_editor stays valid for
// the menu actions and the filter.
EditorMedia::EditorMedia(CEditionAbonneDlg& editor, SettingsStore& settings)
    : QObject(&editor)
    , m_editor(editor)
    , m_settings(settings)
{
    QMenu* photo = editor.photoMenu();
    photo->addAction(StringTable::text(20501), this, &EditorMedia::loadPhoto);
    photo->addAction(StringTable::text(20502), this, &EditorMedia::pastePhoto);
    photo->addAction(StringTable::text(20503), this, &EditorMedia::erasePhoto);
    photo->addAction(StringTable::text(20504), this, &EditorMedia::copyPhoto);
    QMenu* voice = editor.voiceMenu();
    voice->addAction(StringTable::text(20505), this, &EditorMedia::playVoice);
    voice->addAction(StringTable::text(20506), this, &EditorMedia::loadVoice);
    voice->addAction(StringTable::text(20507), this, &EditorMedia::pasteVoice);
    voice->addAction(StringTable::text(20508), this, &EditorMedia::eraseVoice);
    voice->addAction(StringTable::text(20509), this, &EditorMedia::recordVoice);
    voice->addAction(StringTable::text(20510), this, &EditorMedia::editVoice);
    voice->addAction(StringTable::text(20511), this, &EditorMedia::copyVoice);
    editor.setAcceptDrops(true);
    editor.installEventFilter(this);
}

void EditorMedia::attach(CEditionAbonneDlg& editor, SettingsStore& settings)
{
    // The editor can be shown more than once; an EditorMedia already among its children means the
    // menus are filled, and a second one would double every entry.
    if (editor.findChild<EditorMedia*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    new EditorMedia(editor, settings);
}

void EditorMedia::loadPhoto()
{
    WidgetMediaPrompts prompts(&m_editor);
    // The picture is redrawn only on true; on false the display is left as it is.
    if (Attachments::loadPhoto(m_editor.editedContact(), prompts, m_settings))
        m_editor.refreshPhoto();
}

void EditorMedia::pastePhoto()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    WidgetMediaPrompts prompts(&m_editor);
    if (Attachments::pastePhoto(m_editor.editedContact(), ClipMime::dib(data), ClipMime::photoText(data), prompts))
        m_editor.refreshPhoto();
}

void EditorMedia::erasePhoto()
{
    WidgetMediaPrompts prompts(&m_editor);
    if (Attachments::erasePhoto(m_editor.editedContact(), prompts))
        m_editor.refreshPhoto();
}

void EditorMedia::copyPhoto()
{
    // The clipboard takes ownership of the mime data. An empty photo leaves its present content
    // untouched.
    if (!m_editor.editedContact().photo.isEmpty())
        QGuiApplication::clipboard()->setMimeData(ClipMime::photo(m_editor.editedContact().photo));
}

void EditorMedia::playVoice()
{
    const QByteArray& voice = m_editor.editedContact().voice;
    if (voice.isEmpty())
        QApplication::beep();
    else
        WavPlayer::voices().play(voice);
}

void EditorMedia::loadVoice()
{
    WidgetMediaPrompts prompts(&m_editor);
    Attachments::loadVoice(m_editor.editedContact(), prompts, m_settings);
}

void EditorMedia::pasteVoice()
{
    const QByteArray wave = ClipMime::wave(QGuiApplication::clipboard()->mimeData());
    WidgetMediaPrompts prompts(&m_editor);
    Attachments::pasteVoice(m_editor.editedContact(), wave, prompts);
}

void EditorMedia::eraseVoice()
{
    WidgetMediaPrompts prompts(&m_editor);
    Attachments::eraseVoice(m_editor.editedContact(), prompts);
}

void EditorMedia::recordVoice()
{
    // From release() on no smart pointer owns the run: follow() must be called whether or not the
    // start succeeded, because its handler is what deletes it.
    ExternalFileRun* run = VoiceProgram::newRun(this).release();
    const bool started = VoiceProgram::startRecording(*run, Attachments::recorderProgram(m_settings),
                                                      Attachments::startingFile(m_settings));
    follow(run, VoiceProgram::Mode::Record, started);
}

void EditorMedia::editVoice()
{
    const QByteArray voice = m_editor.editedContact().voice;
    if (voice.isEmpty())
        return;
    ExternalFileRun* run = VoiceProgram::newRun(this).release();
    const bool started = VoiceProgram::startEditing(*run, Attachments::editorProgram(m_settings), voice);
    follow(run, VoiceProgram::Mode::Edit, started);
}

// Both ways out use the same handler: at once when the program did not start, or on finished()
// when it did. Either way the outcome is dealt with and the run is deleted.
void EditorMedia::follow(ExternalFileRun* run, VoiceProgram::Mode mode, bool started)
{
    // Only a Changed outcome replaces the voice. For the others messageId() gives the text to
    // show, and 0 means there is nothing to say.
    const auto done = [this, run, mode] {
        if (run->outcome() == ExternalFileRun::Outcome::Changed)
            m_editor.editedContact().voice = run->result();
        else if (const int message = VoiceProgram::messageId(*run, mode))
            MessageBoxes::warn(&m_editor, message);
        // The handler may be running inside the run's own finished() signal, so the deletion is
        // left to the event loop; a plain delete would destroy the sender while it is still
        // emitting.
        run->deleteLater();
    };
    if (!started) {
        done();
        return;
    }
    // The notice goes first, so that a message about the run is not shown under it.
    ExternalRunNotice::show(*run, &m_editor,
                            {StringTable::text(57344), StringTable::text(20500).arg(run->programName()),
                             QStringLiteral("externalWait")});
    // With this object as context, the connection disappears if the editor is destroyed before the
    // program ends, and the handler never touches a dead editor.
    connect(run, &ExternalFileRun::finished, this, done);
}

void EditorMedia::copyVoice()
{
    const QByteArray& voice = m_editor.editedContact().voice;
    if (!voice.isEmpty())
        QGuiApplication::clipboard()->setMimeData(ClipMime::voice(voice));
}

// Returning true keeps the event from the editor. Drags without local files return false and get
// its normal treatment.
bool EditorMedia::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &m_editor)
        return false;
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
        // Drag enter and drag move events both derive from QDropEvent, so one cast serves for
        // both. Each move is accepted again, with copy as the action, so the source keeps its
        // files.
        auto* drag = static_cast<QDropEvent*>(event);
        if (!ClipMime::localFiles(drag->mimeData()).isEmpty()) {
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
            return true;
        }
        return false;
    }
    if (event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        const QStringList files = ClipMime::localFiles(drop->mimeData());
        if (files.isEmpty())
            return false;
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        // The questions wait until the file manager has seen the drop end.
        QTimer::singleShot(0, this, [this, files] {
            // Runs from the event loop with its own copy of the file list, as the drop event and
            // its mime data may be gone by now. The timer's context object drops the call if the
            // editor is destroyed first.
            EditorDropPrompts prompts(&m_editor);
            if (FileDrop::dropOnEditor(files, m_editor.editedContact(), prompts))
                m_editor.refreshPhoto();
        });
        return true;
    }
    return false;
}
