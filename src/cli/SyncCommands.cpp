// sync: two-way synchronisation of a contact file with a CardDAV address book.

#include "CliCommand.h"

#include "app/SettingsStore.h"
#include "secrets/SecretStore.h"
#include "sync/ContactFileSync.h"

#include <QEventLoop>
#include <QFileInfo>
#include <cstdio>

namespace {

using Cli::Exit;
using Cli::oneLine;

QString readPasswordLine()
{
    QTextStream in(stdin);
    QString line = in.readLine();
    if (line.endsWith(u'\r'))
        line.chop(1);
    return line;
}

// A sync that did not end well: the server refused the login, nothing could be done, or part was.
Exit syncExit(const ContactFileSync::Result& result)
{
    const CardDavSync::Report& report = result.report;
    if (report.messageId == 20320)
        return Exit::Refused;
    if (report.outcome == CardDavSync::Report::Outcome::Failed)
        return Exit::Failure;
    // The server's side changed but the contact file could not take it.
    if (result.saveMessageId == 20334)
        return Exit::Failure;
    // The file changed meanwhile (or would have grown past what can be read): not overwritten.
    if (result.saveMessageId == ContactFile::messageId(ContactFile::Result::ChangedOnDisk)
        || result.saveMessageId == ContactFile::messageId(ContactFile::Result::Busy)
        || result.saveMessageId == ContactFile::messageId(ContactFile::Result::TooLarge))
        return Exit::Refused;
    return Exit::Incomplete;
}

Exit sync(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    QStringList args = arguments;
    const QString server = Cli::takeOption(args, QStringLiteral("--server"));
    const QString user = Cli::takeOption(args, QStringLiteral("--user"));
    const QString book = Cli::takeOption(args, QStringLiteral("--addressbook"));
    const bool passwordFromInput = Cli::takeFlag(args, QStringLiteral("--password-stdin"));
    const bool keepPassword = Cli::takeFlag(args, QStringLiteral("--save-password"));
    if (Cli::unknownOption(args, err))
        return Exit::Usage;
    if (args.size() != 1 || server.isEmpty() || user.isEmpty()) {
        err << "Usage: zorvik-cli sync FILE.zka --server URL --user NAME [--addressbook NAME] [--password-stdin "
               "[--save-password]]\n";
        return Exit::Usage;
    }
    const QString path = args.first();
    if (!QFileInfo::exists(path)) {
        err << "zorvik-cli: " << path << ": " << Cli::text(20329) << '\n';
        return Exit::Failure;
    }
    const QUrl url = QUrl::fromUserInput(server);
    const QString key = ContactFileSync::secretKey(url, user);

    QString password;
    if (passwordFromInput) {
        password = readPasswordLine();
    } else {
        const SecretStore::Result secret = SecretStore::read(SecretStore::defaultService(), key);
        if (!secret.ok()) {
            err << "zorvik-cli: " << oneLine(SecretStore::message(secret)) << '\n'
                << "zorvik-cli: --password-stdin lit le mot de passe sur l'entrée standard.\n";
            return Exit::Refused;
        }
        password = secret.value;
    }

    SettingsStore settings;
    Cli::Countries countries(Cli::CountryFiles::from(settings));
    VcardImportContext context;
    context.countries = CountryLookup::fromTable(countries.tableOrWarn(err));
    context.defaultEnvelopeFormat = settings.setting(QStringLiteral("DefaultEnveloppeAdr"), QString());

    ContactFileSync run(path, SyncState::pathFor(settings.fileName(), path), context);
    ContactFileSync::Result result;
    QEventLoop loop;
    QObject::connect(&run, &ContactFileSync::finished, &loop, [&](const ContactFileSync::Result& r) {
        result = r;
        loop.quit();
    });
    CardDavSync::Settings syncSettings;
    syncSettings.server = url;
    syncSettings.user = user;
    syncSettings.password = password;
    syncSettings.addressBook = book;
    run.start(syncSettings);
    loop.exec();

    if (result.loadFailed) {
        err << "zorvik-cli: " << path << ": " << oneLine(result.errorMessage()) << '\n';
        return Exit::Failure;
    }
    const CardDavSync::Report& report = result.report;
    if (report.outcome != CardDavSync::Report::Outcome::Failed) {
        out << report.summary() << '\n';
        if (!report.addressBookName.isEmpty())
            out << "Carnet d'adresses : " << report.addressBookName << " (" << report.addressBookUrl << ")\n";
    }
    if (!result.ok()) {
        err << "zorvik-cli: " << oneLine(result.errorMessage()) << '\n';
        return syncExit(result);
    }
    if (passwordFromInput && keepPassword) {
        const SecretStore::Result stored = SecretStore::write(SecretStore::defaultService(), key, password);
        if (!stored.ok()) {
            err << "zorvik-cli: " << oneLine(SecretStore::message(stored)) << '\n';
            return Exit::Incomplete;
        }
    }
    return Exit::Success;
}

} // namespace

const CliRegistration syncReg{CliCommand{QStringLiteral("sync"),
    QStringLiteral("FILE.zka --server URL --user NAME [--addressbook NAME] [--password-stdin [--save-password]]  "
                   "two-way sync with a CardDAV address book (password from the desktop's keyring)"),
    &sync}};
