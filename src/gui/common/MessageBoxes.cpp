/*
 * Shows the program's message boxes with button texts from its own string table, translating
 * between the program's enums and those of QMessageBox. warn, inform, ask and askYesNoCancel
 * describe their box with numbered and pass it to exec, which builds and runs it; show does the
 * same with a text given by the caller. askChangedOnDisk builds its box itself, because three of
 * its choices have no standard button in the Button enum.
 */
#include "common/MessageBoxes.h"

#include "app/StringTable.h"
#include "common/ModalGuard.h"

#include <QDir>
#include <QMessageBox>
#include <QPushButton>

namespace MessageBoxes {

namespace {

// String table id of the title used when a Box brings none.
constexpr int kProgramTitle = 57344;

QMessageBox::Icon boxIcon(Icon icon)
{
    switch (icon) {
    case Icon::None: return QMessageBox::NoIcon;
    case Icon::Information: return QMessageBox::Information;
    case Icon::Warning: return QMessageBox::Warning;
    case Icon::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

Icon iconOf(DocumentPrompts::Icon icon)
{
    switch (icon) {
    case DocumentPrompts::Icon::Warning: return Icon::Warning;
    case DocumentPrompts::Icon::Question: return Icon::Question;
    case DocumentPrompts::Icon::Information: return Icon::Information;
    }
    return Icon::Information;
}

QMessageBox::StandardButtons boxButtons(Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok: return QMessageBox::Ok;
    case Buttons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case Buttons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case Buttons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

QMessageBox::StandardButton standard(Button button)
{
    switch (button) {
    case Button::None: return QMessageBox::NoButton;
    case Button::Ok: return QMessageBox::Ok;
    case Button::Cancel: return QMessageBox::Cancel;
    case Button::Yes: return QMessageBox::Yes;
    case Button::No: return QMessageBox::No;
    }
    return QMessageBox::NoButton;
}

Button answerOf(int result)
{
    // Any result other than these four standard buttons becomes None, so callers must treat None
    // as no choice made.
    switch (result) {
    case QMessageBox::Ok: return Button::Ok;
    case QMessageBox::Cancel: return Button::Cancel;
    case QMessageBox::Yes: return Button::Yes;
    case QMessageBox::No: return Button::No;
    default: return Button::None;
    }
}

// The buttons speak the program's language even when a language module replaces the French.
void nameButtons(QMessageBox& box)
{
    // Pairs each standard button that boxButtons can produce with its text id; a new kind of
    // button needs an entry here to get the program's wording.
    static constexpr struct
    {
        QMessageBox::StandardButton button;
        int textId;
    } kTexts[] = {
        {QMessageBox::Ok, 91},
        {QMessageBox::Cancel, 1066},
        {QMessageBox::Yes, 10060},
        {QMessageBox::No, 10061},
    };
    for (const auto& entry : kTexts) {
        // button() gives null for a standard button the box does not have, so the one table serves
        // every combination: a box with only Ok just gets text 91.
        if (QAbstractButton* button = box.button(entry.button))
            button->setText(StringTable::text(entry.textId));
    }
}

} // namespace

Button exec(QWidget* parent, const Box& spec)
{
    QMessageBox box(boxIcon(spec.icon), spec.title.isEmpty() ? StringTable::text(kProgramTitle) : spec.title,
                    spec.text, boxButtons(spec.buttons), parent);
    if (!spec.name.isEmpty())
        box.setObjectName(spec.name);
    // Without this Qt guesses the format, and a message or path that looks like markup would not
    // be shown as written.
    box.setTextFormat(Qt::PlainText);
    nameButtons(box);
    // None leaves the choice of the default button to Qt, and likewise for the escape button
    // below.
    if (spec.defaultButton != Button::None)
        box.setDefaultButton(standard(spec.defaultButton));
    if (spec.escapeButton != Button::None)
        box.setEscapeButton(standard(spec.escapeButton));
    // Needs a name so that it lives until exec() returns; an unnamed temporary would end before
    // the box opens.
    ModalGuard::Scope guard;
    return answerOf(box.exec());
}

Box numbered(int textId, Icon icon, Buttons buttons)
{
    // The object name comes from the text id, so text 1066 gives "prompt1066".
    return Box{.text = StringTable::text(textId),
               .icon = icon,
               .buttons = buttons,
               .name = QStringLiteral("prompt%1").arg(textId)};
}

void show(QWidget* parent, const QString& text, DocumentPrompts::Icon icon)
{
    exec(parent, {.text = text, .icon = iconOf(icon)});
}

void warn(QWidget* parent, int textId)
{
    exec(parent, numbered(textId, Icon::Warning));
}

void inform(QWidget* parent, int textId)
{
    exec(parent, numbered(textId, Icon::Information));
}

bool ask(QWidget* parent, int textId)
{
    // Only a clicked Yes gives true; No and a box that ended without an answer both give false.
    return exec(parent, numbered(textId, Icon::Question, Buttons::YesNo)) == Button::Yes;
}

DocumentPrompts::Answer askYesNoCancel(QWidget* parent, int textId)
{
    // The box is adjusted before it is run, as numbered sets neither a default nor an escape
    // button.
    Box box = numbered(textId, Icon::Question, Buttons::YesNoCancel);
    box.defaultButton = Button::Yes;
    box.escapeButton = Button::Cancel;
    switch (exec(parent, box)) {
    case Button::Yes:
        return DocumentPrompts::Answer::Yes;
    case Button::No:
        return DocumentPrompts::Answer::No;
    // None ends up here along with Cancel, so a box without a clear answer never counts as Yes or
    // No.
    default:
        return DocumentPrompts::Answer::Cancel;
    }
}

DocumentPrompts::ChangedAnswer askChangedOnDisk(QWidget* parent, const QString& path)
{
    QMessageBox box(QMessageBox::Warning, StringTable::text(kProgramTitle),
                    StringTable::text(21641).arg(QDir::toNativeSeparators(path)), QMessageBox::Cancel, parent);
    box.setObjectName(QStringLiteral("prompt21641"));
    box.setTextFormat(Qt::PlainText);
    // Renames only Cancel, the one standard button; the three added below get their texts as they
    // are created.
    nameButtons(box);
    const auto add = [&box](int textId, const char* name, QMessageBox::ButtonRole role) {
        QPushButton* button = box.addButton(StringTable::text(textId), role);
        button->setObjectName(QLatin1StringView(name));
        return button;
    };
    QPushButton* reload = add(21642, "reload", QMessageBox::ResetRole);
    QPushButton* saveAs = add(21643, "saveAs", QMessageBox::AcceptRole);
    QPushButton* overwrite = add(21644, "overwrite", QMessageBox::DestructiveRole);
    // Enter then picks saving under another name, not one of the two choices that discard a
    // version.
    box.setDefaultButton(saveAs);
    // Escape and the close box count as Cancel, whatever roles the added buttons have.
    box.setEscapeButton(QMessageBox::Cancel);
    ModalGuard::Scope guard;
    box.exec();
    // The value exec() returns does not identify added buttons, so the choice is read from the
    // clicked button and compared by pointer.
    const QAbstractButton* clicked = box.clickedButton();
    if (clicked == reload)
        return DocumentPrompts::ChangedAnswer::Reload;
    if (clicked == saveAs)
        return DocumentPrompts::ChangedAnswer::SaveAs;
    if (clicked == overwrite)
        return DocumentPrompts::ChangedAnswer::Overwrite;
    // Reached by Cancel, Escape and the close box, so reloading or overwriting takes an explicit
    // choice.
    return DocumentPrompts::ChangedAnswer::Cancel;
}

} // namespace MessageBoxes
