#include "common/MessageBoxes.h"

#include "app/StringTable.h"
#include "common/ModalGuard.h"

#include <QMessageBox>
#include <QPushButton>

namespace MessageBoxes {

namespace {

QMessageBox::Icon boxIcon(Icon icon)
{
    return icon == Icon::Warning ? QMessageBox::Warning
           : icon == Icon::Question ? QMessageBox::Question
                                    : QMessageBox::Information;
}

int run(QMessageBox& box)
{
    ModalGuard::Scope guard;
    return box.exec();
}

int showNumbered(QWidget* parent, QMessageBox::Icon icon, int textId, QMessageBox::StandardButtons buttons)
{
    QMessageBox box(icon, StringTable::text(57344), StringTable::text(textId), buttons, parent);
    box.setObjectName(QStringLiteral("prompt%1").arg(textId));
    return run(box);
}

} // namespace

void show(QWidget* parent, const QString& text, Icon icon)
{
    QMessageBox box(boxIcon(icon), StringTable::text(57344), text, QMessageBox::Ok, parent);
    run(box);
}

void warn(QWidget* parent, int textId)
{
    showNumbered(parent, QMessageBox::Warning, textId, QMessageBox::Ok);
}

bool ask(QWidget* parent, int textId)
{
    return showNumbered(parent, QMessageBox::Question, textId, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

DocumentPrompts::Answer askYesNoCancel(QWidget* parent, int textId)
{
    QMessageBox box(QMessageBox::Question, StringTable::text(57344), StringTable::text(textId),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
    box.setObjectName(QStringLiteral("prompt%1").arg(textId));
    box.button(QMessageBox::Yes)->setText(StringTable::text(10060));
    box.button(QMessageBox::No)->setText(StringTable::text(10061));
    box.button(QMessageBox::Cancel)->setText(StringTable::text(1066));
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (run(box)) {
    case QMessageBox::Yes:
        return DocumentPrompts::Answer::Yes;
    case QMessageBox::No:
        return DocumentPrompts::Answer::No;
    default:
        return DocumentPrompts::Answer::Cancel;
    }
}

} // namespace MessageBoxes
