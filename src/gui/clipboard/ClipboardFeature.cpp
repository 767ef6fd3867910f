/*
 * Connects the clipboard, drags and drops to the document. Copies turn the selection in the host's
 * state into a QMimeData, which the clipboard or a QDrag then owns. Pastes and drops go the other
 * way: the data becomes a ClipContent or a list of files, ClipPaste, Attachments or FileDrop
 * applies it, and host.changed() makes the window show the result. The paste helpers serve both
 * the commands and dropData(). Event filters, installed once per window by attachToWindow(), start
 * the drags and receive the drops.
 */
#include "clipboard/ClipboardFeature.h"

#include "app/DateText.h"
#include "app/SettingsStore.h"
#include "clipboard/ClipMime.h"
#include "clipboard/ClipPaste.h"
#include "clipboard/DragState.h"
#include "clipboard/FileDrop.h"
#include "common/CommandHost.h"
#include "common/CommandRegistry.h"
#include "common/MessageBoxes.h"
#include "controls/CGfxListControl.h"
#include "interchange/CountryLookup.h"
#include "media/Attachments.h"
#include "media/MediaPrompts.h"
#include "media/WavPlayer.h"
#include "telephony/ToneSounds.h"
#include "reminders/ReminderCheck.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

namespace ClipboardFeature {

namespace {

using Change = CommandHost::Change;

const QMimeData* clipboardData()
{
    // The clipboard keeps ownership: read the data at once, and neither store nor delete the
    // pointer.
    return QGuiApplication::clipboard()->mimeData();
}

// The shown contact goes before the current one; an index outside the list gives null. The pointer
// leads into the document's own list, so it must not be kept across anything that adds or removes
// contacts.
CAbonne* shownContact(CommandHost& host, const CommandState& state)
{
    auto& contacts = host.document().contacts;
    const int index = state.hasShown() ? state.shown : state.current;
    return index >= 0 && index < contacts.size() ? &contacts[index] : nullptr;
}

// Copies the items in the order of the row numbers and skips numbers outside the list: with three
// items, rows 2, 5, 0 give items 2 and 0.
template <typename T>
QList<T> rowsOf(const QList<T>& items, const QList<int>& rows)
{
    QList<T> picked;
    for (int row : rows) {
        if (row >= 0 && row < items.size())
            picked.append(items[row]);
    }
    return picked;
}

VcardImportContext importContext(CommandHost& host, quint64 listBit)
{
    VcardImportContext context;
    context.countries = CountryLookup::fromTable(host.countries());
    context.defaultEnvelopeFormat = host.settings().setting(QStringLiteral("DefaultEnveloppeAdr"), QString());
    context.listBit = listBit;
    return context;
}

// The window's tabs and the two views of its dates tab, found by their kind: the window offers
// no call to choose them.
QTabWidget* tabsOf(CommandHost& host)
{
    QWidget* window = host.dialogParent();
    return window ? window->findChild<QTabWidget*>() : nullptr;
}

void showTab(CommandHost& host, int tab)
{
    if (QTabWidget* tabs = tabsOf(host))
        tabs->setCurrentIndex(tab);
}

void showDatesView(CommandHost& host, int view)
{
    QTabWidget* tabs = tabsOf(host);
    QWidget* page = tabs ? tabs->widget(ClipPaste::DatesTab) : nullptr;
    const QList<QRadioButton*> radios = page ? page->findChildren<QRadioButton*>() : QList<QRadioButton*>();
    // The buttons are told apart by their order on the page alone: the second one found is taken
    // for the alarms, the first for every other view. Moving them in the page breaks this.
    const qsizetype which = view == ClipPaste::AlarmsView ? 1 : 0;
    if (which < radios.size())
        radios[which]->setChecked(true);
}

bool pasteContacts(CommandHost& host, const ClipContent& content)
{
    const CommandState state = host.state();
    const ClipPaste::Result r
        = ClipPaste::pasteContacts(host.document(), content, importContext(host, state.listBit), state.current);
    // The message and the result are tested separately, so a paste can warn and still refresh the
    // window.
    if (r.messageId != 0)
        MessageBoxes::warn(host.dialogParent(), r.messageId);
    if (r.pasted)
        host.changed(Change::Contacts, r.select);
    return r.pasted;
}

bool pasteSubItems(CommandHost& host, const ClipContent& content, int tab)
{
    const CommandState state = host.state();
    CAbonne* contact = shownContact(host, state);
    if (!contact)
        return false;
    const ClipPaste::Result r = ClipPaste::pasteSubItems(*contact, tab, content);
    if (r.messageId != 0)
        MessageBoxes::warn(host.dialogParent(), r.messageId);
    if (!r.pasted)
        return false;
    // Zero means that the view stays. The switch comes before the refresh, because the refresh
    // focuses lastRow in whichever sub-list is current at that moment.
    if (r.datesView != 0)
        showDatesView(host, r.datesView);
    host.changed(Change::SubItems, r.lastRow);
    return true;
}

// Answers two prompt interfaces with one object, so that a dropped photo and dropped files ask
// their questions over the same window. It is made on the stack for a single drop.
class WindowMediaPrompts : public MediaPrompts, public FileDrop::Prompts
{
public:
    explicit WindowMediaPrompts(CommandHost& host) : m_host(host) {}

