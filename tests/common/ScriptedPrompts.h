#pragma once

#include "document/DocumentPrompts.h"

#include <QList>
#include <QPair>
#include <QStringList>

// Answers the document questions from a script and records every message shown.
class ScriptedPrompts : public DocumentPrompts
{
public:
    QList<Answer> answers;        // next answers to Yes/No/Cancel questions (none left: Cancel)
    QStringList openPaths;        // next choices of the open dialog ("" cancels)
    QStringList savePaths;        // next choices of the save dialog ("" cancels)
    QList<QPair<int, Icon>> messages;
    QList<int> questions;
    int leftViews = 0;

    Answer askYesNoCancel(int textId) override
    {
        questions.append(textId);
        return answers.isEmpty() ? Answer::Cancel : answers.takeFirst();
    }
    QString chooseFileToOpen(const FileQuestion&) override
    {
        return openPaths.isEmpty() ? QString() : openPaths.takeFirst();
    }
    QString chooseFileToSave(const FileQuestion&) override
    {
        return savePaths.isEmpty() ? QString() : savePaths.takeFirst();
    }
    void showMessage(int textId, Icon icon) override { messages.append({textId, icon}); }
    void leaveSpecialViews() override { ++leftViews; }
};
