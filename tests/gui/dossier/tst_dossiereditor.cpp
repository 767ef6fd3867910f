/*
 * Drives the dossier editor widget through commands, key presses and focus changes, then checks
 * the shown text, the formats and the value handed over for storing. Most tests build a `Window`,
 * load a dossier with `showDossier()`, act on the text and compare the `dossierStored` signals
 * with what was done. Typing is stored when the text loses the focus, while a formatting command
 * stores at once, so the exact signal counts matter as much as the values. The last tests hand the
 * dossier to shell scripts that stand for an external word processor. They wait through the event
 * loop, because the script runs as a separate process.
 */
#include "app/SettingsStore.h"
#include "app/StringTable.h"
#include "common/ModalGuard.h"
#include "dossier/DossierEditor.h"
#include "dossier/ExternalDossierEdit.h"
#include "media/ExternalFileRun.h"
#include "richtext/DossierText.h"
#include "richtext/RichTextFormat.h"
#include "richtext/RtfReader.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextList>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QtTest>
#include "TestMain.h"

using namespace RichTextFormat;

namespace {

// Reads back as "abcd\ncentre". Positions 0-1 are bold, 2-3 plain, 4 is the paragraph break, and
// the red centred paragraph starts at 5. `\fs20` counts half points, so the text is 10 point. Many
// tests below rely on these offsets, so a change to the text shifts their selections and checks.
const QString kRich = QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}"
                                     "{\\colortbl ;\\red255\\green0\\blue0;}"
                                     "\\pard\\f0\\fs20\\b ab\\b0 cd\\par\n\\pard\\qc\\cf1 centre\\par\n}");

// The editor in a window with a second field to take the focus from it.
struct Window
{
    // Parent of the widgets below and so their owner: the raw pointers stay valid for as long as
    // the window lives and must not be deleted separately.
    QWidget top;
    QLineEdit* other;
    DossierEditor* editor;
    // Texts the editor would have shown as warnings, in the order they came. The tests read them
    // here instead of having a message box to close.
    QStringList warnings;

    // Builds and shows the window, then waits until it is active. Qt hands out focus events only
    // in an active window, and the tests need the focus to leave the text for typed changes to be
    // stored.
    explicit Window(SettingsStore& settings)
    {
        auto* layout = new QVBoxLayout(&top);
        other = new QLineEdit(&top);
        editor = new DossierEditor(settings, &top);
        layout->addWidget(other);
        layout->addWidget(editor);
        // The callback keeps a pointer to this object, so a `Window` has to stay where it was
        // built.
        editor->setWarning([this](QWidget*, const QString& text) { warnings << text; });
        top.resize(600, 400);
        top.show();
        top.activateWindow();
        if (!QTest::qWaitForWindowActive(&top))
            qWarning("the test window did not become active");
    }
    // Asks the editor on every call rather than keeping a pointer of its own.
    QTextEdit* edit() const { return editor->textEdit(); }
    // Gives the text the focus and takes it away again, as a click elsewhere does.
    void leaveText()
    {
        // The text must have the focus first: if it did not, moving to the other field would send
        // it no focus-out event and nothing would be tested.
        edit()->setFocus(Qt::MouseFocusReason);
        other->setFocus(Qt::MouseFocusReason);
    }
    // The anchor goes to `from` and the caret to `to`. Equal values give a caret without a
    // selection, as in `select(0, 0)`. Positions lie between characters, so `select(1, 3)` covers
    // the characters at 1 and 2.
    void select(int from, int to)
    {
        QTextCursor cursor(edit()->document());
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        edit()->setTextCursor(cursor);
    }
};

// Gives the format of the character at `position`. A cursor reports the format of the character
// before it, hence the step of one: for position 2 the cursor stands at 3 and describes the third
// character. The position must be that of an existing character.
QTextCharFormat formatAt(const QTextDocument* doc, int position)
{
    // `QTextCursor` takes only a non-const document; the cast is used for reading and the document
    // is left as it was.
    QTextCursor cursor(const_cast<QTextDocument*>(doc));
    cursor.setPosition(position + 1);
    return cursor.charFormat();
}

} // namespace

// Qt Test calls the private slots by name through the meta-object. A slot ending in `_data` fills
// the table for the test of the same name, which then runs once per row.
class TestDossierEditor : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void lookingStoresNothing_data();
    void lookingStoresNothing();
    void plainDossierStoredAsRtfAfterChange();
    void clearingStoresEmptyString();
    void boldOnHalfBoldSelection();
    void italicAndUnderline();
    void sizeBox();
    void fontBox();
    void colourAndFontDialog();
    void alignment();
    void bullets();
    void undoAndPaste();
    void contextMenu();
    void withoutContact();
    void tabIcons();
    void toolBarOrder();
    void externalEditor_data();
    void externalEditor();
    void externalEditorArgumentsAreNotShellText();
    void externalEditorWindowWaits();
    void externalEditorCommand();
    void externalEditorResult_data();
    void externalEditorResult();

