#pragma once

#include "document/DocumentPrompts.h"

#include <QList>
#include <QPair>
#include <QStringList>

// Answers the document questions from a script and records every message shown.
class FakePrompts : public DocumentPrompts
{
public:
    QList<Answer> answers;        // next answers to Yes/No/Cancel questions
    QStringList openPaths;        // next choices of the open dialog ("" cancels)
    QStringList savePaths;        // next choices of the save dialog ("" cancels)
    QList<ChangedAnswer> changedAnswers; // next answers about a file changed on disk
    QStringList changedPaths;            // the files asked about
    QList<QPair<int, Icon>> messages;
    QList<int> questions;
    int busyDepth = 0;
    int leftViews = 0;
    int commits = 0;
    QString lastStartFolder;

    Answer askYesNoCancel(int textId) override
    {
        questions.append(textId);
        return answers.isEmpty() ? Answer::Cancel : answers.takeFirst();
    }
    QString chooseFileToOpen(const FileQuestion& question) override
    {
        lastStartFolder = question.startFolder;
        return openPaths.isEmpty() ? QString() : openPaths.takeFirst();
    }
    QString chooseFileToSave(const FileQuestion& question) override
    {
        lastStartFolder = question.startFolder;
        return savePaths.isEmpty() ? QString() : savePaths.takeFirst();
    }
    void showMessage(int textId, Icon icon) override { messages.append({textId, icon}); }
    ChangedAnswer askChangedOnDisk(const QString& path) override
    {
        changedPaths.append(path);
        return changedAnswers.isEmpty() ? ChangedAnswer::Cancel : changedAnswers.takeFirst();
    }
    void commitPendingEdits() override { ++commits; }
    void leaveSpecialViews() override { ++leftViews; }
    void setBusy(bool busy) override { busyDepth += busy ? 1 : -1; }

    QList<int> messageIds() const
    {
        QList<int> ids;
        for (const auto& m : messages)
            ids.append(m.first);
        return ids;
    }
};
