/*
 * Edits one contact's rich text in a QTextEdit, with font and size boxes, a toolbar and a context
 * menu that share one set of actions. Loading a dossier records how the document serialises right
 * afterwards, and store compares against that record so that merely looking at a dossier changes
 * nothing. Commands and box choices alter the document at the cursor or selection, then pass
 * through finishCommand, which refreshes the controls and stores; plain typing is stored when the
 * text loses focus. An external editor runs asynchronously and rejoins the same path when its
 * result comes back.
 */
#include "dossier/DossierEditor.h"

#include "app/SettingsStore.h"
#include "app/StringTable.h"
#include "common/MessageBoxes.h"
#include "common/ModalGuard.h"
#include "data/Collation.h"
#include "dossier/DossierFonts.h"
#include "common/ExternalRunNotice.h"
#include "dossier/ExternalDossierEdit.h"
#include "media/ExternalFileRun.h"
#include "richtext/DossierText.h"
#include "richtext/RichTextFormat.h"
#include "richtext/RtfWriter.h"

#include <QAction>
#include <QActionGroup>
#include <QColorDialog>
#include <QComboBox>
#include <QEvent>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <numeric>

// Kept outside the namespaces because Q_INIT_RESOURCE cannot be used inside one. Both the
// constructor and tabIcon call it, so whichever runs first finds its pictures.
static void initDossierResources()
{
    Q_INIT_RESOURCE(dossier);
    Q_INIT_RESOURCE(icons);
}

using namespace RichTextFormat;

namespace {

// The sizes offered in the list, in points. The box is editable, and applySize also takes other
// whole sizes from 1 to 127.
constexpr int kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

// Ties a command id to its text and picture; buildActions makes one QAction from each entry.
struct CommandText
{
    int id;
    int text;         // menu text in the string table
    const char* icon; // toolbar picture, null when the command is not on the bar
};

// Toolbar order: bold, italic, underline, colour | left, centre, right | bullets | external editor.
constexpr CommandText kCommands[] = {
    {DossierEditor::Bold, 20100, "bold"},
    {DossierEditor::Italic, 20101, "italic"},
    {DossierEditor::Underline, 20102, "underline"},
    {DossierEditor::Colour, 20103, "colour"},
    {DossierEditor::AlignLeft, 20104, "align-left"},
    {DossierEditor::AlignCentre, 20105, "align-centre"},
    {DossierEditor::AlignRight, 20106, "align-right"},
    {DossierEditor::Bullets, 20107, "bullets"},
    {DossierEditor::ExternalEdit, 20112, "external"},
    {DossierEditor::FontDialog, 20108, nullptr},
    {DossierEditor::Undo, 20109, nullptr},
    {DossierEditor::Copy, 20110, nullptr},
    {DossierEditor::Paste, 20111, nullptr},
    {DossierEditor::SelectAll, 20113, nullptr},
};

// Converts document pixels to whole twips. Halves round away from zero, so a negative text indent
// converts to the same amount as a positive one.
int twips(double pixels)
{
    return static_cast<int>(std::lround(pixels * kTwipsPerPixel));
}

// A weight above Normal counts as bold, so a semi-bold face does too. Callers pass Bold, Italic or
// Underline; the default branch stands for the last.
bool hasEffect(const QTextCharFormat& format, int id)
{
    switch (id) {
    case DossierEditor::Bold: return format.fontWeight() > QFont::Normal;
    case DossierEditor::Italic: return format.fontItalic();
    default: return format.fontUnderline();
    }
}

// Whether every character of the cursor's selection (or the typing format, without one) has
// the effect.
bool effectEverywhere(const QTextEdit& edit, int id)
{
    const QTextCursor cursor = edit.textCursor();
    if (!cursor.hasSelection())
        return hasEffect(edit.currentCharFormat(), id);
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    // Walks the runs of equal format in the selected paragraphs, the selection's end being
    // exclusive.
    for (QTextBlock block = edit.document()->findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // A fragment that merely touches the selection has no say. With 5 to 8 selected, a
            // fragment covering 0 to 5 and one starting at 8 are both skipped.
            if (fragment.position() + fragment.length() <= start || fragment.position() >= end)
                continue;
            if (!hasEffect(fragment.charFormat(), id))
                return false;
        }
    }
    // Also reached when the selection covers empty paragraphs alone, which have no fragments;
    // toggleEffect then switches the effect off.
    return true;
}

