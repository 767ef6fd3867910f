#include "shell/WindowPrompts.h"

#include "app/StringTable.h"
#include "shell/FileChooser.h"
#include "shell/ModalGuard.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

WindowPrompts::WindowPrompts(QWidget* window, FileChooser& chooser)
    : m_window(window)
    , m_chooser(chooser)
{
}

DocumentPrompts::Answer WindowPrompts::askYesNoCancel(int textId)
{
    QMessageBox box(QMessageBox::Question, StringTable::text(57344), StringTable::text(textId),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, m_window);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("&Oui"));
    box.button(QMessageBox::No)->setText(QStringLiteral("&Non"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("Annuler"));
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::Cancel);
    ModalGuard::Scope guard;
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return Answer::Cancel;
    }
}

QString WindowPrompts::chooseFileToOpen(const FileQuestion& question)
{
    return m_chooser.openFile(m_window, question);
}

QString WindowPrompts::chooseFileToSave(const FileQuestion& question)
{
    return m_chooser.saveFile(m_window, question);
}

void WindowPrompts::message(QWidget* parent, const QString& text, Icon icon)
{
    const QMessageBox::Icon boxIcon = icon == Icon::Warning    ? QMessageBox::Warning
                                      : icon == Icon::Question ? QMessageBox::Question
                                                               : QMessageBox::Information;
    QMessageBox box(boxIcon, StringTable::text(57344), text, QMessageBox::Ok, parent);
    ModalGuard::Scope guard;
    box.exec();
}

void WindowPrompts::showMessage(int textId, Icon icon)
{
    // A message box must not carry the wait cursor of the operation that failed.
    const bool busy = m_busy > 0;
    if (busy)
        QApplication::restoreOverrideCursor();
    message(m_window, StringTable::text(textId), icon);
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

void WindowPrompts::commitPendingEdits()
{
    if (m_commit)
        m_commit();
}

void WindowPrompts::leaveSpecialViews()
{
    if (m_leaveViews)
        m_leaveViews();
}

void WindowPrompts::setBusy(bool busy)
{
    if (busy) {
        ++m_busy;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (m_busy > 0) {
        --m_busy;
        QApplication::restoreOverrideCursor();
    }
}
