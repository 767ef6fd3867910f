// zorvik-cli compose and dial: the number composition and the modem dialing without a window.

#include "CliCommand.h"

#include "app/SettingsStore.h"
#include "app/StringTable.h"
#include "telephony/CountryTable.h"
#include "telephony/DialSession.h"
#include "telephony/NumberComposer.h"
#include "telephony/SerialModemPort.h"

#include <QEventLoop>

#include <memory>

namespace {

using Cli::Exit;

std::unique_ptr<SettingsStore> openStore(QStringList& args)
{
    const QString ini = Cli::takeOption(args, QStringLiteral("--settings"));
    return ini.isEmpty() ? std::make_unique<SettingsStore>() : std::make_unique<SettingsStore>(ini);
}

bool checkNoMoreArgs(const QStringList& args, QTextStream& err)
{
    if (args.isEmpty())
        return true;
    err << "zorvik-cli: unexpected argument '" << args.first() << "'\n";
    return false;
}

// A country given by its ID or by its name (case ignored); -1 when no country matches.
qint32 countryIdFor(const QString& text, const CountryTable& table)
{
    bool isNumber = false;
    const int id = text.toInt(&isNumber);
    if (isNumber)
        return id;
    for (const CCountry& country : table.countries) {
        if (country.Name.compare(text, Qt::CaseInsensitive) == 0)
            return country.ID;
    }
    return -1;
}

Exit runCompose(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    QStringList args = arguments;
    const std::unique_ptr<SettingsStore> store = openStore(args);
    const QString number = Cli::takeOption(args, QStringLiteral("--number"));
    const QString zone = Cli::takeOption(args, QStringLiteral("--zone"));
    const QString country = Cli::takeOption(args, QStringLiteral("--country"));
    const QString ruleText = Cli::takeOption(args, QStringLiteral("--rule"), QStringLiteral("0"));
    const QString fromZone = Cli::takeOption(args, QStringLiteral("--from-zone"), QStringLiteral("\x01"));
    const QString fromCountry = Cli::takeOption(args, QStringLiteral("--from-country"));
    const QString prefixLocal =
        Cli::takeOption(args, QStringLiteral("--prefix-local"), QStringLiteral("\x01"));
    const QString prefixLong = Cli::takeOption(args, QStringLiteral("--prefix-long"), QStringLiteral("\x01"));
    const QString prefixIntl = Cli::takeOption(args, QStringLiteral("--prefix-intl"), QStringLiteral("\x01"));
    Cli::CountryFiles files = Cli::CountryFiles::from(*store);
    files.takeOptions(args);
    if (!checkNoMoreArgs(args, err))
        return Exit::Usage;
    bool ruleOk = false;
    const int rule = ruleText.toInt(&ruleOk);
    if (!ruleOk || rule < 0 || rule > 2) {
        err << "zorvik-cli compose: --rule takes 0, 1 or 2\n";
        return Exit::Usage;
    }

    Cli::Countries countries(files);
    if (countries.result() != CountryTable::Result::Ok) {
        err << StringTable::text(CountryTable::messageId(countries.result())) << '\n';
        return Exit::Failure;
    }
    const CountryTable& table = countries.table();

    // The caller's location comes from the settings store; each option given replaces one value.
    const QString unset = QStringLiteral("\x01");
    CallerLocation caller = CallerLocation::current(*store);
    if (fromZone != unset)
        caller.zone = fromZone;
    if (prefixLocal != unset)
        caller.prefixLocal = prefixLocal;
    if (prefixLong != unset)
        caller.prefixLongDistance = prefixLong;
    if (prefixIntl != unset)
        caller.prefixInternational = prefixIntl;
    if (!fromCountry.isEmpty()) {
        caller.countryId = countryIdFor(fromCountry, table);
        if (caller.countryId < 0) {
            err << "zorvik-cli compose: unknown country '" << fromCountry << "'\n";
            return Exit::Usage;
        }
    }
    const qint32 destination = country.isEmpty() ? 0 : countryIdFor(country, table);
    if (destination < 0) {
        err << "zorvik-cli compose: unknown country '" << country << "'\n";
        return Exit::Usage;
    }
    out << NumberComposer::ComposeNumber(number, zone, destination, rule, table, caller) << '\n';
    return Exit::Success;
}

Exit runDial(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    QStringList args = arguments;
    const std::unique_ptr<SettingsStore> store = openStore(args);
    DialSettings settings = DialSettings::read(*store);
    settings.device = DialSettings::Modem;
    settings.modemPort = Cli::takeOption(args, QStringLiteral("--port"), settings.modemPort);
    settings.modemSpeed = Cli::takeOption(args, QStringLiteral("--speed"), settings.modemSpeed);
    if (args.size() != 1) {
        err << "zorvik-cli dial: give one number to dial\n";
        return Exit::Usage;
    }
    const QString number = args.first();

    SerialModemPort port;
    DialSession session(&port, nullptr);
    out << "appel / calling " << number << " (" << settings.modemPort << ")" << Qt::endl;
    const DialEngine::Start started = session.start(number, settings);
    if (started != DialEngine::Start::Calling) {
        err << StringTable::text(DialEngine::messageId(started)) << '\n';
        return Exit::Failure;
    }
    int shown = -1;
    QObject::connect(&session, &DialSession::countdownChanged, &session, [&](int seconds) {
        if (seconds != shown)
            out << seconds << " s" << Qt::endl;
        shown = seconds;
    });
    QEventLoop loop;
    QObject::connect(&session, &DialSession::finished, &loop, &QEventLoop::quit);
    loop.exec();
    out << "raccroché / hung up" << Qt::endl;
    return Exit::Success;
}

const CliRegistration composeRegistration{CliCommand{
    QStringLiteral("compose"),
    QStringLiteral(
        "--number N [--zone Z] [--country ID|NAME] [--rule 0|1|2] [--from-zone Z] [--from-country ID|NAME] "
        "[--prefix-local P] [--prefix-long P] [--prefix-intl P] [--countries FILE.zkp] [--names FILE.zkl] "
        "[--settings FILE.ini]"),
    &runCompose}};

const CliRegistration dialRegistration{
    CliCommand{QStringLiteral("dial"),
               QStringLiteral("--port DEVICE [--speed S] [--settings FILE.ini] NUMBER"), &runDial}};

} // namespace
