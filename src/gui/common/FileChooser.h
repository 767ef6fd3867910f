#pragma once

#include "document/DocumentPrompts.h"

#include <QString>

class QWidget;

// Asks the user for a contact file. The window uses QFileDialog; tests give their own answers.
class FileChooser
{
public:
    virtual ~FileChooser() = default;
    // The chosen path, or an empty text when the user cancelled.
    virtual QString openFile(QWidget* parent, const DocumentPrompts::FileQuestion& question) = 0;
    virtual QString saveFile(QWidget* parent, const DocumentPrompts::FileQuestion& question) = 0;

    // Text 1021 style filters ("Name (*.x)|*.x|...|") as QFileDialog wants them.
    static QStringList dialogFilters(const QString& resourceFilter);
};

// The platform file dialogs.
class QtFileChooser : public FileChooser
{
public:
    QString openFile(QWidget* parent, const DocumentPrompts::FileQuestion& question) override;
    QString saveFile(QWidget* parent, const DocumentPrompts::FileQuestion& question) override;
};