private:
    // Writes an executable shell script into the temporary directory and returns its path, or an
    // empty string if the file cannot be opened. The body finds the edited file in `$f`.
    QString script(const QString& name, const QString& body);

    // Declared before the settings so that it is destroyed after them: the settings file lies
    // inside this directory.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SettingsStore> m_settings;
};

// Called before each test function and each data row, so an `EditPadProgram` set by one row is not
// seen by the next.
void TestDossierEditor::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_settings = std::make_unique<SettingsStore>(m_dir->filePath(QStringLiteral("settings.ini")));
}

void TestDossierEditor::cleanup()
{
    // The store goes first, while the directory holding its file still exists.
    m_settings.reset();
    m_dir.reset();
}

QString TestDossierEditor::script(const QString& name, const QString& body)
{
    const QString path = m_dir->filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    // `for f` without a list walks over the script's own arguments, and the variable keeps the
    // last one after the loop. The scripts therefore work however many arguments precede the file.
    file.write("#!/bin/sh\n# the edited file is the last argument\nfor f; do :; done\n");
    file.write(body.toUtf8());
    file.write("\n");
    // Closed before use, both to flush the text and because Linux refuses to execute a file that
    // is still open for writing.
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// One row for each form a stored value can take here: RTF of our own, plain text with CR LF line
// ends, nothing at all, and RTF with a foreign generator group. A silent rewrite on display would
// alter at least one of them.
void TestDossierEditor::lookingStoresNothing_data()
{
    QTest::addColumn<QString>("stored");
    QTest::newRow("rich") << kRich;
    QTest::newRow("plain") << QStringLiteral("Notes anciennes\r\nsur deux lignes");
    QTest::newRow("empty") << QString();
    QTest::newRow("written by another program") << QStringLiteral("{\\rtf1{\\*\\generator X;}Salut\\par}");
}

// Focus changes, selecting everything and copying are not edits. The value must come back
// character for character, so the editor has to keep the original string and not rebuild it from
// the document.
void TestDossierEditor::lookingStoresNothing()
{
    QFETCH(QString, stored);
    Window w(*m_settings);
    QSignalSpy spy(w.editor, &DossierEditor::dossierStored);
    w.editor->showDossier(true, stored);
    w.leaveText();
    QVERIFY(w.editor->runCommand(DossierEditor::SelectAll));
    QVERIFY(w.editor->runCommand(DossierEditor::Copy));
    w.leaveText();
    QCOMPARE(spy.count(), 0);
    QCOMPARE(w.editor->storedDossier(), stored);
}

// A plain text dossier becomes RTF only once the user changes it. The test follows one change from
// the key press to the stored value and back into a second document.
void TestDossierEditor::plainDossierStoredAsRtfAfterChange()
{
    Window w(*m_settings);
    QSignalSpy spy(w.editor, &DossierEditor::dossierStored);
    w.editor->showDossier(true, QStringLiteral("Ligne 1\r\nLigne 2"));
    // CR LF is one paragraph break in the document, so no stray carriage return may show up in the
    // text.
    QCOMPARE(w.edit()->toPlainText(), QStringLiteral("Ligne 1\nLigne 2"));
    const QTextCharFormat shown = formatAt(w.edit()->document(), 0);
    QCOMPARE(shown.fontFamilies().toStringList().value(0), QStringLiteral("MS Sans Serif"));
    QCOMPARE(shown.fontPointSize(), 8.5);
    // The box shows whole points only and drops the fraction: 8.5 appears as "8", while the
    // document keeps 8.5. The check on the reloaded copy further down proves that the fraction
    // survives storing too.
    QCOMPARE(w.editor->sizeBox()->currentText(), QStringLiteral("8"));

    w.edit()->setFocus();
    w.edit()->moveCursor(QTextCursor::End);
    QTest::keyClicks(w.edit(), QStringLiteral("!"));
    QCOMPARE(spy.count(), 0); // typing alone waits for the focus to leave
    w.other->setFocus();
    QCOMPARE(spy.count(), 1);
    const QString value = spy.at(0).at(0).toString();
    QVERIFY(value.startsWith(QStringLiteral("{\\rtf1")));
    QCOMPARE(w.editor->storedDossier(), value);
    // Reading the value into a fresh document shows that the RTF alone carries text and format,
    // without help from the state of the editor.
    QTextDocument back;
    DossierText::show(back, value);
    QCOMPARE(back.toPlainText(), QStringLiteral("Ligne 1\nLigne 2!"));
    QCOMPARE(formatAt(&back, 0).fontPointSize(), 8.5);
    // Leaving again without a change stores nothing more.
    w.leaveText();
    QCOMPARE(spy.count(), 1);
}

// An emptied dossier is stored as an empty string and not as RTF without text. `contentChanged`
// goes out when the dossier turns from filled to empty or back: false after the deletion, true
// after the "x".
void TestDossierEditor::clearingStoresEmptyString()
{
    Window w(*m_settings);
    QSignalSpy stored(w.editor, &DossierEditor::dossierStored);
    QSignalSpy content(w.editor, &DossierEditor::contentChanged);
    w.editor->showDossier(true, kRich);
    w.edit()->setFocus();
    QVERIFY(w.editor->runCommand(DossierEditor::SelectAll));
    QTest::keyClick(w.edit(), Qt::Key_Delete);
    w.other->setFocus();
    QCOMPARE(stored.count(), 1);
    QCOMPARE(stored.at(0).at(0).toString(), QString());
    QVERIFY(stored.at(0).at(0).toString().isEmpty());
    QCOMPARE(content.count(), 1);
    QCOMPARE(content.at(0).at(0).toBool(), false);
    // Typing again gives content back.
    QTest::keyClicks(w.edit(), QStringLiteral("x"));
    w.leaveText();
    QCOMPARE(content.count(), 2);
    QCOMPARE(content.at(1).at(0).toBool(), true);
}

// Bold on a mixed selection makes all of it bold; on a selection that is bold throughout it
// removes the weight. So "abcd" goes from bold-plain to bold, then to plain, with one store for
// each step.
void TestDossierEditor::boldOnHalfBoldSelection()
{
    Window w(*m_settings);
    QSignalSpy spy(w.editor, &DossierEditor::dossierStored);
    w.editor->showDossier(true, kRich);
    w.select(0, 4); // "ab" bold, "cd" plain
    QVERIFY(w.editor->runCommand(DossierEditor::Bold));
    for (int i = 0; i < 4; ++i)
        QCOMPARE(formatAt(w.edit()->document(), i).fontWeight(), int(QFont::Bold));
    QCOMPARE(spy.count(), 1); // every command stores at once
    QVERIFY(w.editor->action(DossierEditor::Bold)->isChecked());
    QVERIFY(w.editor->runCommand(DossierEditor::Bold));
    for (int i = 0; i < 4; ++i)
        QCOMPARE(formatAt(w.edit()->document(), i).fontWeight(), int(QFont::Normal));
    QCOMPARE(spy.count(), 2);
    QTextDocument back;
    // Loads the last value, the one after the second command, to make sure a change in the first
    // paragraph is written out without harm to the rest.
    DossierText::show(back, spy.last().at(0).toString());
    QCOMPARE(formatAt(&back, 0).fontWeight(), int(QFont::Normal));
    // The second paragraph kept its centring and colour.
    QCOMPARE(back.lastBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QCOMPARE(formatAt(&back, back.lastBlock().position()).foreground().color(), QColor(255, 0, 0));
}

void TestDossierEditor::italicAndUnderline()
{
    Window w(*m_settings);
    w.editor->showDossier(true, kRich);
    // Covers "b" and "c", one bold and one plain, and leaves a character free on either side, so a
    // format that spreads too far is caught at 0 or 3.
    w.select(1, 3);
    QVERIFY(w.editor->runCommand(DossierEditor::Italic));
    QVERIFY(w.editor->runCommand(DossierEditor::Underline));
    QVERIFY(!formatAt(w.edit()->document(), 0).fontItalic());
    QVERIFY(formatAt(w.edit()->document(), 1).fontItalic());
    QVERIFY(formatAt(w.edit()->document(), 2).fontUnderline());
    QVERIFY(!formatAt(w.edit()->document(), 3).fontUnderline());
    // The toolbar button runs the same command.
    w.editor->action(DossierEditor::Italic)->trigger();
    QVERIFY(!formatAt(w.edit()->document(), 1).fontItalic());
}

// Sizes typed or picked in the box go to the selection. A refused entry must leave the text, the
// stored value and the box as they were.
void TestDossierEditor::sizeBox()
{
    Window w(*m_settings);
    QSignalSpy spy(w.editor, &DossierEditor::dossierStored);
    w.editor->showDossier(true, kRich);
    w.select(0, 2);
    QCOMPARE(w.editor->sizeBox()->currentText(), QStringLiteral("10"));
    QLineEdit* box = w.editor->sizeBox()->lineEdit();
    box->setFocus();
    box->selectAll();
    // 200 is refused: the text stays at 10 point, nothing is stored and the box returns to "10".
    // The next entry, 127, is accepted and stored once.
    QTest::keyClicks(box, QStringLiteral("200"));
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(formatAt(w.edit()->document(), 0).fontPointSize(), 10.0);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(w.editor->sizeBox()->currentText(), QStringLiteral("10"));
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("127"));
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(formatAt(w.edit()->document(), 0).fontPointSize(), 127.0);
    QCOMPARE(formatAt(w.edit()->document(), 1).fontPointSize(), 127.0);
    QCOMPARE(formatAt(w.edit()->document(), 2).fontPointSize(), 10.0);
    QCOMPARE(spy.count(), 1);
    // Picking an entry of the list applies it.
    const int index = w.editor->sizeBox()->findText(QStringLiteral("24"));
    w.editor->sizeBox()->setCurrentIndex(index);
    // Setting the index from code does not send `activated`, which Qt keeps for a choice made by
    // the user, so the test sends it itself.
    emit w.editor->sizeBox()->activated(index);
    QCOMPARE(formatAt(w.edit()->document(), 0).fontPointSize(), 24.0);
    // Leaving the box untouched changes nothing, even on a mixed selection.
    w.select(0, 4);
    // The selection now mixes 24 point "ab" with 10 point "cd". If merely leaving the box applied
    // its text, "cd" would take on the size shown there.
    box->setFocus();
    w.other->setFocus();
    QCOMPARE(formatAt(w.edit()->document(), 3).fontPointSize(), 10.0);
}

// A family name may be typed freely, even one that is not in the list. It applies to "ab" only,
// and "cd" keeps Arial.
void TestDossierEditor::fontBox()
{
    Window w(*m_settings);
    w.editor->showDossier(true, kRich);
    w.select(0, 2);
    QComboBox* box = w.editor->fontBox();
    QCOMPARE(box->currentText(), QStringLiteral("Arial"));
    box->lineEdit()->setFocus();
    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), QStringLiteral("Police Inconnue"));
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    const QTextCharFormat typed = formatAt(w.edit()->document(), 0);
    QCOMPARE(typed.fontFamilies().toStringList().value(0), QStringLiteral("Police Inconnue"));
    // A typed name brings no character set of its own from the list; the editor records 1 for it.
    QCOMPARE(typed.intProperty(CharsetProperty), 1);
    QCOMPARE(formatAt(w.edit()->document(), 2).fontFamilies().toStringList().value(0), QStringLiteral("Arial"));
    // The list can be empty on some machines, in which case there is no entry to pick and this
    // step is left out.
    if (box->count() > 0) {
        // An entry of the table gives its face and character set.
        box->setCurrentIndex(0);
        emit box->activated(0);
        QVERIFY(formatAt(w.edit()->document(), 0).fontFamilies().toStringList().value(0) != QStringLiteral("Police Inconnue"));
    }
    // An empty text is ignored.
    box->lineEdit()->setFocus();
    box->lineEdit()->clear();
    // Marks the cleared field as edited by hand, so that Return is handled like an entry by the
    // user and the empty name really reaches the check.
    box->lineEdit()->setModified(true);
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    QVERIFY(!formatAt(w.edit()->document(), 0).fontFamilies().toStringList().value(0).isEmpty());
}

