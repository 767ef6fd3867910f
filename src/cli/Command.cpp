/*
 * Turns a command's declared options and arguments into a parsed line, a help page and a call of
 * its execute(). Commands enter one shared, name-sorted registry through registerCommand(), and
 * findCommand() and mainHelp() read it back. run() joins several-word values, parses, answers
 * help, then checks the line against the declarations; after that it calls beforeWork and
 * execute(). The work receives an Arguments object, which reads values from the parser, creates
 * the settings on demand and reports mistakes in a uniform way. Helpers such as chooseContacts()
 * and targetList() read options by fixed names, so a command must have added the matching option
 * group in its constructor.
 */
#include "Command.h"

#include "app/SettingsStore.h"
#include "data/ContactDocument.h"
#include "editing/ListEditing.h"

#include <algorithm>

namespace Cli {

namespace {

// The column at which both help() and mainHelp() wrap their text, indent included.
constexpr int HelpWidth = 100;

// Owns the commands for the life of the program.
std::vector<std::unique_ptr<Command>>& registry()
{
    // A local static is built on first use, so a static Registration in another source file can
    // register its command whatever order the files are initialised in.
    static std::vector<std::unique_ptr<Command>> commands;
    return commands;
}

// One letter takes one dash and a longer name two: "h" gives "-h", "list" gives "--list".
QString dashed(const QString& name)
{
    return name.size() == 1 ? QStringLiteral("-") + name : QStringLiteral("--") + name;
}

// A flag shows as "--all", an option with a value as "--list NAME"; the empty valueName is what
// marks a flag.
QString optionSyntax(const Option& option)
{
    return option.valueName.isEmpty() ? dashed(option.name) : dashed(option.name) + u' ' + option.valueName;
}

// A new OptionGroup needs a title here and a place in the list of groups that help() goes through,
// or its options stay out of the help.
QString groupTitle(OptionGroup group)
{
    switch (group) {
    case OptionGroup::Command:
        return QStringLiteral("Options");
    case OptionGroup::Selection:
        return QStringLiteral("Sélection des abonnés / Contact selection");
    case OptionGroup::TargetList:
        return QStringLiteral("Liste des abonnés ajoutés / List of the added contacts");
    case OptionGroup::Settings:
        return QStringLiteral("Réglages / Settings");
    case OptionGroup::DataFiles:
        return QStringLiteral("Fichiers de données / Data files");
    }
    return {};
}

// The blank that joins the words of a several-word value: a unit separator, never typed.
constexpr QChar WordJoint(0x1F);

// Between the words of one element of a synopsis ("[--list NAME]"), which a wrap keeps on one line.
constexpr QChar KeepTogether(0x1E);

} // namespace

// Fills lines word by word. With width 10 and indent 2, "aaaa bbbb cc" gives "  aaaa", since
// adding "bbbb" would make 6 + 1 + 4 = 11 columns, then "  bbbb cc". A word too long for the width
// is never cut: it stands alone on its line and runs over. Runs of blanks shrink to one.
QString wrap(const QString& text, int width, int indent, int firstIndent)
{

    if (firstIndent < 0)
        firstIndent = indent;
    QString result;
    QString line(firstIndent, u' ');
    // The line already holds its indent, so its size can't tell whether a word has been put on it.
    bool lineEmpty = true;
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
        if (!lineEmpty && line.size() + 1 + word.size() > width) {
            result += line + u'\n';
            line = QString(indent, u' ');
            lineEmpty = true;
        }
        if (!lineEmpty)
            line += u' ';
        line += word;
        lineEmpty = false;
    }
    result += line;
    // The kept blanks become real ones only now, after the breaks are chosen; done earlier,
    // "[--list NAME]" could be split between two lines.
    return result.replace(KeepTogether, u' ');
}

// ---------------------------------------------------------------------------------------------

Arguments::Arguments(const Command& command, const QCommandLineParser& parser, QStringList positional,
                     QTextStream& err)
    : m_command(command), m_parser(parser), m_positional(std::move(positional)), m_err(err)
{}

