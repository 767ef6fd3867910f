#include "app/CommandLine.h"

namespace {

// The shell commands of the standard parsing; only opening and printing give a start mode.
enum class Shell { New, Open, Print, PrintTo, Dde, Other };

// The standard flags; "p" and "pt" compare exactly, the others without regard to case.
bool isStandardFlag(const QString& flag, Shell* command)
{
    if (flag == u"p") {
        *command = Shell::Print;
        return true;
    }
    if (flag == u"pt") {
        *command = Shell::PrintTo;
        return true;
    }
    if (flag == u"dde") {
        *command = Shell::Dde;
        return true;
    }
    static const char16_t* const kOthers[] = {u"Automation", u"Embedding", u"Unregister", u"Unregserver",
                                              u"Register", u"Regserver"};
    for (const char16_t* other : kOthers) {
        if (flag.compare(QStringView(other), Qt::CaseInsensitive) == 0) {
            *command = Shell::Other;
            return true;
        }
    }
    return false;
}

} // namespace

CommandLine CommandLine::parse(const QStringList& arguments)
{
    CommandLine result;
    Shell shell = Shell::New;
    for (const QString& argument : arguments) {
        const bool dash = argument.startsWith(u'-');
        const bool slash = argument.startsWith(u'/');
        if (dash || slash) {
            const QString flag = argument.mid(1);
            if (flag.compare(u"AUTORUN", Qt::CaseInsensitive) == 0) {
                result.autorun = true;
                continue;
            }
            Shell command = Shell::Other;
            if (isStandardFlag(flag, &command)) {
                shell = command;
                continue;
            }
            // "-x" is an unknown flag and ignored; "/home/..." is a path.
            if (dash || flag.isEmpty())
                continue;
        }
        if (result.fileName.isEmpty()) {
            result.fileName = argument;
            if (shell == Shell::New)
                shell = Shell::Open;
        }
    }
    result.startMode = shell == Shell::Open ? OpenFile : shell == Shell::Print ? CheckFile : NoFile;
    return result;
}