// Both dialogs are replaced by callbacks, so the test runs without a real dialog and can look at
// what the editor passes in.
void TestDossierEditor::colourAndFontDialog()
{
    Window w(*m_settings);
    w.editor->showDossier(true, kRich);
    w.select(0, 1);
    w.editor->setColourChooser([](QWidget*, const QColor&) { return QColor(0, 128, 0); });
    QVERIFY(w.editor->runCommand(DossierEditor::Colour));
    QCOMPARE(formatAt(w.edit()->document(), 0).foreground().color(), QColor(0, 128, 0));
    // An invalid colour stands for a cancelled dialog. The command still reports true, since it
    // did run, but the green from the first choice must remain.
    w.editor->setColourChooser([](QWidget*, const QColor&) { return QColor(); }); // cancelled
    QVERIFY(w.editor->runCommand(DossierEditor::Colour));
    QCOMPARE(formatAt(w.edit()->document(), 0).foreground().color(), QColor(0, 128, 0));

    QFont seen;
    // Records the font offered as the starting point, which has to describe the selected "a":
    // Arial, 10 point, bold. The returned font differs in every one of these respects.
    w.editor->setFontChooser([&seen](QWidget*, const QFont& initial) -> std::optional<QFont> {
        seen = initial;
        QFont chosen(QStringLiteral("Serif Choisie"));
        chosen.setPointSizeF(15.5);
        chosen.setItalic(true);
        chosen.setStrikeOut(true);
        return chosen;
    });
    QVERIFY(w.editor->runCommand(DossierEditor::FontDialog));
    QCOMPARE(seen.family(), QStringLiteral("Arial"));
    QCOMPARE(seen.pointSizeF(), 10.0);
    QVERIFY(seen.bold());
    const QTextCharFormat f = formatAt(w.edit()->document(), 0);
    QCOMPARE(f.fontFamilies().toStringList().value(0), QStringLiteral("Serif Choisie"));
    QCOMPARE(f.fontPointSize(), 15.5);
    QVERIFY(f.fontItalic());
    QVERIFY(f.fontStrikeOut());
    // The chosen font is not bold, so the weight of the selection goes too: the dialog's answer
    // replaces the old font instead of being added to it.
    QCOMPARE(f.fontWeight(), int(QFont::Normal));
    QCOMPARE(w.editor->sizeBox()->currentText(), QStringLiteral("15"));
}