// Defined here because the header only declares SettingsStore, and the unique_ptr member needs the
// complete type to delete it.
Arguments::~Arguments() = default;

bool Arguments::isSet(const QString& name) const
{
    // Asking for an option the command never declared is a programming error, caught in debug
    // builds only.
    Q_ASSERT(m_command.findOption(name));
    return m_parser.isSet(name);
}

// For an option given several times this is the last value; values() returns them all.
QString Arguments::value(const QString& name, const QString& fallback) const
{
    if (!isSet(name))
        return fallback;
    QString text = m_parser.value(name);
    // Undoes the joining of joinWords(): "--merge KEEP OTHER" comes back as "KEEP OTHER", which
    // the caller can split at the blank because no word holds one.
    text.replace(WordJoint, u' ');
    return text;
}

QStringList Arguments::values(const QString& name) const
{
    Q_ASSERT(m_command.findOption(name));
    QStringList list = m_parser.values(name);
    for (QString& text : list)
        text.replace(WordJoint, u' ');
    return list;
}

// Both bounds are accepted. An option that isn't given counts as success, so the caller must set
// its default in value beforehand.
bool Arguments::number(const QString& name, int& value, int low, int high) const
{
    if (!isSet(name))
        return true;
    const QString text = this->value(name).trimmed();
    bool ok = false;
    const int number = text.toInt(&ok);
    // toInt() also fails on an empty text, a fraction or a number too large for an int, so these
    // get the same message as a number out of range.
    if (!ok || number < low || number > high) {
        usage(QStringLiteral("%1 %2 : nombre de %3 à %4 attendu / a number from %3 to %4 is expected")
                  .arg(dashed(name), text)
                  .arg(low)
                  .arg(high));
        return false;
    }
    value = number;
    return true;
}

// Created at the first call and kept, so later calls, countryFiles() among them, share one store.
// The reference is valid as long as this Arguments object.
SettingsStore& Arguments::settings() const
{
    if (!m_settings) {
        // The tests go in this order because the parser may only be asked about a declared option.
        // The group is checked too: a command may have its own --settings with another meaning,
        // and that one must not choose the INI file.
        const bool own = m_command.findOption(QStringLiteral("settings")) &&
                         m_parser.isSet(QStringLiteral("settings")) &&
                         m_command.findOption(QStringLiteral("settings"))->group == OptionGroup::Settings;
        m_settings = own ? std::make_unique<SettingsStore>(m_parser.value(QStringLiteral("settings")))
                         : std::make_unique<SettingsStore>();
    }
    return *m_settings;
}

CountryFiles Arguments::countryFiles() const
{
    CountryFiles files = CountryFiles::from(settings());
    // Testing --countries is enough for all three, since addDataFileOptions() declares them
    // together. Each current path is passed as the fallback, so an option that isn't given leaves
    // its path as it was.
    if (m_command.findOption(QStringLiteral("countries"))) {
        files.countries = value(QStringLiteral("countries"), files.countries);
        files.names = value(QStringLiteral("names"), files.names);
        files.oldCountries = value(QStringLiteral("old-countries"), files.oldCountries);
    }
    return files;
}

