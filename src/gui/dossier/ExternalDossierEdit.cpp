/*
 * Builds the command line for editing a dossier in an external word processor and starts it
 * through an ExternalFileRun. The program comes from the setting or, when that is blank, from a
 * search of the installed ones, and a LibreOffice gets extra arguments in both cases. start() also
 * ties a temporary profile folder to the life of the run.
 */
#include "dossier/ExternalDossierEdit.h"

#include "media/ExternalFileRun.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>

namespace {

// A dossier is a letter or a report; a saved file beyond this is not one to put in a contact.
constexpr qint64 MaxSavedSize = 256LL * 1024 * 1024;

// Looks at the file name only, so a bare name from the setting and a full path from the search are
// both recognised.
bool isLibreOffice(const QString& program)
{
    const QString name = QFileInfo(program).fileName();
    return name == u"libreoffice" || name == u"soffice" || name == u"soffice.bin" || name == u"lowriter"
           || name.startsWith(u"libreoffice");
}

} // namespace

QStringList ExternalDossierEdit::knownWordProcessors()
{
    return {QStringLiteral("libreoffice"), QStringLiteral("soffice"), QStringLiteral("lowriter"),
            QStringLiteral("abiword"), QStringLiteral("calligrawords"), QStringLiteral("ted")};
}

QStringList ExternalDossierEdit::command(const QString& setting, const QString& file, const QString& profileDir)
{
    // Quotes in the setting hold a path with spaces together as one argument; a blank setting
    // gives an empty list and leads to the search.
    QStringList args = QProcess::splitCommand(setting.trimmed());
    if (args.isEmpty()) {
        for (const QString& name : knownWordProcessors()) {
            const QString path = QStandardPaths::findExecutable(name);
            if (!path.isEmpty()) {
                args = {path};
                if (isLibreOffice(path))
                    args << QStringLiteral("--writer");
                break;
            }
        }
        if (args.isEmpty())
            return {};
    }
    if (isLibreOffice(args.first())) {
        const bool hasProfile = std::any_of(args.cbegin(), args.cend(), [](const QString& a) {
            return a.startsWith(u"-env:UserInstallation");
        });
        // A profile already named in the setting wins, and an empty profileDir leaves LibreOffice
        // with its usual one.
        if (!hasProfile && !profileDir.isEmpty())
            args << QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profileDir).toString(QUrl::FullyEncoded);
        args << QStringLiteral("--nologo") << QStringLiteral("--norestore");
    }
    args << file;
    return args;
}

std::unique_ptr<ExternalFileRun> ExternalDossierEdit::newRun(QObject* parent)
{
    return std::make_unique<ExternalFileRun>(QStringLiteral("rtfXXXXXX.rtf"), MaxSavedSize, parent);
}

bool ExternalDossierEdit::start(ExternalFileRun& run, const QString& setting, const QByteArray& rtf)
{
    // A LibreOffice profile of its own, for as long as the run lives.
    auto profile = std::make_shared<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/zorvik-editor-XXXXXX"));
    // The empty slot exists only to own a share of the folder. When the run is destroyed the
    // connection goes, and the folder is deleted with the last share; otherwise it would vanish as
    // soon as start() returned.
    QObject::connect(&run, &QObject::destroyed, [profile] {});
    // Borrows setting and profile by reference, so it is valid only during this call.
    return run.start(rtf, [&setting, &profile](const QString& path) {
        return command(setting, path, profile->isValid() ? profile->path() : QString());
    });
}