// Alignment belongs to whole paragraphs, so a bare caret is enough to change one. The mask in the
// comparisons strips the vertical flags, which share the same value.
void TestDossierEditor::alignment()
{
    Window w(*m_settings);
    w.editor->showDossier(true, kRich);
    w.select(0, 0);
    QVERIFY(w.editor->action(DossierEditor::AlignLeft)->isChecked());
    QVERIFY(w.editor->runCommand(DossierEditor::AlignRight));
    QCOMPARE(w.edit()->document()->firstBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    QVERIFY(w.editor->action(DossierEditor::AlignRight)->isChecked());
    // `characterCount()` includes the closing paragraph separator, so the last caret position is
    // one less: 12 characters give 11, the end of "centre".
    w.select(0, w.edit()->document()->characterCount() - 1);
    QVERIFY(w.editor->runCommand(DossierEditor::AlignCentre));
    for (QTextBlock b = w.edit()->document()->begin(); b.isValid(); b = b.next())
        QCOMPARE(b.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QVERIFY(DossierText::storedValue(*w.edit()->document()).contains(QStringLiteral("\\qc")));
}

// Switches bullets on for both paragraphs, reloads the stored value, then switches them off and
// checks that no indent or bullet code is left behind.
void TestDossierEditor::bullets()
{
    Window w(*m_settings);
    QSignalSpy spy(w.editor, &DossierEditor::dossierStored);
    w.editor->showDossier(true, kRich);
    w.select(0, w.edit()->document()->characterCount() - 1);
    QVERIFY(w.editor->runCommand(DossierEditor::Bullets));
    const QTextDocument* doc = w.edit()->document();
    QVERIFY(doc->firstBlock().textList());
    // Both paragraphs must belong to the same list object, not to two lists of one item each.
    QCOMPARE(doc->firstBlock().textList(), doc->lastBlock().textList());
    QCOMPARE(doc->firstBlock().textList()->format().style(), QTextListFormat::ListDisc);
    // No hanging indent before: it becomes 4 twips, the first line staying where it was.
    QCOMPARE(doc->firstBlock().blockFormat().intProperty(FirstIndentProperty), -4);
    QCOMPARE(doc->firstBlock().blockFormat().intProperty(LeftIndentProperty), 4);
    QVERIFY(w.editor->action(DossierEditor::Bullets)->isChecked());
    QCOMPARE(spy.count(), 1);
    QTextDocument back;
    DossierText::show(back, spy.last().at(0).toString());
    QVERIFY(back.firstBlock().textList());
    QCOMPARE(back.firstBlock().textList()->format().style(), QTextListFormat::ListDisc);
    QCOMPARE(back.firstBlock().blockFormat().intProperty(FirstIndentProperty), -4);

    QVERIFY(w.editor->runCommand(DossierEditor::Bullets));
    // The margin, the text indent and the block indent are separate properties in Qt. Each one
    // alone could keep the paragraph shifted after the list is gone.
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        QVERIFY(!b.textList());
        QCOMPARE(b.blockFormat().leftMargin(), 0.0);
        QCOMPARE(b.blockFormat().textIndent(), 0.0);
        QCOMPARE(b.blockFormat().indent(), 0);
    }
    QVERIFY(!w.editor->action(DossierEditor::Bullets)->isChecked());
    QVERIFY(!spy.last().at(0).toString().contains(QStringLiteral("\\pn")));
}

// Undo and Paste depend on the state around them: the undo history and the clipboard. A command
// that is not enabled returns false and does nothing.
void TestDossierEditor::undoAndPaste()
{
    Window w(*m_settings);
    QSignalSpy spy(w.editor, &DossierEditor::dossierStored);
    w.editor->showDossier(true, QStringLiteral("abc"));
    // Loading a dossier must not count as an undo step, or Undo could take the user back to an
    // emptied or earlier dossier.
    QVERIFY(!w.editor->isEnabled(DossierEditor::Undo));
    w.edit()->setFocus();
    w.edit()->moveCursor(QTextCursor::End);
    QTest::keyClicks(w.edit(), QStringLiteral("d"));
    QVERIFY(w.editor->isEnabled(DossierEditor::Undo));
    QVERIFY(w.editor->runCommand(DossierEditor::Undo));
    QCOMPARE(w.edit()->toPlainText(), QStringLiteral("abc"));
    QCOMPARE(spy.count(), 0); // back to what was shown: nothing to store

    QApplication::clipboard()->setText(QStringLiteral("collé"));
    QVERIFY(w.editor->isEnabled(DossierEditor::Paste));
    // The caret is still behind "abc", so the pasted word is appended. Unlike typing, pasting
    // stores at once.
    QVERIFY(w.editor->runCommand(DossierEditor::Paste));
    QCOMPARE(w.edit()->toPlainText(), QStringLiteral("abccollé"));
    QCOMPARE(spy.count(), 1);
    QApplication::clipboard()->clear();
    QVERIFY(!w.editor->isEnabled(DossierEditor::Paste));
    QVERIFY(!w.editor->runCommand(DossierEditor::Paste));
}

// Opens the menu by its signal and looks at it from a timer, because the menu holds up the caller
// until it is closed.
void TestDossierEditor::contextMenu()
{
    Window w(*m_settings);
    w.editor->showDossier(true, kRich);
    w.other->setFocus();
    QStringList texts;
    bool centreChecked = false;
    bool hadFocus = false;
    // "centre" starts at 5, so 7 is inside it and Align Centre should be ticked. The focus was put
    // in the other field beforehand, so finding it on the text shows that the editor moved it
    // there.
    w.select(7, 7); // in the centred paragraph
    // Must be queued before the signal is sent: it runs inside the menu's own event loop. The
    // flags start as false, so a menu that never appears makes the checks below fail.
    QTimer::singleShot(0, &w.top, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* act : menu->actions())
                texts << act->text();
            centreChecked = w.editor->action(DossierEditor::AlignCentre)->isChecked();
            hadFocus = w.top.focusWidget() == w.edit();
            // Without this the menu would stay open and the signal call below would not return.
            menu->close();
        }
    });
    emit w.edit()->customContextMenuRequested(QPoint(5, 5));
    QVERIFY(hadFocus);
    QVERIFY(centreChecked);
    QVERIFY(texts.contains(StringTable::text(20112)));
    QVERIFY(texts.contains(StringTable::text(20108)));
    QVERIFY(texts.contains(StringTable::text(20113)));
    QVERIFY(texts.contains(StringTable::text(20109)));
}