// Needs the options of addSelectionOptions(). indices is written only on success; on false the
// message is already on err and the caller has just to return the usage status.
bool Arguments::chooseContacts(const ContactDocument& document, QList<int>& indices) const
{
    ContactSelection selection;
    selection.all = isSet(QStringLiteral("all"));
    selection.lists = values(QStringLiteral("list"));
    for (const QString& text : values(QStringLiteral("contact"))) {
        bool ok = false;
        const int index = text.trimmed().toInt(&ok);
        // Only the form of the number is judged here; whether the file has such a contact is left
        // to resolve().
        if (!ok) {
            usage(QStringLiteral(
                      "--contact %1 : numéro d'abonné attendu, de 0 à %2 / a contact number from 0 to %2 "
                      "is expected")
                      .arg(text)
                      .arg(document.contacts.size() - 1));
            return false;
        }
        selection.indices.append(index);
    }
    // What happens without a selection was fixed by addSelectionOptions(), the same call that
    // wrote the note in the help.
    if (selection.isEmpty()) {
        if (m_command.whenNoneChosen() == WhenNoneChosen::Refuse) {
            usage(QStringLiteral(
                "indiquez les abonnés avec --all, --list ou --contact / choose the contacts with "
                "--all, --list or --contact"));
            return false;
        }
        indices = ContactSelection::everyContact(document);
        return true;
    }
    const ContactSelection::Result result = selection.resolve(document);
    switch (result.error) {
    case ContactSelection::Error::None:
        indices = result.indices;
        return true;
    case ContactSelection::Error::UnknownList:
        usage(QStringLiteral("liste inconnue / unknown list: ") + result.culprit);
        return false;
    case ContactSelection::Error::IndexOutOfRange:
        // An empty file gets its own wording, because the range would otherwise read "0 to -1".
        usage(document.contacts.isEmpty()
                  ? QStringLiteral("--contact %1 : le fichier n'a aucun abonné / the file holds no contact")
                        .arg(result.culprit)
                  : QStringLiteral("--contact %1 : numéro d'abonné de 0 à %2 / contact number from 0 to %2")
                        .arg(result.culprit)
                        .arg(document.contacts.size() - 1));
        return false;
    }
    return false;
}

// Returns the status so that run() can print and leave in one statement; the helpers that return a
// bool drop it and signal with false.
Exit Arguments::usage(const QString& message) const
{
    m_err << "zorvik-cli " << m_command.name() << ": " << message << '\n'
          << "  zorvik-cli " << m_command.name() << " --help : mode d'emploi / usage\n";
    // Flushed at once so that the message is out before the command ends.
    m_err.flush();
    return Exit::Usage;
}

// Needs the options of addTargetListOptions(). A created list exists only in the document in
// memory: it reaches the file when the caller saves.
bool targetList(const Arguments& args, ContactDocument& document, quint64& bit)
{
    bit = 0;
    const QString name = args.value(QStringLiteral("list"));
    // An empty name counts as no list, and bit stays 0. --create-list is then refused, as it has
    // no name to create.
    if (name.isEmpty()) {
        if (args.isSet(QStringLiteral("create-list"))) {
            args.usage(QStringLiteral("--create-list va avec --list NOM / goes with --list NAME"));
            return false;
        }
        return true;
    }
    int index = document.findList(name);
    // An existing list of that name is used as it is, so --create-list may stay on a command line
    // that is run again.
    if (index < 0 && args.isSet(QStringLiteral("create-list"))) {
        const ListEditing::Result created = ListEditing::create(document, name);
        if (created.messageId != 0) {
            report(args.err(), QStringLiteral("--list ") + name, text(created.messageId));
            return false;
        }
        index = created.index;
    }
    // Reached with a negative index only when the list is unknown and --create-list wasn't given,
    // since a failed creation has already returned.
    if (index < 0) {
        args.usage(QStringLiteral("liste inconnue / unknown list: %1 (--create-list la crée / creates it)")
                       .arg(name));
        return false;
    }
    bit = document.lists[index].bit;
    return true;
}

// ---------------------------------------------------------------------------------------------

Command::Command(QString name, QString summary) : m_name(std::move(name)), m_summary(std::move(summary)) {}

Command::~Command() = default;

// Takes the name without dashes. The pointer leads into m_options and may dangle after another
// addOption(), so keep it only once the constructor has finished.
const Option* Command::findOption(const QString& name) const
{
    for (const Option& option : m_options) {
        if (option.name == name)
            return &option;
    }
    return nullptr;
}

void Command::addOption(Option option)
{
    // Names are unique within a command. The selection and target-list groups both declare --list,
    // so one command can't have both.
    Q_ASSERT(!findOption(option.name));
    m_options.append(std::move(option));
}

