#pragma once

#include "CliSupport.h"

#include "document/ContactSelection.h"

#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>
#include <memory>
#include <vector>

class ContactDocument;
class SettingsStore;

namespace Cli {

// Where an option shows in a command's help; the shared groups mean the same in every command.
enum class OptionGroup
{
    Command,    // the command's own options
    Selection,  // --all, --list, --contact
    TargetList, // --list, --create-list of the commands that add contacts
    Settings,   // --settings FILE.ini
    DataFiles   // --countries, --names, --old-countries
};

// One option of a command. Adding an option to a command is one line in its constructor:
//     addOption(Cli::Option::flag("resume", "go on where the last run stopped"));
//     addOption(Cli::Option::value("resume", "FILE", "...").makeRepeatable());
// and reading it one call in execute(): args.isSet("resume"), args.value("resume") or
// args.values("resume"); args.number("resume", n, low, high) for a whole number in a range.
struct Option
{
    QString name;        // without the dashes
    QString valueName;   // empty for a flag
    QString description; // one sentence; the help wraps it
    OptionGroup group = OptionGroup::Command;
    bool required = false;
    bool repeatable = false;
    // How many words follow the option: "--merge KEEP OTHER" takes two. Values of several words
    // come back joined by a blank, each word checked to hold none.
    int words = 1;

    static Option flag(QString name, QString description)
    {
        Option o;
        o.name = std::move(name);
        o.description = std::move(description);
        return o;
    }
    static Option value(QString name, QString valueName, QString description)
    {
        Option o = flag(std::move(name), std::move(description));
        o.valueName = std::move(valueName);
        return o;
    }
    Option& in(OptionGroup where)
    {
        group = where;
        return *this;
    }
    Option& makeRequired()
    {
        required = true;
        return *this;
    }
    Option& makeRepeatable()
    {
        repeatable = true;
        return *this;
    }
    Option& takingWords(int count)
    {
        words = count;
        return *this;
    }
};

// A plain argument of a command, in the order they come.
struct Positional
{
    QString name; // "FILE.zka"
    QString description;
    int min = 1; // how many, at least
    int max = 1; // at most; -1 without a limit
};

// What a command with the selection options takes when none of them is given.
enum class WhenNoneChosen
{
    EveryContact,
    Refuse // the command acts on people (a mailing): it must be told whom
};

class Command;

// The parsed command line of one command, with the helpers every command shares.
class Arguments
{
public:
    Arguments(const Command& command, const QCommandLineParser& parser, QStringList positional,
              QTextStream& err);
    ~Arguments();
    Arguments(const Arguments&) = delete;
    Arguments& operator=(const Arguments&) = delete;

    bool isSet(const QString& name) const;
    // The option's value, or the fallback when it is not given.
    QString value(const QString& name, const QString& fallback = {}) const;
    QStringList values(const QString& name) const;
    const QStringList& positional() const { return m_positional; }
    QString positional(qsizetype index) const { return m_positional.value(index); }

    // The whole number of that option within low..high; value is left alone when the option is
    // not given. False, with the option and the range on err, when it is not such a number.
    bool number(const QString& name, int& value, int low, int high) const;

    // The settings: the INI file of --settings when the command has that option and it is
    // given, else the user's.
    SettingsStore& settings() const;
    // The country files the settings name (else the data folder's), each replaced by its option.
    CountryFiles countryFiles() const;

    // The contacts named by --all, --list and --contact, in file order; without any of them,
    // every contact or a refusal, as the command declared. False after the cause on err.
    bool chooseContacts(const ContactDocument& document, QList<int>& indices) const;

    // "zorvik-cli COMMAND: MESSAGE" and the way to the command's help on err; the usage status.
    Exit usage(const QString& message) const;

    QTextStream& err() const { return m_err; }
    const Command& command() const { return m_command; }

private:
    const Command& m_command;
    const QCommandLineParser& m_parser;
    QStringList m_positional;
    QTextStream& m_err;
    mutable std::unique_ptr<SettingsStore> m_settings;
};

// A command of zorvik-cli: its options, its arguments and its help, declared in its constructor;
// the work in execute(). Each command registers itself with a static Registration.
class Command
{
public:
    virtual ~Command();
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

    const QString& name() const { return m_name; }
    const QString& summary() const { return m_summary; }
    // Commands that lay out text need fonts, which only a GUI application object provides (on
    // the offscreen platform unless one is set).
    bool needsGui() const { return m_needsGui; }

    const QList<Option>& options() const { return m_options; }
    const Option* findOption(const QString& name) const;
    WhenNoneChosen whenNoneChosen() const { return m_whenNoneChosen; }

    // The arguments and every option on one line (long: the caller wraps it).
    QString synopsis() const;
    // The same, with the blanks inside an element marked for wrap() to keep.
    QString wrappableSynopsis() const;
    // The whole usage: arguments, every option by group, the notes.
    QString help() const;

    // Parses the arguments after the command's name and runs it: "--help" prints the usage;
    // unknown options, missing values and stray arguments are refused with the usage status.
    // beforeWork runs once the line is accepted, just before the work: the GUI application object
    // the printing commands need is made there, so that their help and usage errors need none.
    Exit run(const QStringList& arguments, QTextStream& out, QTextStream& err,
             const std::function<void()>& beforeWork = {}) const;

protected:
    Command(QString name, QString summary);

    void addOption(Option option);
    void addFlag(const QString& name, const QString& description)
    {
        addOption(Option::flag(name, description));
    }
    void addValue(const QString& name, const QString& valueName, const QString& description)
    {
        addOption(Option::value(name, valueName, description));
    }
    void addPositional(Positional positional) { m_positionals.append(std::move(positional)); }
    // The shared groups.
    void addSelectionOptions(WhenNoneChosen whenNone);
    void addTargetListOptions();
    void addSettingsOption();
    void addDataFileOptions();
    // A paragraph printed after the options.
    void addNote(const QString& text) { m_notes.append(text); }
    void setNeedsGui() { m_needsGui = true; }

    virtual Exit execute(const Arguments& args, QTextStream& out, QTextStream& err) const = 0;

private:
    QStringList joinWords(const QStringList& arguments, QString* error) const;

    QString m_name;
    QString m_summary;
    QList<Option> m_options;
    QList<Positional> m_positionals;
    QStringList m_notes;
    WhenNoneChosen m_whenNoneChosen = WhenNoneChosen::EveryContact;
    bool m_needsGui = false;
};

// The registered commands, in name order.
const std::vector<std::unique_ptr<Command>>& commands();
const Command* findCommand(const QString& name);
void registerCommand(std::unique_ptr<Command> command);

template <class T> struct Registration
{
    Registration() { registerCommand(std::make_unique<T>()); }
};

// The main help: every command with its whole synopsis, then the exit statuses.
QString mainHelp();

// The resolved list named by --list for the commands that add contacts, created first with
// --create-list; 0 without the option. False after the cause on err.
bool targetList(const Arguments& args, ContactDocument& document, quint64& bit);

// Wraps text at width columns, every line after the first indented.
QString wrap(const QString& text, int width, int indent, int firstIndent = -1);

} // namespace Cli