// With no contact the editor is read-only, commands are refused, and even a direct `store()` sends
// nothing. The size box still shows "8", as for a plain dossier.
void TestDossierEditor::withoutContact()
{
    Window w(*m_settings);
    QSignalSpy spy(w.editor, &DossierEditor::dossierStored);
    w.editor->showDossier(false, QString());
    QVERIFY(w.edit()->isReadOnly());
    QCOMPARE(w.edit()->toPlainText(), QString());
    QCOMPARE(w.editor->sizeBox()->currentText(), QStringLiteral("8"));
    QVERIFY(!w.editor->runCommand(DossierEditor::Bold));
    QVERIFY(!w.editor->action(DossierEditor::ExternalEdit)->isEnabled());
    w.editor->store();
    QCOMPARE(spy.count(), 0);
}

// The tab tells a filled dossier from an empty one by its icon, so the two have to differ in their
// pixels, not just exist.
void TestDossierEditor::tabIcons()
{
    const QImage full = DossierEditor::tabIcon(true).pixmap(16, 16).toImage();
    const QImage empty = DossierEditor::tabIcon(false).pixmap(16, 16).toImage();
    QVERIFY(!full.isNull());
    QVERIFY(!empty.isNull());
    QVERIFY(full != empty);
}

// Fixes the order of the buttons and of the offered sizes. Actions are identified by the command
// number kept in their data, and a separator is written as 0.
void TestDossierEditor::toolBarOrder()
{
    Window w(*m_settings);
    QList<int> ids;
    for (QAction* act : w.editor->toolBar()->actions()) {
        ids << (act->isSeparator() ? 0 : act->data().toInt());
        QVERIFY(act->isSeparator() || !act->icon().isNull());
    }
    QCOMPARE(ids, (QList<int>{DossierEditor::Bold, DossierEditor::Italic, DossierEditor::Underline,
                              DossierEditor::Colour, 0, DossierEditor::AlignLeft, DossierEditor::AlignCentre,
                              DossierEditor::AlignRight, 0, DossierEditor::Bullets, 0, DossierEditor::ExternalEdit}));
    QStringList sizes;
    for (int i = 0; i < w.editor->sizeBox()->count(); ++i)
        sizes << w.editor->sizeBox()->itemText(i);
    QCOMPARE(sizes.join(u' '), QStringLiteral("8 9 10 11 12 14 16 18 20 22 24 26 28 36 48 72"));
}