// Translates Qt's style hint to the font class kept in FontClassProperty. Hints with no
// counterpart here, such as AnyStyle, become FontNil.
int fontClassOf(QFont::StyleHint hint)
{
    switch (hint) {
    case QFont::Serif: return FontRoman;
    case QFont::SansSerif: return FontSwiss;
    case QFont::TypeWriter: return FontModern;
    case QFont::Cursive: return FontScript;
    case QFont::Decorative: return FontDecor;
    default: return FontNil;
    }
}

// Turns a menu text into a tooltip: "&Font..." becomes "Font".
QString plainLabel(QString text)
{
    text.remove(u'&');
    if (text.endsWith(QStringLiteral("...")))
        text.chop(3);
    return text;
}

} // namespace

DossierEditor::DossierEditor(SettingsStore& settings, QWidget* parent) : QWidget(parent), m_settings(settings)
{
    initDossierResources();
    setObjectName(QStringLiteral("DossierEditor"));
    // The editor sits in the main window: its own dialogs hold the guard the search window listens to.
    m_chooseColour = [](QWidget* owner, const QColor& initial) {
        ModalGuard::Scope guard;
        return QColorDialog::getColor(initial, owner);
    };
    // The dialog returns the initial font when it is cancelled, so the ok flag is turned into an
    // empty optional to keep Cancel apart from choosing the same font again.
    m_chooseFont = [](QWidget* owner, const QFont& initial) -> std::optional<QFont> {
        ModalGuard::Scope guard;
        bool ok = false;
        const QFont font = QFontDialog::getFont(&ok, initial, owner);
        return ok ? std::optional<QFont>(font) : std::nullopt;
    };
    m_warn = [](QWidget* owner, const QString& text) {
        MessageBoxes::exec(owner, {.text = text, .icon = MessageBoxes::Icon::Warning});
    };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    auto* bar = new QHBoxLayout;

    m_fontBox = new QComboBox(this);
    m_fontBox->setObjectName(QStringLiteral("DossierFontBox"));
    m_fontBox->setEditable(true);
    // Typed text must not become an item: it would have no item data, and applyFace would read
    // that as table entry 0.
    m_fontBox->setInsertPolicy(QComboBox::NoInsert);
    const QList<DossierFontEntry>& fonts = DossierFonts::entries();
    // The box is sorted by display name while the font table keeps its own order. Each item
    // therefore carries its table index as item data, and applyFace and updateBoxes go through it
    // instead of using the box row.
    QList<int> order(fonts.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&fonts](int a, int b) {
        return Collation::compare(fonts[a].displayName, fonts[b].displayName) < 0;
    });
    for (int index : order)
        m_fontBox->addItem(fonts[index].displayName, index);

    m_sizeBox = new QComboBox(this);
    m_sizeBox->setObjectName(QStringLiteral("DossierSizeBox"));
    m_sizeBox->setEditable(true);
    m_sizeBox->setInsertPolicy(QComboBox::NoInsert);
    for (int size : kSizes)
        m_sizeBox->addItem(QString::number(size));

    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("DossierToolBar"));
    m_toolBar->setIconSize(QSize(16, 16));
    // Needs the toolbar, which it fills, and must come before showDossier below, whose
    // updateActions looks the actions up.
    buildActions();

    bar->addWidget(m_fontBox, 3);
    bar->addWidget(m_sizeBox, 1);
    bar->addWidget(m_toolBar, 3);

    m_edit = new QTextEdit(this);
    m_edit->setObjectName(QStringLiteral("DossierText"));
    m_edit->setAcceptRichText(true);
    m_edit->setContextMenuPolicy(Qt::CustomContextMenu);
    // The filter sees the text lose focus, which is when typed changes are stored.
    m_edit->installEventFilter(this);
    layout->addLayout(bar);
    layout->addWidget(m_edit, 1);

    // The format can change while the cursor stays where it is, so the boxes follow this signal as
    // well as cursor moves.
    connect(m_edit, &QTextEdit::currentCharFormatChanged, this, [this] { updateBoxes(); });
    connect(m_edit, &QTextEdit::cursorPositionChanged, this, [this] {
        updateBoxes();
        updateActions();
    });
    connect(m_edit, &QTextEdit::customContextMenuRequested, this, [this](const QPoint& pos) {
        // Taking the focus first ends typing in the font or size box, so a typed value is applied
        // before the menu opens.
        m_edit->setFocus(Qt::MouseFocusReason);
        contextMenu()->exec(m_edit->viewport()->mapToGlobal(pos));
    });
    connect(m_fontBox, &QComboBox::activated, this, [this](int index) { applyFace(index); });
    // This signal also comes when the user just tabs through the box. The modified flag is set by
    // typing alone, so passing through does not force one face onto a selection with several.
    connect(m_fontBox->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        if (m_fontBox->lineEdit()->isModified())
            applyTypedFace();
    });
    connect(m_sizeBox, &QComboBox::activated, this, [this] { applySize(); });
    connect(m_sizeBox->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        if (m_sizeBox->lineEdit()->isModified())
            applySize();
    });

    // Starts with no contact: empty, read-only, and with store doing nothing.
    showDossier(false, QString());
}

