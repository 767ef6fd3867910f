#pragma once

#include <QString>
#include <QStringList>

// A phone of type 8 keeps a command line in its zone (an instant-messaging client, say): calling
// it starts that program. The line is split into a program and its arguments the way a shell
// would quote them, but no shell ever runs it: its other signs (; | $ > ...) stay plain text.
namespace CommandPhone {

// The program followed by its arguments; empty for a blank line.
QStringList split(const QString& commandLine);
// Starts the program as a process of its own; false for a blank line or a program that could not
// start (which the call command does not report).
bool start(const QString& commandLine);

} // namespace CommandPhone