    // Opens no dialog: the caller gets a default-constructed answer.
    FileAnswer chooseFile(const FileQuestion&) override { return {}; }
    bool askYesNo(int textId, bool, const QString&) override { return MessageBoxes::ask(m_host.dialogParent(), textId); }
    bool askYesNo(int textId) override { return MessageBoxes::ask(m_host.dialogParent(), textId); }
    void warn(int textId) override { MessageBoxes::warn(m_host.dialogParent(), textId); }
    void openContactFile(const QString& path) override
    {
        DocumentSession& session = m_host.session();
        const auto outcome = session.openFile(path, true);
        if (outcome == DocumentSession::Outcome::Cancelled)
            return;
        // Any outcome but Cancelled refreshes the window, even one that isn't Done. No contact is
        // selected, and the document isn't marked modified, since its contents have just come from
        // the file.
        m_host.changed(Change::Contacts, -1, false);
        if (outcome == DocumentSession::Outcome::Done && ReminderCheck::alertAfterOpen(m_host.document(), m_host.clock())) {
            // One player, created on first use and owned by the application, because this prompts
            // object is gone as soon as the drop has been handled.
            static WavPlayer* sound = new WavPlayer(qApp);
            sound->play(ToneSounds::alarm());
            m_host.setView(ContactView::Alarms);
        }
    }

private:
    CommandHost& m_host;
};

// Drops on the main window: data from other programs and files from the file manager.
class WindowDropTarget : public QObject
{
public:
    // Found by name: the class has no meta-object of its own for findChild to tell it apart.
    static constexpr const char* kObjectName = "ZorvikWindowDropTarget";

    // The window owns the filter, which goes away with it; the host is only referenced and must
    // last as long. Without setAcceptDrops() Qt would send the window no drag events to filter.
    WindowDropTarget(CommandHost& host, QWidget* window)
        : QObject(window)
        , m_host(host)
    {
        setObjectName(QLatin1StringView(kObjectName));
        window->setAcceptDrops(true);
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // QDragEnterEvent derives from QDragMoveEvent, so this cast is valid for both events.
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (!accepts(drag->mimeData())) {
                drag->ignore();
                // A refused drag is also reported as handled, so that the window's own handlers
                // can't accept it after all.
                return true;
            }
            // The action only tells the source program whether to treat this as a move; the data
            // is pasted the same way in both cases.
            drag->setDropAction(drag->modifiers() & Qt::ShiftModifier ? Qt::MoveAction : Qt::CopyAction);
            drag->accept();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            if (!accepts(drop->mimeData())) {
                drop->ignore();
                return true;
            }
            // Everything needed is read now: the mime data belongs to the drag and can't be used
            // once this handler has returned. The delayed call works on copies.
            const QStringList files = ClipMime::localFiles(drop->mimeData());
            const ClipContent content = ClipMime::content(drop->mimeData());
            const QByteArray dib = content.hasBitmap ? ClipMime::dib(drop->mimeData()) : QByteArray();
            const QString text = ClipMime::photoText(drop->mimeData());
            drop->setDropAction(drop->modifiers() & Qt::ShiftModifier ? Qt::MoveAction : Qt::CopyAction);
            drop->accept();
            // The drop is answered first; questions and messages come once the drag has ended.
            QPointer<WindowDropTarget> self(this);
            QTimer::singleShot(0, this, [self, files, content, dib, text] {
                if (!self)
                    return;
                // Files take precedence: a drop that carries both local files and other data is
                // handled as files only.
                if (!files.isEmpty())
                    dropFiles(self->m_host, files);
                else
                    dropData(self->m_host, content, dib, text);
            });
            return true;
        }
        default:
            return false;
        }
    }

private:
    bool accepts(const QMimeData* data) const
    {
        // The program's own drags are refused before their data is looked at. This test runs on
        // each move as well as on the drop itself.
        if (DragState::ownDragRunning() || !data)
            return false;
        if (!ClipMime::localFiles(data).isEmpty())
            return true;
        return ClipPaste::dropAccepts(ClipMime::content(data));
    }