DossierEditor::~DossierEditor() = default;

void DossierEditor::buildActions()
{
    // Exclusive, so checking one alignment unchecks the other two; updateActions relies on this
    // and checks just the current one.
    m_alignGroup = new QActionGroup(this);
    m_alignGroup->setExclusive(true);
    for (const CommandText& command : kCommands) {
        auto* act = new QAction(StringTable::text(command.text), this);
        act->setObjectName(QStringLiteral("dossier%1").arg(command.id));
        act->setData(command.id);
        act->setToolTip(plainLabel(act->text()));
        if (command.icon)
            act->setIcon(QIcon(QStringLiteral(":/dossier/%1.svg").arg(QLatin1StringView(command.icon))));
        switch (command.id) {
        case Bold:
        case Italic:
        case Underline:
        case Bullets: act->setCheckable(true); break;
        case AlignLeft:
        case AlignCentre:
        case AlignRight:
            act->setCheckable(true);
            m_alignGroup->addAction(act);
            break;
        default: break;
        }
        // The action's own check state is set from the text; a click runs the command, which
        // decides from the text too.
        connect(act, &QAction::triggered, this, [this, id = command.id] { runCommand(id); });
        // The toolbar, the context menu, isEnabled and updateActions all find actions through this
        // map, so a command missing from kCommands counts as disabled.
        m_actions.insert(command.id, act);
    }
    // A 0 stands for a separator here and in contextMenu, so no command can have that id.
    for (int id : std::initializer_list<int>{Bold, Italic, Underline, Colour, 0, AlignLeft, AlignCentre, AlignRight, 0,
                                             Bullets, 0, ExternalEdit}) {
        if (id == 0)
            m_toolBar->addSeparator();
        else
            m_toolBar->addAction(m_actions.value(id));
    }
}

QMenu* DossierEditor::contextMenu()
{
    // Built on first use and kept. It holds the same QAction objects as the toolbar, so enabled
    // and checked states agree in both places.
    if (!m_menu) {
        m_menu = new QMenu(this);
        m_menu->setObjectName(QStringLiteral("DossierMenu"));
        for (int id : std::initializer_list<int>{Undo, 0, Copy, Paste, SelectAll, 0, Bold, Italic, Underline, Colour,
                                                 FontDialog, 0, AlignLeft, AlignCentre, AlignRight, 0, Bullets, 0,
                                                 ExternalEdit}) {
            if (id == 0)
                m_menu->addSeparator();
            else
                m_menu->addAction(m_actions.value(id));
        }
        // Paste depends on the clipboard and Undo on the document, so the states are worked out
        // again at the moment the menu opens.
        connect(m_menu, &QMenu::aboutToShow, this, &DossierEditor::updateActions);
    }
    updateActions();
    return m_menu;
}

QIcon DossierEditor::tabIcon(bool hasContent)
{
    initDossierResources();
    return QIcon(hasContent ? QStringLiteral(":/icons/tab-dossier.svg") : QStringLiteral(":/icons/tab-dossier-empty.svg"));
}

