/*
 * Builds mail and web requests from the user's templates and a contact's data, and starts them.
 * The settings are read first, then forAddress(), forWeb() or forSeveral() expands a template
 * through build(), and DesktopLauncher starts the result. With a program, the argument list is
 * what runs and the joined line serves for measuring and cutting; without one, the line is the
 * URL. A request for several contacts can outgrow the length limit, so tooLong() and cut() come
 * between building and launching.
 */
#include "messaging/MailLaunch.h"

#include "app/SettingsStore.h"
#include "data/CAbonne.h"
#include "messaging/MailTemplate.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

MailLaunchSettings MailLaunchSettings::read(const SettingsStore& store)
{
    // Each field's initial value is passed along with its key, so the defaults are written only in
    // the struct.
    MailLaunchSettings s;
    s.mailProgram = store.setting(QStringLiteral("MailtoProgram"), s.mailProgram);
    s.mailCommandLine = store.setting(QStringLiteral("MailCommandLine"), s.mailCommandLine);
    s.mailMultiCommandLine = store.setting(QStringLiteral("MailMultiCommandLine"), s.mailMultiCommandLine);
    s.maxAddresses = store.setting(QStringLiteral("MaxEmailAddresses"), s.maxAddresses);
    s.webNavigator = store.setting(QStringLiteral("WebNavigator"), s.webNavigator);
    s.webCommandLine = store.setting(QStringLiteral("WebCommandLine"), s.webCommandLine);
    return s;
}