    CommandHost& m_host;
};

// Dragging the selected rows out of one of the window's lists: a copy, never a move.
class ListDragSource : public QObject
{
public:
    enum class Source { Contacts, SubItems };

    ListDragSource(CommandHost& host, CGfxListControl* list, Source source)
        : QObject(list)
        , m_host(host)
        , m_list(list)
        , m_source(source)
    {
        // A press on a selected row keeps the other selected rows, so that all of them can be
        // dragged.
        list->setDragEnabled(true);
        // An item view receives its mouse events through the viewport, so a filter on the list
        // itself would miss them.
        list->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton)
                m_pressAt = mouse->position().toPoint();
            // The press is only noted; the list still gets it and updates its selection.
            return false;
        }
        if (event->type() != QEvent::MouseMove)
            return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The drag waits until the mouse has gone far enough from the press. With a start distance
        // of 10, a move from (40, 20) to (46, 25) measures 6 + 5 = 11 and passes.
        if (!(mouse->buttons() & Qt::LeftButton)
            || (mouse->position().toPoint() - m_pressAt).manhattanLength() < QApplication::startDragDistance())
            return false;
        // What counts is the row that was pressed, not the one now under the mouse. A press on
        // empty space or on an unselected row is left to the list.
        const QModelIndex index = m_list->indexAt(m_pressAt);
        if (!index.isValid() || !m_list->selectionModel()->isRowSelected(index.row(), index.parent()))
            return false;
        startDrag();
        // Keeps the move from the list, which has dragging enabled and would otherwise start a
        // drag of its own.
        return true;
    }

private:
    void startDrag()
    {
        // Lives until this method returns, including the whole of exec(), so WindowDropTarget
        // refuses the drag over the window; the early return releases it too.
        DragState::OwnDrag own;
        // A row pressed in a list makes it the window's current list: the copy takes its rows.
        QMimeData* data = m_source == Source::Contacts ? contactsData(m_host) : subItemsData(m_host);
        if (!data)
            return;
        if (m_source == Source::SubItems && !data->hasText())
            data->setText(QString());
        // The drag takes ownership of the data, and Qt deletes the drag when it is over, so
        // neither is deleted here.
        auto* drag = new QDrag(m_list);
        drag->setMimeData(data);
        drag->exec(Qt::CopyAction, Qt::CopyAction);
    }

    CommandHost& m_host;
    CGfxListControl* m_list;
    Source m_source;
    QPoint m_pressAt;
};

void attachToWindow(CommandHost& host)
{
    QWidget* window = host.dialogParent();
    // A window that already has its drop target is left alone. This also prevents second filters
    // on the lists, which would each start a drag.
    if (!window || window->findChild<QObject*>(QLatin1StringView(WindowDropTarget::kObjectName),
                                              Qt::FindDirectChildrenOnly))
        return;
    new WindowDropTarget(host, window);
    // The lists by the names the window gives them.
    for (const char* name : {"AbonneList", "TelephoneList", "AdresseList", "DatesNaissancesList", "AlarmesList"}) {
        if (auto* list = window->findChild<CGfxListControl*>(QString::fromLatin1(name))) {
            const bool contacts = qstrcmp(name, "AbonneList") == 0;
            new ListDragSource(host, list, contacts ? ListDragSource::Source::Contacts : ListDragSource::Source::SubItems);
        }
    }
}

} // namespace

// Returns new data that the caller must hand to the clipboard or a drag, or null when nothing is
// selected.
QMimeData* contactsData(CommandHost& host)
{
    const CommandState state = host.state();
    if (state.selectedContacts.isEmpty())
        return nullptr;
    return ClipMime::contacts(rowsOf(host.document().contacts, state.selectedContacts), &host.countries());
}

QMimeData* subItemsData(CommandHost& host)
{
    const CommandState state = host.state();
    CAbonne* contact = shownContact(host, state);
    if (!contact || state.subSelected.isEmpty())
        return nullptr;
    switch (state.subList) {
    case SubList::Phones:
        return ClipMime::phones(rowsOf(contact->phones, state.subSelected));
    case SubList::Addresses:
        return ClipMime::addresses(*contact, rowsOf(contact->addresses, state.subSelected),
                                   CopyText::Options::fromSettings(host.settings()), &host.countries());
    case SubList::Dates:
        return ClipMime::dates(rowsOf(contact->dates, state.subSelected), DateText::current());
    case SubList::Alarms:
        return ClipMime::alarms(rowsOf(contact->alarms, state.subSelected));
    case SubList::None:
        break;
    }
    return nullptr;
}