// Switches the editor to another dossier. Edits still unsaved in the previous one are not stored
// here, so a caller that wants them kept has to call store first. Without a contact the stored
// text is ignored and the view is empty and read-only.
void DossierEditor::showDossier(bool hasContact, const QString& stored)
{
    m_hasContact = hasContact;
    m_stored = hasContact ? stored : QString();
    showStored(m_stored);
    m_edit->setReadOnly(!hasContact);
    updateActions();
}

void DossierEditor::showStored(const QString& stored)
{
    QTextDocument* doc = m_edit->document();
    DossierText::show(*doc, stored);
    layOutAgain();
    // The baseline is the document written back by our own writer, not the stored text, because
    // the two may differ in bytes while showing the same thing. It must be taken after the text is
    // loaded and before the user can edit it.
    m_shownAs = DossierText::storedValue(*doc);
    doc->setModified(false);
    m_edit->moveCursor(QTextCursor::Start);
    updateBoxes();
}

void DossierEditor::layOutAgain()
{
    // A document the reader has just built may keep blocks the view's layout took as laid out
    // while they have no lines yet: such a dossier stayed blank, caret included, until a key or
    // a resize laid it out. The whole document is laid out again at once.
    QTextDocument* doc = m_edit->document();
    doc->markContentsDirty(0, doc->characterCount());
}

// Hands the text on if it changed. Two values are kept: m_shownAs is the last serialised form of
// the document, m_stored the value the contact has. If stored text A serialises as B when shown,
// an untouched dossier stays A; an edit to C emits C, and undoing that edit then emits B.
void DossierEditor::store()
{
    if (!m_hasContact)
        return;
    const QString value = DossierText::storedValue(*m_edit->document());
    // Unchanged since it was shown: the contact keeps its bytes, whoever wrote them.
    if (value == m_shownAs)
        return;
    m_shownAs = value;
    if (value == m_stored)
        return;
    // Read before m_stored is overwritten, so that contentChanged is sent just when the dossier
    // goes from empty to filled or back. Both members are updated before the signals, so a slot
    // that calls store again finds nothing new.
    const bool hadContent = !m_stored.isEmpty();
    m_stored = value;
    emit dossierStored(value);
    if (hadContent != !value.isEmpty())
        emit contentChanged(!value.isEmpty());
}

// Copy and SelectAll stay available without a contact since they leave the text alone; the other
// commands need one. An id without an action is disabled.
bool DossierEditor::isEnabled(int id) const
{
    if (!m_actions.contains(id))
        return false;
    switch (id) {
    case Copy: return true;
    case SelectAll: return true;
    case Undo: return m_hasContact && m_edit->document()->isUndoAvailable();
    case Paste: return m_hasContact && m_edit->canPaste();
    default: return m_hasContact;
    }
}

void DossierEditor::updateActions()
{
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it)
        it.value()->setEnabled(isEnabled(it.key()));
    const QTextCharFormat format = m_edit->currentCharFormat();
    // setChecked does not emit triggered, so refreshing the marks runs no command. The marks
    // follow the format at the cursor, while toggleEffect looks at the whole selection, so over
    // mixed text a button may look pressed and a click still turns the effect on everywhere.
    for (int id : {Bold, Italic, Underline})
        m_actions.value(id)->setChecked(hasEffect(format, id));
    const Qt::Alignment align = m_edit->alignment() & Qt::AlignHorizontal_Mask;
    // Justified text has no button of its own and shows as left-aligned.
    const int alignId = align & Qt::AlignHCenter ? AlignCentre : align & (Qt::AlignRight | Qt::AlignTrailing) ? AlignRight : AlignLeft;
    m_actions.value(alignId)->setChecked(true);
    m_actions.value(Bullets)->setChecked(m_edit->textCursor().currentList() != nullptr);
}

