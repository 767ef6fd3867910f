// sync: two-way synchronisation of a contact file with a CardDAV address book.

#include "Command.h"

#include "app/SettingsStore.h"
#include "secrets/SecretStore.h"
#include "sync/ContactFileSync.h"
#include "telephony/CallerLocation.h"

#include <QEventLoop>
#include <QFileInfo>
#include <cstdio>

namespace {

using Cli::Exit;
using Cli::oneLine;

// The password is the first line of standard input. The stream may buffer more than that line, so
// call this once per run and don't expect later code to find the rest of the input.
QString readPasswordLine()
{
    QTextStream in(stdin);
    QString line = in.readLine();
    // readLine() already takes off "\n" or "\r\n"; this catches a carriage return left at the very
    // end, so "abc\r" gives "abc". Spaces are kept, since they may belong to the password.
    if (line.endsWith(u'\r'))
        line.chop(1);
    return line;
}

// A sync that did not end well: the server refused the login, nothing could be done, or part was.
Exit syncExit(const ContactFileSync::Result& result)
{
    const CardDavSync::Report& report = result.report;
    // Tested before the outcome so that a refused login exits with Refused even when the report is
    // also marked Failed.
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
    // What is left is a sync that ran but did not end well, for none of the reasons above. The
    // caller has already ruled out a good result and a failed load.
    return Exit::Incomplete;
}

// Runs one sync from start to end and turns its result into an exit code. Checks go from cheap to
// costly: arguments, contact file, password, then the server. execute() is const and keeps its
// state in locals, whose order of declaration matters because the later ones point to the earlier
// ones.
class SyncCommand final : public Cli::Command
{
public:
    SyncCommand()
        : Command(QStringLiteral("sync"),
                  QStringLiteral(
                      "synchronisation dans les deux sens avec un carnet d'adresses CardDAV / two-way sync "
                      "with a CardDAV address book"))
    {
        addPositional({QStringLiteral("FILE.zka"), QStringLiteral("the contact file (it must exist)")});
        addOption(Cli::Option::value(QStringLiteral("server"), QStringLiteral("URL"),
                                     QStringLiteral("the CardDAV server or address book"))
                      .makeRequired());
        addOption(
            Cli::Option::value(QStringLiteral("user"), QStringLiteral("NAME"), QStringLiteral("the login"))
                .makeRequired());
        addValue(QStringLiteral("addressbook"), QStringLiteral("NAME"),
                 QStringLiteral("the address book to use among the user's (default: the first)"));
        addFlag(QStringLiteral("create-addressbook"),
                QStringLiteral("create the address book (named by --addressbook, else \"Contacts\") when the "
                               "account has none"));
        addFlag(QStringLiteral("password-stdin"),
                QStringLiteral("read the password from standard input (default: the desktop's keyring)"));
        addFlag(QStringLiteral("save-password"),
                QStringLiteral("with --password-stdin, keep the password in the keyring after a good sync"));
        addDataFileOptions();
    }

protected:
    Exit execute(const Cli::Arguments& args, QTextStream& out, QTextStream& err) const override
    {
        const QString path = args.positional(0);
        const QString server = args.value(QStringLiteral("server"));
        const QString user = args.value(QStringLiteral("user"));
        const QString book = args.value(QStringLiteral("addressbook"));
        const bool passwordFromInput = args.isSet(QStringLiteral("password-stdin"));
        const bool keepPassword = args.isSet(QStringLiteral("save-password"));
        // A password that came from the keyring has no need to be stored there, so the flag alone
        // is taken as a usage error.
        if (keepPassword && !passwordFromInput)
            return args.usage(
                QStringLiteral("--save-password va avec --password-stdin / goes with --password-stdin"));
        if (server.trimmed().isEmpty() || user.isEmpty())
            return args.usage(
                QStringLiteral("--server et --user ne peuvent être vides / --server and --user cannot be "
                               "empty"));
        // Tested before the password is asked for, so that a mistyped path touches neither
        // standard input nor the keyring.
        if (!QFileInfo::exists(path)) {
            Cli::report(err, path, Cli::text(20329));
            return Exit::Failure;
        }
        // fromUserInput() completes what was typed, such as a host without a scheme. The same url
        // then serves the keyring entry and the sync, which must agree on it.
        const QUrl url = QUrl::fromUserInput(server);
        const QString key = ContactFileSync::secretKey(url, user);

        QString password;
        if (passwordFromInput) {
            password = readPasswordLine();
        } else {
            const SecretStore::Result secret = ContactFileSync::readSecret(url, user);
            // Without a password no connection is tried. The second line of the message shows the
            // way out on a machine whose keyring can't be read.
            if (!secret.ok()) {
                err << "zorvik-cli: " << oneLine(SecretStore::message(secret)) << '\n'
                    << "zorvik-cli: --password-stdin lit le mot de passe sur l'entrée standard / reads the "
                       "password "
                       "from standard input.\n";
                return Exit::Refused;
            }
            password = secret.value;
        }

        SettingsStore& settings = args.settings();
        Cli::Countries countries(args.countryFiles());
        VcardImportContext context;
        // A country table that can't be loaded only brings a warning here, and the sync goes on;
        // compose stops in the same case.
        const CountryTable& table = countries.tableOrWarn(err);
        context.countries = CountryLookup::fromTable(table);
        context.defaultEnvelopeFormat = settings.setting(QStringLiteral("DefaultEnveloppeAdr"), QString());

        // The path of the sync state is computed from both the settings file's name and the
        // contact file's path, so keep passing the two. countries is declared before run, hence
        // destroyed after it, which matters because run is given the table's address just below.
        ContactFileSync run(path, SyncState::pathFor(settings.fileName(), path), context);
        const qint32 home = CallerLocation::current(settings).countryId;
        // A country ID of 0 means that the settings give no home country; the default then takes
        // its place.
        run.setCountries(&table, home != 0 ? home : CardDavSync::DefaultHomeCountry);
        ContactFileSync::Result result;
        QEventLoop loop;
        // The result is copied out of the signal because the code below reads it once the loop has
        // ended. The loop makes the asynchronous run look like a plain blocking call.
        QObject::connect(&run, &ContactFileSync::finished, &loop, [&](const ContactFileSync::Result& r) {
            result = r;
            loop.quit();
        });
        CardDavSync::Settings syncSettings;
        syncSettings.server = url;
        syncSettings.user = user;
        syncSettings.password = password;
        syncSettings.addressBook = book;
        syncSettings.createAddressBook = args.isSet(QStringLiteral("create-addressbook"));
        run.start(syncSettings);
        loop.exec();

        // Looked at before the report: when the contact file could not be loaded there is no sync
        // to sum up, and the error is told against the file's path.
        if (result.loadFailed) {
            Cli::report(err, path, oneLine(result.errorMessage()));
            return Exit::Failure;
        }
        const CardDavSync::Report& report = result.report;
        if (report.addressBookCreated)
            out << Cli::text(20341).arg(report.addressBookName) << '\n';
        // The summary is printed even when result.ok() is false further down. If the server took
        // the changes but the file was modified meanwhile, the user sees what was done on out,
        // then the error on err.
        if (report.outcome != CardDavSync::Report::Outcome::Failed) {
            out << report.summary() << '\n';
            if (!report.addressBookName.isEmpty())
                out << "Carnet d'adresses : " << report.addressBookName << " (" << report.addressBookUrl
                    << ")\n";
        }
        if (!result.ok()) {
            err << "zorvik-cli: " << oneLine(result.errorMessage()) << '\n';
            return syncExit(result);
        }
        // Reached only after a good sync, so a password the server refused never replaces the one
        // in the keyring.
        if (passwordFromInput && keepPassword) {
            const SecretStore::Result stored =
                SecretStore::write(SecretStore::defaultService(), key, password);
            // The contacts are synchronised but the password was not kept, hence Incomplete rather
            // than Failure.
            if (!stored.ok()) {
                err << "zorvik-cli: " << oneLine(SecretStore::message(stored)) << '\n';
                return Exit::Incomplete;
            }
        }
        return Exit::Success;
    }
};

// Nothing else here refers to SyncCommand: this static object, built before main() runs, is what
// makes the command known.
const Cli::Registration<SyncCommand> syncReg;

} // namespace
