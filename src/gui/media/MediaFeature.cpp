/*
 * Registers the photo and voice commands and a setup function that prepares the window. Commands
 * that may change the contact go through onCurrent(), which finds it, runs the action with a
 * prompts object and tells the host when the action returns true; copying and playing only read
 * it. The setup function installs two kinds of event filter: one on the application, which gives
 * each contact editor its menus when shown, and one on each photo frame, which starts drags. Both
 * are owned by the widgets they serve.
 */
#include "media/MediaFeature.h"

#include "clipboard/ClipMime.h"
#include "clipboard/DragState.h"
#include "common/CommandHost.h"
#include "common/CommandRegistry.h"
#include "common/PhotoFrame.h"
#include "editing/CEditionAbonneDlg.h"
#include "media/Attachments.h"
#include "media/EditorMedia.h"
#include "media/WavPlayer.h"
#include "media/WidgetMediaPrompts.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>

namespace MediaFeature {

namespace {

using Change = CommandHost::Change;

// Null when there is no current contact. The pointer leads into the document's own list, so it is
// fetched anew for each command or drag and not kept between them.
CAbonne* currentContact(CommandHost& host, const CommandState& state)
{
    auto& contacts = host.document().contacts;
    return state.hasCurrent() ? &contacts[state.current] : nullptr;
}

// Runs an action on the current contact; the window shows it again when it changed.
template <typename Action>
void onCurrent(CommandHost& host, Action action)
{
    // The state is taken once, before the action, so the change is reported for the contact that
    // was acted on, even if the current one moves while a question is open.
    const CommandState state = host.state();
    CAbonne* contact = currentContact(host, state);
    if (!contact)
        return;
    WidgetMediaPrompts prompts(host.dialogParent());
    // An action that returns false, for instance after saving to a file, causes no redisplay.
    if (action(*contact, prompts))
        host.changed(Change::Contact, state.current);
}

const QMimeData* clipboardData()
{
    return QGuiApplication::clipboard()->mimeData();
}

// The photo dragged out of its frame, as a picture (and its companion text).
// The helpers below have no meta-object of their own: findChild finds them by name.
class PhotoDragSource : public QObject
{
public:
    static constexpr const char* kObjectName = "ZorvikPhotoDragSource";

    // The frame is the parent, so the filter goes away with it. A frame without this child is one
    // that cannot be dragged from yet.
    PhotoDragSource(CommandHost& host, PhotoFrame* frame)
        : QObject(frame)
        , m_host(host)
        , m_frame(frame)
    {
        setObjectName(QLatin1StringView(kObjectName));
        frame->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Only remembers where the press was and whether it was the left button. Returning false
        // lets the frame handle its clicks as before.
        if (event->type() == QEvent::MouseButtonPress) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            m_pressAt = mouse->position().toPoint();
            m_pressed = mouse->button() == Qt::LeftButton;
            return false;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            m_pressed = false;
            return false;
        }
        if (event->type() != QEvent::MouseMove || !m_pressed)
            return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Small movements of a click must not start a drag. The distance is the sum of both axes:
        // with a start distance of 10, a move of (6, 3) gives 9 and is ignored, while (6, 4) gives
        // 10 and starts the drag.
        if ((mouse->position().toPoint() - m_pressAt).manhattanLength() < QApplication::startDragDistance())
            return false;
        // Cleared before the drag runs, since the release that ends it may not reach the frame;
        // otherwise the next move without a button could start another one. It also means one
        // press gives at most one attempt, even when there is no photo.
        m_pressed = false;
        const CommandState state = m_host.state();
        const CAbonne* contact = currentContact(m_host, state);
        if (!contact || contact->photo.isEmpty())
            return false;
        // Must stay in scope until exec() returns, so that it covers the whole drag.
        DragState::OwnDrag own;
        auto* drag = new QDrag(m_frame);
        drag->setMimeData(ClipMime::photo(contact->photo));
        // exec() returns only when the drag is over. Copy is the sole action offered, so a target
        // cannot ask for the photo to be moved out of the contact.
        drag->exec(Qt::CopyAction, Qt::CopyAction);
        return true;
    }

private:
    CommandHost& m_host;
    PhotoFrame* m_frame;
    QPoint m_pressAt;
    bool m_pressed = false;
};

// Fills the menus of each contact editor as it is first shown.
class EditorWatcher : public QObject
{
public:
    static constexpr const char* kObjectName = "ZorvikEditorWatcher";

