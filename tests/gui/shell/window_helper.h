#pragma once

#include "data/ContactDocument.h"
#include "common/FileChooser.h"

#include <QMessageBox>
#include <QString>
#include <QStringList>

// Answers the file dialogs of the window from a list of paths, in order; an empty path cancels.
class FakeFileChooser : public FileChooser
{
public:
    QStringList answers;
    int openCount = 0;
    int saveCount = 0;
    QString openFile(QWidget*, const DocumentPrompts::FileQuestion&) override;
    QString saveFile(QWidget*, const DocumentPrompts::FileQuestion&) override;
};

namespace WindowFixture {
// A document of a few contacts: Martin Jean, Moreau Sophie, Dubois Luc, Petit Anne, Mercier Paul;
// Moreau and Petit belong to the list "Amis".
ContactDocument smallDocument();
QString writeSmallFile(const QString& path);
// Presses that button of the next message box that opens; returns at once.
void answerNextMessageBox(QMessageBox::StandardButton button, QString* text = nullptr);
} // namespace WindowFixture
