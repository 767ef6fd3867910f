#include "Command.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

int status(Cli::Exit exit)
{
    return static_cast<int>(exit);
}

QtMessageHandler g_defaultHandler = nullptr;

// Qt's own logging categories ("qt.qpa.fonts", "qt.text.font.db"...) speak about the platform
// under a script, not about the command: they would make a correct run look like a failed one.
// Everything else, and anything fatal, still reaches standard error.
void quietQtMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const char* category = context.category ? context.category : "";
    if (type != QtFatalMsg && qstrncmp(category, "qt.", 3) == 0)
        return;
    if (g_defaultHandler) {
        g_defaultHandler(type, context, message);
        return;
    }
    std::fputs(qPrintable(qFormatLogMessage(type, context, message) + u'\n'), stderr);
}

// The GUI application object wants a runtime folder and warns on standard error when the
// session has none (under cron, ssh or a service): such a run gets a private one for its life.
std::unique_ptr<QTemporaryDir> privateRuntimeFolder()
{
    const QString given = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!given.isEmpty() && QFileInfo(given).isDir())
        return nullptr;
    auto folder =
        std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/zorvik-cli-runtime-XXXXXX"));
    if (!folder->isValid())
        return nullptr;
    QFile::setPermissions(folder->path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder->path()));
    return folder;
}

} // namespace

int main(int argc, char** argv)
{
    g_defaultHandler = qInstallMessageHandler(quietQtMessages);

    const Cli::Command* command = argc > 1 ? Cli::findCommand(QString::fromLocal8Bit(argv[1])) : nullptr;
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (command && command->needsGui()) {
        // The line is read before the GUI application object exists: the help and the usage
        // errors of the printing commands need neither a display nor fonts.
        QStringList arguments;
        for (int i = 2; i < argc; ++i)
            arguments << QString::fromLocal8Bit(argv[i]);
        std::unique_ptr<QTemporaryDir> runtime;
        std::unique_ptr<QGuiApplication> application;
        const Cli::Exit exit = command->run(arguments, out, err, [&] {
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
                qputenv("QT_QPA_PLATFORM", "offscreen");
            runtime = privateRuntimeFolder();
            application = std::make_unique<QGuiApplication>(argc, argv);
        });
        out.flush();
        err.flush();
        return status(exit);
    }

    const QCoreApplication application(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);

    if (args.isEmpty()) {
        err << Cli::mainHelp();
        return status(Cli::Exit::Usage);
    }
    const QString name = args.takeFirst();
    if (name == u"--help" || name == u"-h" || name == u"help") {
        if (!args.isEmpty()) {
            if (const Cli::Command* asked = Cli::findCommand(args.first()); asked && args.size() == 1) {
                out << asked->help();
                return status(Cli::Exit::Success);
            }
            err << "zorvik-cli: commande inconnue / unknown command: " << args.join(u' ') << '\n';
            return status(Cli::Exit::Usage);
        }
        out << Cli::mainHelp();
        return status(Cli::Exit::Success);
    }
    if (!command) {
        err << "zorvik-cli: "
            << (name.startsWith(u'-') ? "option inconnue / unknown option: "
                                      : "commande inconnue / unknown command: ")
            << name << '\n'
            << "  zorvik-cli --help : les commandes / the commands\n";
        return status(Cli::Exit::Usage);
    }
    const Cli::Exit exit = command->run(args, out, err);
    out.flush();
    err.flush();
    return status(exit);
}