// Declares the three options chooseContacts() reads; their names must stay the same in both
// places. whenNone sets both the behaviour and the wording of the note, which keeps the help true.
void Command::addSelectionOptions(WhenNoneChosen whenNone)
{
    m_whenNoneChosen = whenNone;
    addOption(Cli::Option::flag(QStringLiteral("all"), QStringLiteral("every contact of the file"))
                  .in(OptionGroup::Selection));
    addOption(Cli::Option::value(QStringLiteral("list"), QStringLiteral("NAME"),
                                 QStringLiteral("the members of that list (repeatable)"))
                  .in(OptionGroup::Selection)
                  .makeRepeatable());
    addOption(
        Cli::Option::value(QStringLiteral("contact"), QStringLiteral("N"),
                           QStringLiteral("the contact N, from 0 in file order as dump and duplicates number "
                                          "them (repeatable)"))
            .in(OptionGroup::Selection)
            .makeRepeatable());
    addNote(whenNone == WhenNoneChosen::EveryContact
                ? QStringLiteral(
                      "Sélection / selection: --all, --list and --contact add up (a contact named by any "
                      "of them is taken, once, in file order); without any of them every contact is taken.")
                : QStringLiteral(
                      "Sélection / selection: --all, --list and --contact add up (a contact named by any "
                      "of them is taken, once, in file order); one of them is required."));
}

void Command::addTargetListOptions()
{
    addOption(Cli::Option::value(QStringLiteral("list"), QStringLiteral("NAME"),
                                 QStringLiteral("put the added contacts in that list of the file"))
                  .in(OptionGroup::TargetList));
    addOption(
        Cli::Option::flag(QStringLiteral("create-list"),
                          QStringLiteral("create the list of --list when the file has none of that name"))
            .in(OptionGroup::TargetList));
}

// The Settings group is part of the contract: Arguments::settings() follows --settings only when
// it belongs to that group.
void Command::addSettingsOption()
{
    addOption(Cli::Option::value(QStringLiteral("settings"), QStringLiteral("FILE.ini"),
                                 QStringLiteral("read the settings from that INI file instead of the user's"))
                  .in(OptionGroup::Settings));
}

// The three go together, because countryFiles() looks for the first and then reads the others
// without asking.
void Command::addDataFileOptions()
{
    addOption(Cli::Option::value(
                  QStringLiteral("countries"), QStringLiteral("FILE.zkp"),
                  QStringLiteral("the country file (default: the one the settings name, else the data "
                                 "folder's Pays.zkp)"))
                  .in(OptionGroup::DataFiles));
    addOption(Cli::Option::value(QStringLiteral("names"), QStringLiteral("FILE.zkl"),
                                 QStringLiteral("the names file of the countries (default: the language's)"))
                  .in(OptionGroup::DataFiles));
    addOption(Cli::Option::value(
                  QStringLiteral("old-countries"), QStringLiteral("FILE.zkl"),
                  QStringLiteral("the old country names that files before version 2.10 hold (default: "
                                 "the data folder's OldCountries.zkl)"))
                  .in(OptionGroup::DataFiles));
}

QString Command::synopsis() const
{
    return wrappableSynopsis().replace(KeepTogether, u' ');
}

// An optional argument shows as "[FILE...]", with the dots inside the brackets; an optional,
// repeatable option shows as "[--list NAME]...", with the dots after them.
QString Command::wrappableSynopsis() const
{
    QStringList parts;
    for (const Positional& p : m_positionals) {
        QString text = p.name;
        if (p.max != 1)
            text += QStringLiteral("...");
        parts << (p.min == 0 ? u'[' + text + u']' : text);
    }
    for (const Option& option : m_options) {
        // Hides the blank between the option and its value names from wrap(), which splits at
        // ordinary blanks only.
        QString text = optionSyntax(option).replace(u' ', KeepTogether);
        if (!option.required)
            text = u'[' + text + u']';
        if (option.repeatable)
            text += QStringLiteral("...");
        parts << text;
    }
    return parts.join(u' ');
}