namespace MailLaunch {

namespace {

// With a program the template is cut into arguments first and each is expanded on its own;
// without one the whole expanded template is the URL. The expansion is told when what it
// makes is a mailto: link, whose values are then encoded for it.
template<typename Expand>
LaunchRequest build(const QString& program, const QString& text, Expand expand)
{
    LaunchRequest request;
    request.program = program;
    if (program.isEmpty()) {
        request.line = expand(QStringView(text), MailTemplate::isMailtoLink(text));
        return request;
    }
    // Splitting comes before expansion so that a space in a contact's name cannot break one
    // argument into two.
    for (const QString& argument : MailTemplate::splitArguments(text))
        request.arguments.append(expand(QStringView(argument), MailTemplate::isMailtoLink(argument)));
    request.line = request.arguments.join(u' ');
    return request;
}

// Each list separates its entries with a comma; the comma comes before an entry only when the
// list already holds something.
void add(QString& list, const QString& entry)
{
    if (!list.isEmpty())
        list.append(u',');
    list.append(entry);
}

} // namespace

const CAdresse* firstEmail(const CAbonne& contact)
{
    // The result points into the contact's own list, so it must not outlive the contact or a
    // change to that list.
    for (const CAdresse& a : contact.addresses) {
        if (a.type == CAdresse::Email)
            return &a;
    }
    return nullptr;
}

LaunchRequest forAddress(const MailLaunchSettings& settings, const CAbonne& contact, const CAdresse& address)
{
    const MailValues values = MailValues::of(contact.firstName, contact.name, address.text);
    // The choice is made for each piece: a mailto: argument gets encoded values while its
    // neighbours get plain ones.
    return build(settings.mailProgram, settings.mailCommandLine, [&](QStringView t, bool link) {
        return MailTemplate::expand(t, link ? values.forLink() : values);
    });
}

LaunchRequest forWeb(const MailLaunchSettings& settings, const CAdresse& address)
{
    // The web address is the link itself.
    return build(settings.webNavigator, settings.webCommandLine,
                 [&](QStringView t, bool) { return MailTemplate::expandWeb(t, address.text); });
}

Several forSeveral(const MailLaunchSettings& settings, const QList<const CAbonne*>& contacts)
{
    Several result;
    MailValues lists;
    MailValues linkLists; // the same lists, each entry encoded for a mailto: link
    QList<MailValues> taken;
    for (qsizetype i = 0; i < contacts.size(); ++i) {
        // The pointers must not be null.
        const CAbonne& contact = *contacts[i];
        const CAdresse* address = firstEmail(contact);
        if (!address)
            continue;
        // Tested only once a contact with an address is found, so maxReached means that a contact
        // who could have been written to was left out.
        if (taken.size() >= settings.maxAddresses) {
            result.maxReached = true;
            break;
        }
        // An index into contacts, not into taken: when only contacts 0 and 2 have an address, it
        // ends at 2.
        result.lastTaken = int(i);
        taken.append(MailValues::of(contact.firstName, contact.name, address->text));
        add(lists.email, address->text);
        add(lists.name, contact.name);
        // An empty first name is skipped, since add() would still put a comma for it. The
        // first-name list can therefore be shorter than the others.
        if (!contact.firstName.isEmpty())
            add(lists.firstName, contact.firstName);
        add(lists.full, taken.last().full);
        // Entries are encoded before they are joined, so the commas that add() puts between them
        // stay plain.
        const MailValues link = taken.last().forLink();
        add(linkLists.email, link.email);
        add(linkLists.name, link.name);
        if (!contact.firstName.isEmpty())
            add(linkLists.firstName, link.firstName);
        add(linkLists.full, link.full);
    }
    result.noAddress = taken.isEmpty();
    if (result.noAddress)
        return result;

    result.request = build(settings.mailProgram, settings.mailMultiCommandLine, [&](QStringView t, bool link) {
        // The head and tail are expanded once with the joined lists, the repeated part once for
        // each contact taken, its copies separated by commas.
        const MailTemplate::Segments s = MailTemplate::splitSegments(t);
        const MailValues& all = link ? linkLists : lists;
        QString x;
        for (const MailValues& one : std::as_const(taken))
            add(x, MailTemplate::expand(s.repeated, link ? one.forLink() : one));
        return MailTemplate::expand(s.head, all) + x + MailTemplate::expand(s.tail, all);
    });
    result.programLength = int(settings.mailProgram.size());
    return result;
}

bool Several::tooLong() const
{
    // The 1 is the space after the program: with a program path of 20 characters, a line of 329
    // still fits and one of 330 does not.
    return request.line.size() + programLength + 1 > MaxLineLength;
}

QString Several::cut()
{
    // The longest line that tooLong() accepts, or 0 when the program path alone uses up the
    // length.
    const qsizetype limit = qMax(0, MaxLineLength - 1 - programLength);
    const qsizetype comma = request.line.left(limit).lastIndexOf(u',');
    // The comma stays with the kept part, so the rest starts at the next entry; with no comma in
    // reach the cut falls at the limit itself. Call this only when tooLong() is true, because a
    // line that fits would also lose what follows its last comma.
    const qsizetype at = qMin(request.line.size(), comma >= 0 ? comma + 1 : limit);
    const QString rest = request.line.mid(at);
    request.line.truncate(at);
    if (!request.program.isEmpty()) {
        // The kept arguments are those before the cut; the one it falls in keeps its start.
        QStringList kept;
        qsizetype position = 0;
        for (const QString& argument : std::as_const(request.arguments)) {
            if (position >= at)
                break;
            kept.append(argument.left(at - position));
            // The 1 is the joining space, which keeps position in step with the line. For "-to
            // a,b" cut at 6, the second argument starts at 4 and keeps "a,".
            position += argument.size() + 1;
        }
        request.arguments = kept;
    }
    return rest;
}

} // namespace MailLaunch

bool DesktopLauncher::isAllowedUrl(const QString& line)
{
    const QUrl url = QUrl::fromUserInput(line);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == u"mailto" || scheme == u"http" || scheme == u"https" || scheme == u"ftp";
}

bool DesktopLauncher::launch(const LaunchRequest& request)
{
    if (!request.program.isEmpty())
        return QProcess::startDetached(request.program, request.arguments);
    if (!isAllowedUrl(request.line))
        return false;
    // The line is converted just as in isAllowedUrl(), so the URL opened is the one that was
    // tested.
    return QDesktopServices::openUrl(QUrl::fromUserInput(request.line));
}
