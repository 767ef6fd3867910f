// zorvik-cli compose and dial: the number composition and the modem dialing without a window.

#include "Command.h"

#include "app/SettingsStore.h"
#include "app/StringTable.h"
#include "telephony/CountryTable.h"
#include "telephony/DialSession.h"
#include "telephony/NumberComposer.h"
#include "telephony/SerialModemPort.h"

#include <QEventLoop>

namespace {

using Cli::Exit;

// A country given by its ID in the country file or by its name (case ignored); -1 when no
// country of the table matches.
qint32 countryIdFor(const QString& text, const CountryTable& table)
{
    // Text that reads as a number is taken as an ID only and is never tried as a name. With the ID
    // 250 in the table, "250" gives 250; "33" gives -1 unless some country has 33 as its ID, even
    // if it is a calling code.
    bool isNumber = false;
    const int id = text.trimmed().toInt(&isNumber);
    if (isNumber)
        return table.FindCountry(id) >= 0 ? id : -1;
    // The whole name has to match, not its beginning, and the first match in table order wins.
    for (const CCountry& country : table.countries) {
        if (country.Name.compare(text.trimmed(), Qt::CaseInsensitive) == 0)
            return country.ID;
    }
    return -1;
}

// "pays inconnu" with, for a number, the countries whose calling code it is: a user who types 33
// means France, whose ID in the country file is 250.
QString unknownCountry(const QString& option, const QString& text, const CountryTable& table)
{
    // Both values go in by a single arg() call, so a "%1" typed by the user is printed as it is
    // and not replaced in turn.
    QString message = QStringLiteral("%1 : pays inconnu / unknown country: %2").arg(option, text);
    QStringList callers;
    // Calling codes are compared as text and several countries may share one, so all the matches
    // are listed. Countries without a code are skipped, or a blank text would match each of them.
    for (const CCountry& country : table.countries) {
        if (!country.IntlCode.isEmpty() && country.IntlCode == text.trimmed())
            callers << QStringLiteral("%1 = %2").arg(country.ID).arg(country.Name);
    }
    // For "33" the hint reads "250 = France" when the table holds that pair, which gives the user
    // the ID to type instead. With no match the message stays as it was.
    if (!callers.isEmpty())
        message +=
            QStringLiteral(" (indicatif de / calling code of: %1)").arg(callers.join(QStringLiteral(", ")));
    return message;
}

// Gathers the number, the country table and the caller's location, then leaves the composition
// itself to NumberComposer::ComposeNumber. The table has to be loaded before either country option
// can be resolved, and the location is read from the settings before the options replace parts of
// it.
class ComposeCommand final : public Cli::Command
{
public:
    ComposeCommand()
        : Command(QStringLiteral("compose"),
                  QStringLiteral("le numéro à composer pour un téléphone / the digits to dial for a phone"))
    {
        addOption(Cli::Option::value(
                      QStringLiteral("number"), QStringLiteral("N"),
                      QStringLiteral("the number; without --zone, the whole national number (its trunk "
                                     "prefix is dropped for a call from abroad)"))
                      .makeRequired());
        addValue(QStringLiteral("zone"), QStringLiteral("Z"),
                 QStringLiteral("the area code, kept apart from --number"));
        addValue(QStringLiteral("country"), QStringLiteral("ID|NAME"),
                 QStringLiteral(
                     "the country of the number: its ID in the country file (250 for France) or its name"));
        addValue(QStringLiteral("rule"), QStringLiteral("0|1|2"),
                 QStringLiteral("0 normal (default), 1 the number alone, 2 local calls as long-distance"));
        addValue(QStringLiteral("from-zone"), QStringLiteral("Z"), QStringLiteral("the caller's zone"));
        addValue(QStringLiteral("from-country"), QStringLiteral("ID|NAME"),
                 QStringLiteral("the caller's country"));
        addValue(QStringLiteral("prefix-local"), QStringLiteral("P"),
                 QStringLiteral("dialled before a local number"));
        addValue(QStringLiteral("prefix-long"), QStringLiteral("P"),
                 QStringLiteral("dialled before a long-distance number"));
        addValue(QStringLiteral("prefix-intl"), QStringLiteral("P"),
                 QStringLiteral("dialled before an international number"));
        addSettingsOption();
        addDataFileOptions();
        addNote(
            QStringLiteral("The caller's location comes from the settings; each --from- and --prefix- option "
                           "replaces one value. A composition that gives nothing to dial is refused."));
    }

protected:
    Exit execute(const Cli::Arguments& args, QTextStream& out, QTextStream& err) const override
    {
        QString number = args.value(QStringLiteral("number"));
        QString zone = args.value(QStringLiteral("zone"));
        // 0, the normal rule, stands when --rule is not given; a value outside 0 to 2 ends the
        // command.
        int rule = 0;
        if (!args.number(QStringLiteral("rule"), rule, 0, 2))
            return Exit::Usage;
        if (number.trimmed().isEmpty())
            return args.usage(QStringLiteral("--number : numéro vide / empty number"));

        Cli::Countries countries(args.countryFiles());
        // The composition follows the rules held in the table, so unlike sync this command can't
        // go on without it. The error names the countries file, not the number.
        if (countries.result() != CountryTable::Result::Ok) {
            Cli::report(err, countries.files().countries,
                        Cli::text(CountryTable::messageId(countries.result())));
            return Exit::Failure;
        }
        const CountryTable& table = countries.table();

        // The caller's location comes from the settings store; each option given replaces one value.
        CallerLocation caller = CallerLocation::current(args.settings());
        // The second argument is the fallback: without the option, the value from the settings
        // stays in place.
        caller.zone = args.value(QStringLiteral("from-zone"), caller.zone);
        caller.prefixLocal = args.value(QStringLiteral("prefix-local"), caller.prefixLocal);
        caller.prefixLongDistance = args.value(QStringLiteral("prefix-long"), caller.prefixLongDistance);
        caller.prefixInternational = args.value(QStringLiteral("prefix-intl"), caller.prefixInternational);
        // This one can't use the fallback form of the lines above, because the text must first be
        // turned into an ID. The -1 of an unknown country must not reach ComposeNumber, so it ends
        // the command here.
        if (args.isSet(QStringLiteral("from-country"))) {
            const QString text = args.value(QStringLiteral("from-country"));
            caller.countryId = countryIdFor(text, table);
            if (caller.countryId < 0)
                return args.usage(unknownCountry(QStringLiteral("--from-country"), text, table));
        }
        // Without --country the destination stays 0 and is passed on as such; only a country that
        // was given but not found is an error at this point. If nothing can be composed from it,
        // the test on the result below refuses.
        qint32 destination = 0;
        if (args.isSet(QStringLiteral("country"))) {
            const QString text = args.value(QStringLiteral("country"));
            destination = countryIdFor(text, table);
            if (destination < 0)
                return args.usage(unknownCountry(QStringLiteral("--country"), text, table));
        }
        // A number typed whole, as a national number is written, is the zone and the number at
        // once: the countries' rules drop the trunk prefix from the front of the zone ("&N&Z")
        // for a call from abroad, and dial the whole of it at home.
        if (!args.isSet(QStringLiteral("zone")) && rule != NumberComposer::NumberAlone) {
            zone = number;
            number.clear();
        }
        const QString composed =
            NumberComposer::ComposeNumber(number, zone, destination, rule, table, caller);
        // A blank composition is told as a usage error, with the options that can complete it, so
        // a script never gets an empty line with a success code.
        if (composed.trimmed().isEmpty())
            return args.usage(
                QStringLiteral("rien à composer : indiquez le pays du numéro (--country) et celui de "
                               "l'appelant (--from-country ou les réglages), ou --rule 1 / nothing to "
                               "dial: give the number's country (--country) and the caller's "
                               "(--from-country or the settings), or --rule 1"));
        // The only thing execute() writes to out, so the output can be handed as it is to dial as
        // its NUMBER.
        out << composed << '\n';
        return Exit::Success;
    }
};

// Makes one call and blocks until it is over. The settings give the port and speed, the options
// replace them, and DialSession drives the modem through the port object while a local event loop
// delivers its signals.
class DialCommand final : public Cli::Command
{
public:
    DialCommand()
        : Command(QStringLiteral("dial"),
                  QStringLiteral(
                      "compose un numéro sur le modem puis raccroche / dials a number on the modem, then "
                      "hangs up"))
    {
        addPositional(
            {QStringLiteral("NUMBER"), QStringLiteral("the digits to dial, as compose prints them")});
        addValue(QStringLiteral("port"), QStringLiteral("DEVICE"),
                 QStringLiteral(
                     "the modem's serial device, e.g. /dev/ttyACM0 (default: the port of the settings)"));
        addValue(QStringLiteral("speed"), QStringLiteral("S"),
                 QStringLiteral("the speed in bauds (default: the settings')"));
        addSettingsOption();
        addNote(QStringLiteral(
            "Without --port the modem is the one the settings name (\"DialModemPort\"); when they "
            "name none, dial refuses rather than try a port at random."));
    }

protected:
    Exit execute(const Cli::Arguments& args, QTextStream& out, QTextStream& err) const override
    {
        const SettingsStore& store = args.settings();
        // read() fills in all the dial settings; what follows changes only the device kind, the
        // port and the speed.
        DialSettings settings = DialSettings::read(store);
        // The settings may name another kind of device, but this command dials by modem whatever
        // they say.
        settings.device = DialSettings::Modem;
        // The store itself is asked whether the port was set, because the value in settings
        // doesn't tell a stored port from a default one. Dialling on a port nobody chose could
        // reach some other serial device.
        if (args.isSet(QStringLiteral("port")))
            settings.modemPort = args.value(QStringLiteral("port"));
        else if (!store.contains(QString::fromLatin1(SettingsStore::SettingsSection),
                                 QStringLiteral("DialModemPort")))
            return args.usage(
                QStringLiteral("aucun port de modem dans les réglages : indiquez --port PÉRIPHÉRIQUE / no "
                               "modem port in the settings: give --port DEVICE"));
        settings.modemSpeed = args.value(QStringLiteral("speed"), settings.modemSpeed);
        // Catches a blank port from either source, an empty --port as well as an empty value in
        // the settings.
        if (settings.modemPort.trimmed().isEmpty())
            return args.usage(QStringLiteral("--port : port vide / empty port"));
        const QString number = args.positional(0);
        if (number.trimmed().isEmpty())
            return args.usage(QStringLiteral("numéro vide / empty number"));

        // The session works through a pointer to port, so port must be declared first: locals are
        // destroyed in reverse order and the session has to go before it.
        SerialModemPort port;
        DialSession session(&port, nullptr);
        // Qt::endl flushes, here and below, so that each line shows at once and not when the call
        // is over.
        out << "appel / calling " << number << " (" << settings.modemPort << ")" << Qt::endl;
        const DialEngine::Start started = session.start(number, settings);
        // Calling is the one answer that means the call is under way. For any other there is
        // nothing to wait for, so the command returns before the event loop, which would have no
        // end to expect.
        if (started != DialEngine::Start::Calling) {
            Cli::report(err, settings.modemPort, Cli::text(DialEngine::messageId(started)));
            return Exit::Failure;
        }
        // No countdown value is -1, so the first one is always printed.
        int shown = -1;
        QObject::connect(&session, &DialSession::countdownChanged, &session, [&](int seconds) {
            // The signal may repeat a value; 5, 5, 4 prints "5 s" then "4 s".
            if (seconds != shown)
                out << seconds << " s" << Qt::endl;
            shown = seconds;
        });
        QEventLoop loop;
        // The session's end is what stops the loop, so the closing line is printed only after it.
        QObject::connect(&session, &DialSession::finished, &loop, &QEventLoop::quit);
        loop.exec();
        out << "raccroché / hung up" << Qt::endl;
        // Success means that the call was started and the session came to its end; whether someone
        // answered is not looked at.
        return Exit::Success;
    }
};

// As with the other commands, these static objects are the only link between the two classes and
// the program; a command without one would compile but not be found.
const Cli::Registration<ComposeCommand> composeRegistration;
const Cli::Registration<DialCommand> dialRegistration;

} // namespace
