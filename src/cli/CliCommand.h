#pragma once

#include "CliSupport.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTextStream>

// A sub-command of zorvik-cli. Each command file registers its commands with a static
// CliRegistration; the main program dispatches on the first argument.
struct CliCommand
{
    QString name;  // "info", "image" ...
    QString usage; // one line: arguments and options
    // Returns the process exit status, one of the table every command shares; errors go to err.
    Cli::Exit (*run)(const QStringList& args, QTextStream& out, QTextStream& err);
    // Commands that lay out text need fonts, which only a GUI application object provides (on
    // the offscreen platform unless one is set).
    bool needsGui = false;
};

struct CliRegistration
{
    explicit CliRegistration(CliCommand command);
    static const QList<CliCommand>& all();
};

// Small helpers shared by the command files.
namespace Cli {
// The value after an option ("--list NAME"), or the default; removes both from args.
QString takeOption(QStringList& args, const QString& option, const QString& defaultValue = {});
// True when the flag is present; removes it from args.
bool takeFlag(QStringList& args, const QString& flag);
} // namespace Cli