    EditorWatcher(SettingsStore& settings, QObject* parent)
        : QObject(parent)
        , m_settings(settings)
    {
        setObjectName(QLatin1StringView(kObjectName));
    }

protected:
    // Installed on the application, this sees the events of every object in the GUI thread, hence
    // the cheap type test before the cast. It returns false in all cases so that no event is
    // swallowed. Repeated shows of one editor are harmless, as attach() ignores an editor it has
    // already filled.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto* editor = qobject_cast<CEditionAbonneDlg*>(watched))
                EditorMedia::attach(*editor, m_settings);
        }
        return false;
    }

private:
    SettingsStore& m_settings;
};

void attachToWindow(CommandHost& host)
{
    QWidget* window = host.dialogParent();
    // A window that already has its watcher is left alone, so running the setup twice does not
    // install a second filter. Without a window there is nothing to attach to.
    if (!window || window->findChild<QObject*>(QLatin1StringView(EditorWatcher::kObjectName), Qt::FindDirectChildrenOnly))
        return;
    // The editors are the window's dialogs: the watcher lives as long as the window and its
    // settings.
    qApp->installEventFilter(new EditorWatcher(host.settings(), window));
    for (PhotoFrame* frame : window->findChildren<PhotoFrame*>()) {
        if (!frame->findChild<QObject*>(QLatin1StringView(PhotoDragSource::kObjectName), Qt::FindDirectChildrenOnly))
            new PhotoDragSource(host, frame);
    }
}

// The contact is tested first, so the clipboard is not read when there is none to paste into.
bool hasPastablePhoto(const CommandState& state)
{
    return state.hasCurrent() && CImage::canPaste(ClipMime::dib(clipboardData()));
}

bool hasWave(const CommandState& state)
{
    return state.hasCurrent() && !ClipMime::wave(clipboardData()).isEmpty();
}

} // namespace

void registerCommands(CommandRegistry& registry)
{
    registry.add(Cmd::CopyPhoto, [](CommandHost& host) {
        // No prompts and no change to report, so copying bypasses onCurrent(). With an empty photo
        // the clipboard keeps what it holds.
        if (const CAbonne* c = currentContact(host, host.state()); c && !c->photo.isEmpty())
            QGuiApplication::clipboard()->setMimeData(ClipMime::photo(c->photo));
    });
    registry.add(
        Cmd::PastePhoto,
        [](CommandHost& host) {
            onCurrent(host, [](CAbonne& c, WidgetMediaPrompts& prompts) {
                const QMimeData* data = clipboardData();
                return Attachments::pastePhoto(c, ClipMime::dib(data), ClipMime::photoText(data), prompts);
            });
        },
        hasPastablePhoto);
    registry.add(Cmd::ErasePhoto, [](CommandHost& host) {
        onCurrent(host, [](CAbonne& c, WidgetMediaPrompts& prompts) { return Attachments::erasePhoto(c, prompts); });
    });
    registry.add(Cmd::SavePhoto, [](CommandHost& host) {
        // Saving writes a file and leaves the contact as it was, so the lambda returns false
        // whatever the outcome and the host is not told of a change.
        onCurrent(host, [&host](CAbonne& c, WidgetMediaPrompts& prompts) {
            Attachments::savePhoto(c, prompts, host.settings());
            return false;
        });
    });
    registry.add(Cmd::CopyVoice, [](CommandHost& host) {
        if (const CAbonne* c = currentContact(host, host.state()); c && !c->voice.isEmpty())
            QGuiApplication::clipboard()->setMimeData(ClipMime::voice(c->voice));
    });
    registry.add(
        Cmd::PasteVoice,
        [](CommandHost& host) {
            onCurrent(host, [](CAbonne& c, WidgetMediaPrompts& prompts) {
                return Attachments::pasteVoice(c, ClipMime::wave(clipboardData()), prompts);
            });
        },
        hasWave);
    registry.add(Cmd::EraseVoice, [](CommandHost& host) {
        onCurrent(host, [](CAbonne& c, WidgetMediaPrompts& prompts) { return Attachments::eraseVoice(c, prompts); });
    });
    registry.add(Cmd::SaveVoice, [](CommandHost& host) {
        onCurrent(host, [&host](CAbonne& c, WidgetMediaPrompts& prompts) {
            Attachments::saveVoice(c, prompts, host.settings());
            return false;
        });
    });
    registry.add(Cmd::PlayVoice, [](CommandHost& host) {
        if (const CAbonne* c = currentContact(host, host.state()))
            WavPlayer::voices().play(c->voice);
    });
    // No host exists for this function to use, so the work on the window is handed over as a
    // function that receives one.
    registry.addSetup(attachToWindow);
}

} // namespace MediaFeature
