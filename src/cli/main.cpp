#include "CliCommand.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <memory>

namespace {

QList<CliCommand>& registry()
{
    static QList<CliCommand> commands;
    return commands;
}

void printUsage(QTextStream& out)
{
    out << "Usage: zorvik-cli COMMAND [ARGUMENTS]\n\nCommands:\n";
    for (const CliCommand& command : CliRegistration::all())
        out << "  " << command.name << ' ' << command.usage << '\n';
    out << "\nCodes de sortie / Exit status:\n" << Cli::exitStatusHelp();
}

int status(Cli::Exit exit)
{
    return static_cast<int>(exit);
}

} // namespace

CliRegistration::CliRegistration(CliCommand command)
{
    registry().append(std::move(command));
}

const QList<CliCommand>& CliRegistration::all()
{
    return registry();
}

namespace Cli {

QString takeOption(QStringList& args, const QString& option, const QString& defaultValue)
{
    const qsizetype at = args.indexOf(option);
    if (at < 0 || at + 1 >= args.size())
        return defaultValue;
    const QString value = args.at(at + 1);
    args.remove(at, 2);
    return value;
}

bool takeFlag(QStringList& args, const QString& flag)
{
    return args.removeAll(flag) > 0;
}

} // namespace Cli

int main(int argc, char** argv)
{
    bool gui = false;
    for (const CliCommand& command : CliRegistration::all())
        gui = gui || (argc > 1 && command.needsGui && command.name == QLatin1StringView(argv[1]));
    if (gui && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::unique_ptr<QCoreApplication> application(gui ? new QGuiApplication(argc, argv)
                                                             : new QCoreApplication(argc, argv));
    QCoreApplication& app = *application;
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args.first() == u"--help" || args.first() == u"-h") {
        printUsage(args.isEmpty() ? err : out);
        return status(args.isEmpty() ? Cli::Exit::Usage : Cli::Exit::Success);
    }
    const QString name = args.takeFirst();
    for (const CliCommand& command : CliRegistration::all()) {
        if (command.name == name)
            return status(command.run(args, out, err));
    }
    err << "zorvik-cli: unknown command '" << name << "'\n";
    printUsage(err);
    return status(Cli::Exit::Usage);
}