// True means that the kind of data was recognised, not that something was pasted: a bitmap dropped
// with no current contact changes nothing and still gives true.
bool dropData(CommandHost& host, const ClipContent& content, const QByteArray& dib, const QString& photoText)
{
    // A drop doesn't pass through CommandRegistry::run(), so typed text must be stored here before
    // the refresh shows the contact again.
    host.commitPendingEdits();
    const ClipPaste::DropKind kind = ClipPaste::dropKind(content);
    const ClipContent narrowed = ClipPaste::narrowedTo(content, kind);
    switch (kind) {
    case ClipPaste::DropKind::Contacts:
        pasteContacts(host, narrowed);
        return true;
    case ClipPaste::DropKind::Addresses:
        // The tab comes first, so that the refresh after the paste focuses the new row in the list
        // of this tab.
        showTab(host, ClipPaste::AddressesTab);
        pasteSubItems(host, narrowed, ClipPaste::AddressesTab);
        return true;
    case ClipPaste::DropKind::Phones:
        showTab(host, ClipPaste::PhonesTab);
        pasteSubItems(host, narrowed, ClipPaste::PhonesTab);
        return true;
    case ClipPaste::DropKind::Dates:
    case ClipPaste::DropKind::Alarms:
        // Dates and alarms share a tab; pasteSubItems() then picks the view within it from the
        // paste's result.
        showTab(host, ClipPaste::DatesTab);
        pasteSubItems(host, narrowed, ClipPaste::DatesTab);
        return true;
    case ClipPaste::DropKind::Bitmap: {
        const CommandState state = host.state();
        if (!state.hasCurrent())
            return true;
        WindowMediaPrompts prompts(host);
        if (Attachments::pastePhoto(host.document().contacts[state.current], dib, photoText, prompts))
            host.changed(Change::Contact, state.current);
        return true;
    }
    case ClipPaste::DropKind::None:
        break;
    }
    return false;
}

void dropFiles(CommandHost& host, const QStringList& files)
{
    host.commitPendingEdits();
    // Leaving the alarm view or the search results also closes the search window.
    if (host.state().view != ContactView::Contacts)
        host.setView(ContactView::Contacts);
    // Read after the view switch, so that the current contact and the list bit match the view now
    // shown.
    const CommandState state = host.state();
    WindowMediaPrompts prompts(host);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const FileDrop::WindowResult r = FileDrop::dropOnWindow(files, host.document(), state.current,
                                                            importContext(host, state.listBit), prompts);
    QApplication::restoreOverrideCursor();
    // openContactFile() has already refreshed the window. Going on would use an index taken from
    // the previous document and mark the newly opened one as modified.
    if (r.opened)
        return;
    if (r.cardsImported)
        host.changed(Change::Contacts, r.select);
    else if (r.contactChanged)
        host.changed(Change::Contact, state.current);
}

void registerCommands(CommandRegistry& registry)
{
    // The copy commands give no predicate, so the registry falls back on CommandRules for their
    // ids. When there is nothing to copy, the clipboard keeps what it had.
    registry.add(Cmd::CopyContacts, [](CommandHost& host) {
        if (QMimeData* data = contactsData(host))
            QGuiApplication::clipboard()->setMimeData(data);
    });
    // The clipboard is read once for the rule and again for the paste, so the paste uses what is
    // there when it runs.
    registry.add(
        Cmd::PasteContacts, [](CommandHost& host) { pasteContacts(host, ClipMime::content(clipboardData())); },
        [](const CommandState&) { return ClipPaste::canPasteContacts(ClipMime::content(clipboardData())); });
    registry.add(Cmd::CopySubItems, [](CommandHost& host) {
        if (QMimeData* data = subItemsData(host))
            QGuiApplication::clipboard()->setMimeData(data);
    });
    registry.add(
        Cmd::PasteSubItems,
        [](CommandHost& host) { pasteSubItems(host, ClipMime::content(clipboardData()), host.state().tab); },
        [](const CommandState& state) {
            return state.hasCurrent() && ClipPaste::canPasteSubItems(ClipMime::content(clipboardData()), state.tab);
        });
    // Runs at once if the registry already has a host, otherwise when one is attached.
    registry.addSetup(attachToWindow);
}

} // namespace ClipboardFeature
