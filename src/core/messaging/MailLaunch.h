#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class CAbonne;
class CAdresse;
class SettingsStore;

// What to start: a program with its arguments, or, with no program, a line that the desktop
// opens as a URL (a mailto: line opens the mail program, a web address the browser).
struct LaunchRequest
{
    QString program;
    QStringList arguments; // with a program: each one expanded on its own
    QString line;          // without a program: the URL; with one: the arguments joined by spaces

    bool operator==(const LaunchRequest&) const = default;
};

// The "Internet" preferences that the mail and web commands read.
struct MailLaunchSettings
{
    QString mailProgram;                                    // "MailtoProgram"
    QString mailCommandLine = QStringLiteral("mailto:%e");      // "MailCommandLine"
    QString mailMultiCommandLine = QStringLiteral("mailto:%e"); // "MailMultiCommandLine"
    int maxAddresses = 20000;                               // "MaxEmailAddresses"
    QString webNavigator;                                   // "WebNavigator"
    QString webCommandLine = QStringLiteral("%w");          // "WebCommandLine"

    static MailLaunchSettings read(const SettingsStore& store);
};

// The mail and web command lines built from the templates and a contact's addresses.
namespace MailLaunch {

constexpr int MaxLineLength = 350;
constexpr int MaxAddressesLimit = 20000;

// Mail to one e-mail address of a contact.
LaunchRequest forAddress(const MailLaunchSettings& settings, const CAbonne& contact, const CAdresse& address);
// The web page of a web address.
LaunchRequest forWeb(const MailLaunchSettings& settings, const CAdresse& address);

// One message to the first e-mail address of several contacts.
struct Several
{
    bool noAddress = true;  // no contact had an e-mail address: message 1112
    LaunchRequest request;
    int lastTaken = -1;      // index, among the contacts given, of the last one taken
    bool maxReached = false; // contacts were left out: message 1155
    int programLength = 0;

    // The line with the program path and a space goes beyond what may be sent (message 1113).
    bool tooLong() const;
    // Keeps the line up to its last comma that fits; returns the rest, for the clipboard.
    QString cut();
};
// The contacts in the order of the selected rows of the main list.
Several forSeveral(const MailLaunchSettings& settings, const QList<const CAbonne*>& contacts);

// The first e-mail address of a contact; null when it has none.
const CAdresse* firstEmail(const CAbonne& contact);

} // namespace MailLaunch

// Starts what a LaunchRequest names.
class Launcher
{
public:
    virtual ~Launcher() = default;
    // False when nothing could be started; the commands do not report it.
    virtual bool launch(const LaunchRequest& request) = 0;
};

// Programs start detached with their argument list, never through a shell; lines open through
// the desktop, for the mail and web schemes only, so that an address text cannot open a local
// file or another program.
class DesktopLauncher : public Launcher
{
public:
    bool launch(const LaunchRequest& request) override;
    static bool isAllowedUrl(const QString& line);
};
