// sync: two-way synchronisation of a contact file with a CardDAV address book.

#include "CliCommand.h"

#include "app/DataFolder.h"
#include "app/SettingsStore.h"
#include "app/StringTable.h"
#include "secrets/SecretStore.h"
#include "sync/ContactFileSync.h"
#include "telephony/CountryTable.h"
#include "text/IniFile.h"

#include <QEventLoop>
#include <QFileInfo>
#include <cstdio>

namespace {

enum Exit { Success = 0, Usage = 2, Refused = 3, Incomplete = 4 };

QString oneLine(QString text)
{
    return text.replace(u'\n', u' ').trimmed();
}

QString readPasswordLine()
{
    QTextStream in(stdin);
    QString line = in.readLine();
    if (line.endsWith(u'\r'))
        line.chop(1);
    return line;
}

int sync(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    QStringList args = arguments;
    const QString server = Cli::takeOption(args, QStringLiteral("--server"));
    const QString user = Cli::takeOption(args, QStringLiteral("--user"));
    const QString book = Cli::takeOption(args, QStringLiteral("--addressbook"));
    const bool passwordFromInput = Cli::takeFlag(args, QStringLiteral("--password-stdin"));
    const bool keepPassword = Cli::takeFlag(args, QStringLiteral("--save-password"));
    for (const QString& arg : std::as_const(args)) {
        if (arg.startsWith(QLatin1String("--"))) {
            err << "zorvik-cli: option inconnue / unknown option: " << arg << '\n';
            return Usage;
        }
    }
    if (args.size() != 1 || server.isEmpty() || user.isEmpty()) {
        err << "Usage: zorvik-cli sync FILE.zka --server URL --user NAME [--addressbook NAME] [--password-stdin "
               "[--save-password]]\n";
        return Usage;
    }
    const QString path = args.first();
    if (!QFileInfo::exists(path)) {
        err << "zorvik-cli: " << path << ": " << oneLine(StringTable::text(20329)) << '\n';
        return Usage;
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
            return Refused;
        }
        password = secret.value;
    }

    CountryTable countries;
    countries.load(DataFolder::file(QStringLiteral("Pays.zkp")), IniFile(DataFolder::file(StringTable::text(51))));
    SettingsStore settings;
    VcardImportContext context;
    context.countries = CountryLookup::fromTable(countries);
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
        return Usage;
    }
    const CardDavSync::Report& report = result.report;
    if (report.outcome != CardDavSync::Report::Outcome::Failed) {
        out << report.summary() << '\n';
        if (!report.addressBookName.isEmpty())
            out << "Carnet d'adresses : " << report.addressBookName << " (" << report.addressBookUrl << ")\n";
    }
    if (!result.ok()) {
        err << "zorvik-cli: " << oneLine(result.errorMessage()) << '\n';
        return report.messageId == 20320 ? Refused : Incomplete;
    }
    if (passwordFromInput && keepPassword) {
        const SecretStore::Result stored = SecretStore::write(SecretStore::defaultService(), key, password);
        if (!stored.ok()) {
            err << "zorvik-cli: " << oneLine(SecretStore::message(stored)) << '\n';
            return Incomplete;
        }
    }
    return Success;
}

} // namespace

const CliRegistration syncReg{CliCommand{QStringLiteral("sync"),
    QStringLiteral("FILE.zka --server URL --user NAME [--addressbook NAME] [--password-stdin [--save-password]]  "
                   "two-way sync with a CardDAV address book (password from the desktop's keyring)"),
    &sync}};
