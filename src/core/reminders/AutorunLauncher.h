#pragma once

#include <QStringList>
#include <functional>

// The AUTORUN start: one checking instance of the program ("<program> <file> /p") per listed
// contact file that exists and can be read. Missing files are skipped without a message.
class AutorunLauncher
{
public:
    // Starts a detached program with an argument list (never through a shell); false on failure.
    using ProcessStarter = std::function<bool(const QString& program, const QStringList& arguments)>;

    explicit AutorunLauncher(ProcessStarter starter = {});

    // Returns how many instances were started.
    int launch(const QStringList& files, const QString& program) const;

    static bool startDetached(const QString& program, const QStringList& arguments);

private:
    ProcessStarter m_starter;
};