// Each row is what the external program does to the file, with the expected outcome. An emptied
// file counts as no change, so it does not wipe the dossier, and an exit code of 3 alone gives no
// warning. A file that is gone does.
void TestDossierEditor::externalEditor_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("warned");

    QTest::newRow("saves rtf") << QStringLiteral("printf '%s' '{\\rtf1{\\fonttbl{\\f0 Arial;}}\\b gras\\b0  fin\\par}' > \"$f\"")
                               << true << QStringLiteral("gras fin") << false;
    QTest::newRow("closes without saving") << QStringLiteral("exit 0") << false << QString() << false;
    QTest::newRow("saves plain text") << QStringLiteral("printf 'texte brut\\n' > \"$f\"") << true
                                      << QStringLiteral("texte brut\n") << false;
    QTest::newRow("saves an empty file") << QStringLiteral(": > \"$f\"") << false << QString() << false;
    QTest::newRow("removes the file") << QStringLiteral("rm -f \"$f\"") << false << QString() << true;
    QTest::newRow("fails") << QStringLiteral("exit 3") << false << QString() << false;
}

// The script first copies the file it was given and notes its path, then runs the body of the row.
// The copy is needed because the temporary file no longer exists when the test looks.
void TestDossierEditor::externalEditor()
{
    QFETCH(QString, body);
    QFETCH(bool, changed);
    QFETCH(QString, text);
    QFETCH(bool, warned);
    const QString log = m_dir->filePath(QStringLiteral("seen"));
    // The body is added after `arg()` has filled in the log path, so the percent signs of its own
    // `printf` are not taken for placeholders.
    const QString program = script(QStringLiteral("editor.sh"),
                                   QStringLiteral("cp \"$f\" '%1'\necho \"$f\" > '%1.path'\n").arg(log) + body);
    m_settings->setSetting(QStringLiteral("EditPadProgram"), program);
    Window w(*m_settings);
    QSignalSpy spy(w.editor, &DossierEditor::dossierStored);
    w.editor->showDossier(true, kRich);
    QVERIFY(w.editor->runCommand(DossierEditor::ExternalEdit));
    // The program runs without holding the window; its end takes the notice down.
    QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), 30000);

    // The program was given the dossier as RTF in a temporary "rtf" file, gone afterwards.
    QFile seen(log);
    QVERIFY(seen.open(QIODevice::ReadOnly));
    QTextDocument given;
    QVERIFY(RtfReader::readBytes(seen.readAll(), given));
    QCOMPARE(given.toPlainText(), QStringLiteral("abcd\ncentre"));
    QFile pathFile(log + QStringLiteral(".path"));
    QVERIFY(pathFile.open(QIODevice::ReadOnly));
    const QString tempPath = QString::fromLocal8Bit(pathFile.readAll()).trimmed();
    QVERIFY(QFileInfo(tempPath).fileName().startsWith(QStringLiteral("rtf")));
    // The temporary file must be gone in every row, including those where the program saved
    // nothing or removed it itself.
    QVERIFY(!QFile::exists(tempPath));

    QCOMPARE(w.warnings.isEmpty(), !warned);
    if (warned)
        QCOMPARE(w.warnings.first(), StringTable::text(1052));
    if (changed) {
        QCOMPARE(spy.count(), 1);
        QCOMPARE(w.edit()->toPlainText(), text);
        QCOMPARE(w.editor->storedDossier(), spy.at(0).at(0).toString());
    } else {
        QCOMPARE(spy.count(), 0);
        QCOMPARE(w.editor->storedDossier(), kRich);
        QCOMPARE(w.edit()->toPlainText(), QStringLiteral("abcd\ncentre"));
    }
    // Plain text coming back gets the default font. The RTF row is "gras fin": bold up to position
    // 3, a space at 4, and plain text from "f" at 5.
    if (body.startsWith(QStringLiteral("printf 'texte"))) {
        QCOMPARE(formatAt(w.edit()->document(), 0).fontFamilies().toStringList().value(0), QStringLiteral("MS Sans Serif"));
    } else if (changed) {
        QCOMPARE(formatAt(w.edit()->document(), 0).fontWeight(), int(QFont::Bold));
        QCOMPARE(formatAt(w.edit()->document(), 5).fontWeight(), int(QFont::Normal));
    }
}