void DossierEditor::updateBoxes()
{
    if (m_updatingBoxes)
        return;
    // Filling the boxes can set off their own signals. While this flag is up, applySize, applyFace
    // and applyTypedFace return at once, so showing a format never applies it.
    m_updatingBoxes = true;
    const QTextCharFormat format = m_edit->currentCharFormat();
    const QFont fallback = m_edit->document()->defaultFont();
    const double points = format.hasProperty(QTextFormat::FontPointSize) ? format.fontPointSize() : fallback.pointSizeF();
    // The size is cut to whole points: 10.5 shows as 10. The small addition keeps a value such as
    // 11.9999999999, a rounding remnant of 12, from showing as 11.
    m_sizeBox->setEditText(QString::number(static_cast<int>(std::floor(points + 1e-9))));
    QString face = format.fontFamilies().toStringList().value(0);
    if (face.isEmpty())
        face = fallback.family();
    const int charset = charsetOf(format);
    const QList<DossierFontEntry>& fonts = DossierFonts::entries();
    int found = -1;
    for (int i = 0; i < m_fontBox->count() && found < 0; ++i) {
        const DossierFontEntry& entry = fonts.value(m_fontBox->itemData(i).toInt());
        // Face and character set must both match. A known face in a character set the table does
        // not pair it with is shown as plain text, below.
        if (entry.charset == charset && Collation::compare(entry.face, face) == 0)
            found = i;
    }
    if (found >= 0)
        m_fontBox->setCurrentIndex(found);
    else
        m_fontBox->setEditText(face);
    // Marks the texts as not typed, so that the next editingFinished does not apply them.
    m_fontBox->lineEdit()->setModified(false);
    m_sizeBox->lineEdit()->setModified(false);
    m_updatingBoxes = false;
}

bool DossierEditor::runCommand(int id)
{
    if (!isEnabled(id)) {
        // A click flips a checkable action before this runs, so a refused command must have its
        // mark set back from the text.
        updateActions();
        return false;
    }
    switch (id) {
    case Bold:
    case Italic:
    case Underline: toggleEffect(id); break;
    case Colour: chooseColour(); break;
    case AlignLeft: setAlignment(Qt::AlignLeft); break;
    case AlignCentre: setAlignment(Qt::AlignHCenter); break;
    case AlignRight: setAlignment(Qt::AlignRight); break;
    case Bullets: toggleBullets(); break;
    case FontDialog: chooseFont(); break;
    case Undo: m_edit->undo(); break;
    case Copy: m_edit->copy(); break;
    case Paste: m_edit->paste(); break;
    case SelectAll:
        m_edit->selectAll();
        m_edit->ensureCursorVisible();
        break;
    case ExternalEdit: editExternally(); break;
    // Ids without a case leave here and skip finishCommand, so nothing is refreshed or stored.
    default: return false;
    }
    // For ExternalEdit this runs while the other program may still be open: it stores the text as
    // it stands now, and the returned text gets its own finishCommand.
    finishCommand();
    return true;
}

// Common end of commands and box changes. It stores at once instead of waiting for the focus to
// leave, because a toolbar click need not take the focus from the text.
void DossierEditor::finishCommand()
{
    updateBoxes();
    updateActions();
    store();
}

void DossierEditor::toggleEffect(int id)
{
    // The effect goes off only if the whole selection has it. With a bold and a plain word
    // selected, the first click makes both bold and the second makes both normal.
    const bool on = !effectEverywhere(*m_edit, id);
    // Holds just the one property, so the merge leaves differing faces, sizes and colours within
    // the selection as they are.
    QTextCharFormat change;
    switch (id) {
    case Bold: change.setFontWeight(on ? QFont::Bold : QFont::Normal); break;
    case Italic: change.setFontItalic(on); break;
    default: change.setFontUnderline(on); break;
    }
    m_edit->mergeCurrentCharFormat(change);
}

void DossierEditor::chooseColour()
{
    const QTextCharFormat format = m_edit->currentCharFormat();
    // Text without a colour of its own starts the dialog at black.
    const QColor initial = format.hasProperty(QTextFormat::ForegroundBrush) ? format.foreground().color() : QColor(Qt::black);
    const QColor colour = m_chooseColour(window(), initial);
    // A cancelled dialog returns an invalid colour, and the text keeps what it has.
    if (!colour.isValid())
        return;
    QTextCharFormat change;
    change.setForeground(QBrush(colour));
    m_edit->mergeCurrentCharFormat(change);
}

void DossierEditor::setAlignment(Qt::Alignment alignment)
{
    m_edit->setAlignment(alignment);
}