// Puts the synopsis and summary first, then two columns of syntax and description, then the notes.
// Every part ends its own line, so a new one must do the same.
QString Command::help() const
{
    QString text =
        wrap(QStringLiteral("zorvik-cli ") + m_name + u' ' + wrappableSynopsis(), HelpWidth, 6, 0) + u'\n';
    text += wrap(m_summary, HelpWidth, 2) + QStringLiteral("\n");

    QList<std::pair<QString, QString>> rows; // kept to size the first column
    for (const Positional& p : m_positionals)
        rows.append({p.name, p.description});
    for (const Option& o : m_options)
        rows.append({optionSyntax(o), o.description});
    rows.append({QStringLiteral("-h, --help"), QString()});
    qsizetype column = 0;
    for (const auto& row : rows)
        column = std::max(column, row.first.size());
    // The 4 covers two blanks before the syntax and two after it. "--settings FILE.ini" has 19
    // characters, so as the longest entry it puts the descriptions at column 23. The limit of 32
    // keeps one long entry from squeezing all the descriptions to the right.
    column = std::min<qsizetype>(column + 4, 32);

    const auto line = [column](const QString& syntax, const QString& description) {
        QString start = QStringLiteral("  ") + syntax;
        // A syntax of more than 28 characters can't keep its two blanks before column 32, so its
        // description starts on the next line, at the same column as the others.
        if (start.size() + 2 > column)
            return start + u'\n' + wrap(description, HelpWidth, int(column));
        start = start.leftJustified(column, u' ');
        // wrap() indents its first line as well; mid() cuts that indent off, as the padded syntax
        // already fills those columns.
        return start + wrap(description, HelpWidth, int(column)).mid(column);
    };

    if (!m_positionals.isEmpty()) {
        text += QStringLiteral("\nArguments:\n");
        for (const Positional& p : m_positionals)
            text += line(p.name, p.description) + u'\n';
    }
    // This list sets the order of the groups on the page. A group without options is left out,
    // except the first, which always has the help line.
    for (const OptionGroup group : {OptionGroup::Command, OptionGroup::Selection, OptionGroup::TargetList,
                                    OptionGroup::Settings, OptionGroup::DataFiles}) {
        QString block;
        for (const Option& o : m_options) {
            if (o.group != group)
                continue;
            QString description = o.description;
            if (o.required)
                description += QStringLiteral(" (requise / required)");
            block += line(optionSyntax(o), description) + u'\n';
        }
        if (group == OptionGroup::Command)
            block += line(QStringLiteral("-h, --help"), QStringLiteral("cette aide / this help")) + u'\n';
        if (!block.isEmpty())
            text += u'\n' + groupTitle(group) + QStringLiteral(":\n") + block;
    }
    for (const QString& note : m_notes)
        text += u'\n' + wrap(note, HelpWidth, 0) + u'\n';
    text += QStringLiteral("\nCodes de sortie / exit status: zorvik-cli --help\n");
    return text;
}

