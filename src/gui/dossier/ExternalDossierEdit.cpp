#include "dossier/ExternalDossierEdit.h"

#include "app/StringTable.h"
#include "common/ModalGuard.h"
#include "text/WholeFile.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A dossier is a letter or a report; a saved file beyond this is not one to put in a contact.
constexpr qint64 MaxSavedSize = 256LL * 1024 * 1024;

bool isLibreOffice(const QString& program)
{
    const QString name = QFileInfo(program).fileName();
    return name == u"libreoffice" || name == u"soffice" || name == u"soffice.bin" || name == u"lowriter"
           || name.startsWith(u"libreoffice");
}

// The notice shown while the word processor runs: it cannot be closed, so the window behind it
// stays painted and refuses input until the program ends.
class WaitNotice : public QDialog
{
public:
    WaitNotice(QWidget* parent, const QString& program) : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    {
        setObjectName(QStringLiteral("ExternalDossierWait"));
        setWindowTitle(StringTable::text(993));
        setModal(true);
        auto* layout = new QVBoxLayout(this);
        auto* label = new QLabel(StringTable::text(20114).arg(QFileInfo(program).fileName()), this);
        label->setWordWrap(true);
        layout->addWidget(label);
        auto* bar = new QProgressBar(this);
        bar->setRange(0, 0);
        layout->addWidget(bar);
    }
    void reject() override {}

protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

} // namespace

QStringList ExternalDossierEdit::knownWordProcessors()
{
    return {QStringLiteral("libreoffice"), QStringLiteral("soffice"), QStringLiteral("lowriter"),
            QStringLiteral("abiword"), QStringLiteral("calligrawords"), QStringLiteral("ted")};
}

QStringList ExternalDossierEdit::command(const QString& setting, const QString& file, const QString& profileDir)
{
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
        if (!hasProfile && !profileDir.isEmpty())
            args << QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profileDir).toString(QUrl::FullyEncoded);
        args << QStringLiteral("--nologo") << QStringLiteral("--norestore");
    }
    args << file;
    return args;
}

ExternalDossierEdit::Result ExternalDossierEdit::run(QWidget* parent, const QString& setting, const QByteArray& rtf)
{
    Result result;
    QTemporaryFile temp(QDir::tempPath() + QStringLiteral("/rtfXXXXXX.rtf"));
    temp.setAutoRemove(true);
    if (!temp.open() || temp.write(rtf) != rtf.size() || !temp.flush())
        return result;
    const QString path = temp.fileName();
    temp.close();
    QFileInfo info(path);
    if (!info.exists())
        return result;
    const QDateTime writtenAt = info.lastModified();
    const qint64 writtenSize = info.size();

    QTemporaryDir profile(QDir::tempPath() + QStringLiteral("/zorvik-editor-XXXXXX"));
    const QStringList args = command(setting, path, profile.isValid() ? profile.path() : QString());
    if (args.isEmpty())
        return result;

    QProcess process;
    process.setProgram(args.first());
    process.setArguments(args.mid(1));
    // What the program prints is not read; sending it nowhere keeps it from filling a pipe.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());

    QEventLoop loop;
    bool failedToStart = false;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            failedToStart = true;
            loop.quit();
        }
    });
    process.start();
    {
        ModalGuard::Scope guard;
        WaitNotice notice(parent, args.first());
        notice.show();
        if (process.state() != QProcess::NotRunning || !failedToStart)
            loop.exec(QEventLoop::AllEvents);
        notice.hide();
    }
    if (failedToStart || process.error() == QProcess::FailedToStart)
        return result;

    info.refresh();
    if (!info.exists())
        return result;
    if (info.lastModified() == writtenAt && info.size() == writtenSize) {
        result.status = Status::Unchanged;
        return result;
    }
    // What the program saved and cannot be read back is a failure the user hears of, never
    // taken for an edit closed without saving.
    WholeFile::Result saved = WholeFile::read(path, MaxSavedSize);
    if (!saved.ok())
        return result;
    result.bytes = std::move(saved.bytes);
    result.status = result.bytes.isEmpty() ? Status::Unchanged : Status::Changed;
    return result;
}