// The setting is split into words, with quotes holding a word together, but no shell reads it. The
// semicolon and `$HOME` must arrive as written, and the file follows as the last argument.
void TestDossierEditor::externalEditorArgumentsAreNotShellText()
{
    const QString record = m_dir->filePath(QStringLiteral("args"));
    // Writes every argument followed by a bar, so their limits stay visible even when one of them
    // contains spaces.
    const QString program = script(QStringLiteral("args.sh"), QStringLiteral("printf '%s|' \"$@\" > '%1'").arg(record));
    m_settings->setSetting(QStringLiteral("EditPadProgram"),
                           QStringLiteral("\"%1\" \"un mot; touch %2/pris\" $HOME").arg(program, m_dir->path()));
    Window w(*m_settings);
    w.editor->showDossier(true, kRich);
    QVERIFY(w.editor->runCommand(DossierEditor::ExternalEdit));
    // The program runs without holding the window; its end takes the notice down.
    QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), 30000);
    QFile file(record);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList args = QString::fromUtf8(file.readAll()).split(u'|');
    QCOMPARE(args.value(0), QStringLiteral("un mot; touch %1/pris").arg(m_dir->path()));
    QCOMPARE(args.value(1), QStringLiteral("$HOME"));
    QVERIFY(args.value(2).endsWith(QStringLiteral(".rtf")));
    // Had a shell run the line, `touch` would have created this file.
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("pris"))));

    // A program that cannot be started: message 1052, nothing changed.
    m_settings->setSetting(QStringLiteral("EditPadProgram"), m_dir->filePath(QStringLiteral("absent")));
    QSignalSpy spy(w.editor, &DossierEditor::dossierStored);
    // True even though the program does not exist: the failure is reported through the warning,
    // not through the return value. Comparing the whole list also shows that the first run gave no
    // warning.
    QVERIFY(w.editor->runCommand(DossierEditor::ExternalEdit));
    // The program runs without holding the window; its end takes the notice down.
    QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), 30000);
    QCOMPARE(w.warnings, QStringList{StringTable::text(1052)});
    QCOMPARE(spy.count(), 0);
}