// Packs the words of a several-word value into one argument, since the parser takes just one after
// an option: "--merge", "KEEP", "OTHER" becomes "--merge" and one value with WordJoint between the
// words. On a mistake it sets error and returns an empty list, so the caller must test error
// before using the result.
QStringList Command::joinWords(const QStringList& arguments, QString* error) const
{
    QStringList joined;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        joined << arg;
        // Everything after "--" is a plain argument and is copied untouched, even when it looks
        // like an option.
        if (arg == u"--")
            return joined + arguments.mid(i + 1);
        // A form such as "--list=NAME" carries its value with it, so there is nothing to gather
        // from the following arguments.
        if (!arg.startsWith(QLatin1StringView("--")) || arg.contains(u'='))
            continue;
        // An unknown option or a flag passes through as it is; the parser judges it later.
        const Option* option = findOption(arg.mid(2));
        if (!option || option->valueName.isEmpty())
            continue;
        if (option->words == 1) {
            // Skipping the value keeps it from being read as an option: in "--list --merge",
            // "--merge" is the name of a list and must not gather words. When no value follows,
            // the parser reports it missing.
            ++i; // its value, whatever it looks like
            if (i < arguments.size())
                joined << arguments[i];
            continue;
        }
        QStringList words;
        for (int w = 0; w < option->words && i + 1 < arguments.size(); ++w)
            words << arguments[++i];
        if (words.size() < option->words) {
            *error = QStringLiteral("%1 %2 : valeur manquante / missing value").arg(arg, option->valueName);
            return {};
        }
        // value() returns the words joined by blanks, so an empty word or one with a blank inside
        // would shift the others when the command splits them.
        for (const QString& word : std::as_const(words)) {
            if (word.trimmed().isEmpty() || word.contains(u' ')) {
                *error = QStringLiteral("%1 %2 : valeur invalide / invalid value: %3")
                             .arg(arg, option->valueName, words.join(u' '));
                return {};
            }
        }
        joined << words.join(WordJoint);
    }
    return joined;
}