void DossierEditor::toggleBullets()
{
    QTextCursor cursor = m_edit->textCursor();
    // The cursor's own paragraph decides for the whole selection: if it is in a list, bullets are
    // removed from all selected paragraphs, otherwise they are added where missing.
    const bool remove = cursor.currentList() != nullptr;
    QTextDocument* doc = m_edit->document();
    // A selection that ends at the very start of a paragraph still includes that paragraph.
    const QTextBlock last = doc->findBlock(cursor.selectionEnd());
    QTextList* list = nullptr;
    // Groups the changes to all paragraphs, so that one Undo takes them back together.
    cursor.beginEditBlock();
    for (QTextBlock block = doc->findBlock(cursor.selectionStart()); block.isValid(); block = block.next()) {
        QTextCursor at(block);
        if (remove) {
            if (QTextList* old = block.textList())
                old->remove(block);
            QTextBlockFormat format = block.blockFormat();
            // Removing a bullet puts the paragraph back at the left edge and clears the twip
            // properties along with the margins. An indent it had before the bullet is not brought
            // back.
            format.setIndent(0);
            format.setLeftMargin(0);
            format.setTextIndent(0);
            format.clearProperty(LeftIndentProperty);
            format.clearProperty(FirstIndentProperty);
            at.setBlockFormat(format);
        } else if (!block.textList()) {
            // The first line keeps its place; the text hangs after the bullet.
            QTextBlockFormat format = block.blockFormat();
            // With a left margin of 720 twips and a text indent of -360, start is 360, offset 360
            // and li 720, so an existing hanging indent is kept. With both at zero, offset becomes
            // kBulletOffsetTwips and li equals it. Either way li plus the first-line indent,
            // -offset, gives start again.
            const int start = twips(format.leftMargin()) + twips(format.textIndent());
            int offset = -twips(format.textIndent());
            if (offset == 0)
                offset = kBulletOffsetTwips;
            const int li = start + offset;
            // The margin Qt draws with is li less kListIndentTwips, held at zero or above.
            // LeftIndentProperty keeps the full li, which could not be worked back from a margin
            // cut to zero.
            format.setLeftMargin(std::max(0, li - kListIndentTwips) / kTwipsPerPixel);
            format.setTextIndent(0);
            format.setProperty(LeftIndentProperty, li);
            format.setProperty(FirstIndentProperty, -offset);
            at.setBlockFormat(format);
            // The first paragraph without a bullet creates the list and later ones join it, so one
            // command makes one list. Paragraphs already in a list stay in theirs.
            if (list) {
                list->add(block);
            } else {
                QTextListFormat listFormat;
                listFormat.setStyle(QTextListFormat::ListDisc);
                listFormat.setIndent(1);
                list = at.createList(listFormat);
            }
        }
        // Tested after the work, so the last paragraph is treated too, even when it is also the
        // first.
        if (block == last)
            break;
    }
    cursor.endEditBlock();
}

void DossierEditor::chooseFont()
{
    const QTextCharFormat format = m_edit->currentCharFormat();
    // Starts from the document's default font, so that a face or size the text does not state
    // still has a sensible value in the dialog.
    QFont initial = m_edit->document()->defaultFont();
    const QString face = format.fontFamilies().toStringList().value(0);
    if (!face.isEmpty())
        initial.setFamilies({face});
    if (format.hasProperty(QTextFormat::FontPointSize))
        initial.setPointSizeF(format.fontPointSize());
    initial.setBold(format.fontWeight() > QFont::Normal);
    initial.setItalic(format.fontItalic());
    initial.setUnderline(format.fontUnderline());
    initial.setStrikeOut(format.fontStrikeOut());
    const std::optional<QFont> chosen = m_chooseFont(window(), initial);
    if (!chosen)
        return;
    QTextCharFormat change;
    change.setFontFamilies({chosen->family()});
    change.setFontStyleHint(chosen->styleHint());
    change.setProperty(FontClassProperty, fontClassOf(chosen->styleHint()));
    // A font sized in pixels reports a point size of -1; the text then keeps its size.
    if (chosen->pointSizeF() > 0)
        change.setFontPointSize(chosen->pointSizeF());
    // Weights are reduced to two, matching the Bold command: semi-bold becomes Bold, light becomes
    // Normal.
    change.setFontWeight(chosen->weight() > QFont::Normal ? QFont::Bold : QFont::Normal);
    change.setFontItalic(chosen->italic());
    change.setFontUnderline(chosen->underline());
    change.setFontStrikeOut(chosen->strikeOut());
    m_edit->mergeCurrentCharFormat(change);
}