// While the program runs, a modal notice blocks the window and cannot be dismissed. The script
// waits for the file "go", so the test decides when the program ends.
void TestDossierEditor::externalEditorWindowWaits()
{
    const QString go = m_dir->filePath(QStringLiteral("go"));
    const QString program = script(QStringLiteral("slow.sh"),
                                   QStringLiteral("while [ ! -e '%1' ]; do sleep 0.02; done\nprintf 'fini' > \"$f\"").arg(go));
    m_settings->setSetting(QStringLiteral("EditPadProgram"), program);
    Window w(*m_settings);
    w.editor->showDossier(true, kRich);
    QString modalName;
    // These start at the values that fail the checks, so a notice that never showed up cannot
    // pass.
    bool stillThere = false;
    bool textReachable = true;
    bool guarded = false;
    QTimer::singleShot(0, &w.top, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal) {
            modalName = modal->objectName();
            guarded = ModalGuard::instance().isActive(); // the search window is idle meanwhile
            // Neither Escape nor a close request ends the wait.
            QTest::keyClick(modal, Qt::Key_Escape);
            modal->close();
            stillThere = modal->isVisible();
            // A modal window does not disable the widgets behind it, so `isEnabled()` alone would
            // say yes. The text counts as reachable only if no modal widget is active either.
            textReachable = w.edit()->isEnabled() && !QApplication::activeModalWidget();
        }
        // Kept outside the condition: without the file the script would loop on, even when no
        // notice was found.
        QFile(go).open(QIODevice::WriteOnly); // let the program end whatever was seen
    });
    QVERIFY(w.editor->runCommand(DossierEditor::ExternalEdit));
    // The program runs without holding the window; its end takes the notice down.
    QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), 30000);
    QCOMPARE(modalName, QStringLiteral("ExternalDossierWait"));
    QVERIFY(guarded);
    // Polled, since the guard may be released slightly after the notice disappears.
    QTRY_VERIFY(!ModalGuard::instance().isActive());
    QVERIFY(stillThere);
    QVERIFY(!textReachable);
    QCOMPARE(w.edit()->toPlainText(), QStringLiteral("fini"));
    QVERIFY(!QApplication::activeModalWidget());
}

// Checks how the command line is put together, without starting anything. The file always comes
// last in these cases, and the profile directory is used for the office program but not for the
// other one.
void TestDossierEditor::externalEditorCommand()
{
    const QString file = QStringLiteral("/tmp/rtf1.rtf");
    QCOMPARE(ExternalDossierEdit::command(QStringLiteral("/usr/bin/abiword"), file, QStringLiteral("/p")),
             (QStringList{QStringLiteral("/usr/bin/abiword"), file}));
    const QStringList office = ExternalDossierEdit::command(QStringLiteral("libreoffice --writer"), file, QStringLiteral("/tmp/p r"));
    QCOMPARE(office.first(), QStringLiteral("libreoffice"));
    // The profile is passed as a file URL, so the space in "/tmp/p r" has to become `%20`.
    QVERIFY(office.contains(QStringLiteral("-env:UserInstallation=file:///tmp/p%20r")));
    QCOMPARE(office.last(), file);
    // A profile the user gave is kept.
    const QStringList own = ExternalDossierEdit::command(QStringLiteral("soffice -env:UserInstallation=file:///x"), file, QStringLiteral("/p"));
    QCOMPARE(own.filter(QStringLiteral("-env:")).size(), 1);
}

// Tests the run object without the editor around it. The outcome is kept as an `int`, which the
// data table can hold without registering the enum.
void TestDossierEditor::externalEditorResult_data()
{
    QTest::addColumn<QString>("script"); // what the "word processor" does to the file $1
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("bytes");
    using S = ExternalFileRun::Outcome;
    QTest::newRow("saved") << R"(printf '{\\rtf1 Bonjour}' > "$1")" << int(S::Changed) << QByteArray("{\\rtf1 Bonjour}");
    QTest::newRow("closed without saving") << "true" << int(S::Unchanged) << QByteArray();
    QTest::newRow("saved empty") << R"(: > "$1")" << int(S::Unchanged) << QByteArray();
    // Saved where it cannot be read back: the user hears of it instead of losing the edit quietly.
    QTest::newRow("not readable back") << R"(rm -f "$1"; mkdir "$1"; echo "$1" > "$0.made")" << int(S::Failed)
                                       << QByteArray();
}

void TestDossierEditor::externalEditorResult()
{
    QFETCH(QString, script);
    QFETCH(int, status);
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("editeur"));
    {
        QFile file(program);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + script.toUtf8() + "\n");
    }
    QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const auto run = ExternalDossierEdit::newRun();
    // Connected before the start, so that the signal cannot be missed. The wait then runs the
    // event loop until the process has ended, at most 30 seconds.
    QSignalSpy finished(run.get(), &ExternalFileRun::finished);
    QVERIFY(ExternalDossierEdit::start(*run, program, QByteArrayLiteral("{\\rtf1 Avant}")));
    QVERIFY(finished.wait(30000));
    QFile made(program + QStringLiteral(".made"));
    // Only the row that makes a directory writes this note; for the others the file does not open
    // and there is nothing to clear away.
    if (made.open(QIODevice::ReadOnly))
        QDir(QString::fromLocal8Bit(made.readAll().trimmed())).removeRecursively();
    QCOMPARE(int(run->outcome()), status);
    // Bytes come back only for a changed file; the unchanged and failed rows expect an empty
    // result.
    QCOMPARE(run->result(), bytes);
}

// The moc output is included below because the `Q_OBJECT` class is defined in this source file and
// not in a header; without it the program would not link.
ZORVIK_TEST_MAIN(TestDossierEditor)
#include "tst_dossiereditor.moc"