Exit Command::run(const QStringList& arguments, QTextStream& out, QTextStream& err,
                  const std::function<void()>& beforeWork) const
{
    // Help wins over any other mistake on the line: it is what the user is looking for.
    const qsizetype end = arguments.indexOf(QStringLiteral("--"));
    // After "--", "--help" is a plain argument, so the search for help below must not see it.
    const QStringList optionPart = end < 0 ? arguments : arguments.first(end);
    QCommandLineParser parser;
    QList<QCommandLineOption> options;
    for (const Option& o : m_options)
        options.append(QCommandLineOption(QStringList{o.name}, o.description, o.valueName));
    // Added here for every command, so a command gets -h and --help without declaring them.
    options.append(QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")}));
    parser.addOptions(options);

    QString error;
    const QStringList joined = joinWords(arguments, &error);
    // The parser skips the first entry as the program's name. parse() is used because it returns
    // on a mistake, where process() would end the program itself. After an error from joinWords()
    // the parser isn't run at all.
    const bool parsed = error.isEmpty() && parser.parse(QStringList{QStringLiteral("zorvik-cli")} + joined);
    // On a parsed line the parser decides, so in "--list --help" the word is a value and no help
    // appears. On a line that failed there is no such result, and the raw text is searched
    // instead.
    if ((parsed && parser.isSet(QStringLiteral("help"))) ||
        (!parsed &&
         (optionPart.contains(QStringLiteral("--help")) || optionPart.contains(QStringLiteral("-h"))))) {
        out << help();
        return Exit::Success;
    }

    // Built before the checks because usage() is needed for their messages. It keeps references to
    // parser and err, which outlive it here.
    const Arguments args(*this, parser, parser.positionalArguments(), err);
    if (!error.isEmpty())
        return args.usage(error);
    if (!parsed) {
        // Unknown options come first: they have their own list in the parser and need no reading
        // of its error text.
        if (!parser.unknownOptionNames().isEmpty())
            return args.usage(QStringLiteral("option inconnue / unknown option: ") +
                              dashed(parser.unknownOptionNames().first()));
        // The parser's own text names the option in English: say the same in both languages.
        const QString text = parser.errorText();
        // Takes what stands between the first and last quote: "Missing value after '--list'."
        // gives --list. Without two quotes the whole text is used. The tests below match English
        // beginnings, so any other wording ends in the general message.
        const qsizetype open = text.indexOf(u'\'');
        const qsizetype close = text.lastIndexOf(u'\'');
        const QString name = open >= 0 && close > open ? text.mid(open + 1, close - open - 1) : text;
        if (text.startsWith(QLatin1StringView("Missing value")))
            return args.usage(QStringLiteral("valeur manquante / missing value: ") + name);
        if (text.startsWith(QLatin1StringView("Unexpected value")))
            return args.usage(
                QStringLiteral("cette option ne prend pas de valeur / this option takes no value: ") + name);
        return args.usage(QStringLiteral("argument invalide / invalid argument: ") + text);
    }
    for (const Option& o : m_options) {
        if (o.required && !parser.isSet(o.name))
            return args.usage(QStringLiteral("option requise / required option: ") + optionSyntax(o));
        // The parser stores values only for options that take one, so a flag given twice passes.
        if (!o.repeatable && parser.values(o.name).size() > 1)
            return args.usage(QStringLiteral("option donnée deux fois / option given twice: ") +
                              dashed(o.name));
    }

    // At most one argument takes several values; the others take theirs first.
    const QStringList positional = parser.positionalArguments();
    qsizetype needed = 0;
    qsizetype allowed = 0;
    bool unlimited = false;
    QStringList names;
    for (const Positional& p : m_positionals) {
        needed += p.min;
        // An argument without a limit counts with its minimum, but then unlimited is set and the
        // upper check is skipped.
        allowed += p.max < 0 ? p.min : p.max;
        unlimited = unlimited || p.max < 0;
        names << (p.max == 1 ? p.name : p.name + QStringLiteral("..."));
    }
    // Adds up the minimums until they exceed what was given, and names that argument: with two
    // required and one given, the sums are 1 and then 2, so the second is reported missing.
    if (positional.size() < needed) {
        qsizetype count = 0;
        for (const Positional& p : m_positionals) {
            count += p.min;
            if (count > positional.size())
                return args.usage(QStringLiteral("argument manquant / missing argument: %1 (arguments: %2)")
                                      .arg(p.name, names.join(u' ')));
        }
    }
    // The index allowed is the first argument too many: with two allowed and three given, it is
    // the third.
    if (!unlimited && positional.size() > allowed)
        return args.usage(QStringLiteral("argument inattendu / unexpected argument: ") + positional[allowed]);

    // From here on the line is accepted; every return above leaves without having called
    // beforeWork.
    if (beforeWork)
        beforeWork();
    return execute(args, out, err);
}

// ---------------------------------------------------------------------------------------------

const std::vector<std::unique_ptr<Command>>& commands()
{
    return registry();
}

// Exact match on the name. The registry keeps ownership, and the pointer stays valid when other
// commands are registered, because only the unique_ptr moves.
const Command* findCommand(const QString& name)
{
    for (const auto& command : registry()) {
        if (command->name() == name)
            return command.get();
    }
    return nullptr;
}

// Inserts at the sorted place, so readers of the list never have to sort it. lower_bound() stops
// at the first name that isn't smaller, so of two commands with the same name the later one stands
// in front and is the one findCommand() returns.
void registerCommand(std::unique_ptr<Command> command)
{
    auto& list = registry();
    const auto at = std::lower_bound(
        list.begin(), list.end(), command->name(),
        [](const std::unique_ptr<Command>& c, const QString& name) { return c->name() < name; });
    list.insert(at, std::move(command));
}

// The names and synopses come from the commands themselves, so a newly registered command appears
// here without a change.
QString mainHelp()
{
    QString text = QStringLiteral("Usage: zorvik-cli COMMAND [ARGUMENTS] [OPTIONS]\n"
                                  "       zorvik-cli COMMAND --help   le mode d'emploi complet de la "
                                  "commande / the command's whole usage\n"
                                  "\nCommandes / Commands:\n");
    for (const auto& command : commands()) {
        text += wrap(command->name() + QStringLiteral(" — ") + command->summary(), HelpWidth, 4, 2) + u'\n';
        text += wrap(command->name() + u' ' + command->wrappableSynopsis(), HelpWidth, 8, 6) +
                QStringLiteral("\n\n");
    }
    text += QStringLiteral("Codes de sortie / Exit status:\n") + exitStatusHelp();
    return text;
}

} // namespace Cli