void DossierEditor::applySize()
{
    if (m_updatingBoxes || !m_hasContact)
        return;
    bool ok = false;
    const int points = m_sizeBox->currentText().trimmed().toInt(&ok);
    // Input such as "abc", "10.5", 0 or 128 changes nothing, and finishCommand then puts the real
    // size back in the box.
    if (ok && points >= 1 && points <= 127) {
        QTextCharFormat change;
        change.setFontPointSize(points);
        m_edit->mergeCurrentCharFormat(change);
    }
    finishCommand();
}

// Applies the chosen table entry. The index is a row of the sorted box, and its item data leads to
// the table entry.
void DossierEditor::applyFace(int index)
{
    if (m_updatingBoxes || !m_hasContact || index < 0)
        return;
    const int entry = m_fontBox->itemData(index).toInt();
    const QList<DossierFontEntry>& fonts = DossierFonts::entries();
    if (entry < 0 || entry >= fonts.size())
        return;
    QTextCharFormat change;
    change.setFontFamilies({fonts[entry].face});
    // The character set belongs to the entry and has to go with the face, or updateBoxes would not
    // find the entry again. The class is reset so that one left by an earlier font does not stay
    // with the new face.
    change.setProperty(CharsetProperty, fonts[entry].charset);
    change.setProperty(FontClassProperty, FontNil);
    m_edit->mergeCurrentCharFormat(change);
    finishCommand();
}

void DossierEditor::applyTypedFace()
{
    if (m_updatingBoxes || !m_hasContact)
        return;
    const QString typed = m_fontBox->currentText().trimmed();
    if (typed.isEmpty())
        return;
    // MatchFixedString ignores case, so typing "arial" picks a listed "Arial" together with its
    // character set.
    const int index = m_fontBox->findText(typed, Qt::MatchFixedString);
    if (index >= 0) {
        applyFace(index);
        return;
    }
    // A face the table does not hold, in the default character set.
    QTextCharFormat change;
    change.setFontFamilies({typed});
    change.setProperty(CharsetProperty, 1);
    change.setProperty(FontClassProperty, FontNil);
    m_edit->mergeCurrentCharFormat(change);
    finishCommand();
}

void DossierEditor::editExternally()
{
    const QString setting = m_settings.setting(QStringLiteral("EditPadProgram"), QString());
    // The writer's output has to stay within Latin-1, as toLatin1 cannot keep other characters.
    const QByteArray rtf = RtfWriter::write(*m_edit->document()).toLatin1();
    // The smart pointer gives up the run here, and done is where it is deleted. It must therefore
    // be called once on each way out: directly if the start fails, otherwise through finished.
    ExternalFileRun* run = ExternalDossierEdit::newRun(this).release();
    const auto done = [this, run] {
        switch (run->outcome()) {
        case ExternalFileRun::Outcome::Changed:
            DossierText::showFileContent(*m_edit->document(), run->result());
            layOutAgain();
            m_edit->moveCursor(QTextCursor::Start);
            // The command ended long ago: what came back is stored as its end would have.
            finishCommand();
            break;
        case ExternalFileRun::Outcome::Unchanged: break;
        // Reached by a run that could not start as well as by one that failed later; an unchanged
        // file passes silently.
        default: m_warn(window(), StringTable::text(1052)); break;
        }
        // Deferred, because done normally runs inside a signal sent by the run itself.
        run->deleteLater();
    };
    if (!ExternalDossierEdit::start(*run, setting, rtf)) {
        done();
        return;
    }
    // The notice goes first, so that a message about the run is not shown under it.
    ExternalRunNotice::show(*run, window(),
                            {StringTable::text(993), StringTable::text(20114).arg(run->programName()),
                             QStringLiteral("ExternalDossierWait")});
    // Connected after a successful start and after the notice, since Qt calls slots in the order
    // they were connected.
    connect(run, &ExternalFileRun::finished, this, done);
}

bool DossierEditor::eventFilter(QObject* watched, QEvent* event)
{
    // Just observes: the event is passed on, so the text edit still handles its own loss of focus.
    // Repeated calls do no harm, as store sends nothing for unchanged text.
    if (watched == m_edit && event->type() == QEvent::FocusOut)
        store();
    return QWidget::eventFilter(watched, event);
}
