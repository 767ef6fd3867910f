// mail: the electronic mailing without a window, for scripts.

#include "CliCommand.h"

#include "app/SettingsStore.h"
#include "app/StringTable.h"
#include "data/ContactFile.h"
#include "messaging/MailHeaders.h"
#include "messaging/MailTransport.h"
#include "messaging/MailingPlan.h"
#include "messaging/MailingTransportSettings.h"
#include "messaging/SmtpTransport.h"
#include "text/WholeFile.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <memory>

namespace {

using Cli::Exit;
using Cli::oneLine;

QStringList takeAll(QStringList& args, const QString& option)
{
    QStringList values;
    for (qsizetype at = args.indexOf(option); at >= 0 && at + 1 < args.size(); at = args.indexOf(option)) {
        values.append(args.at(at + 1));
        args.remove(at, 2);
    }
    return values;
}

// "Name <address>" or a bare address.
MailRecipient parseRecipient(const QString& text, MailRecipient::Role role)
{
    const QString t = text.trimmed();
    const qsizetype open = t.lastIndexOf(u'<');
    if (t.endsWith(u'>') && open >= 0) {
        QString name = t.left(open).trimmed();
        if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"'))
            name = name.mid(1, name.size() - 2);
        return MailRecipient{role, name, t.mid(open + 1, t.size() - open - 2)};
    }
    return MailRecipient{role, QString(), t};
}

bool parseRole(const QString& text, MailRecipient::Role& role)
{
    const QString t = text.toLower();
    if (t == u"to")
        role = MailRecipient::To;
    else if (t == u"cc")
        role = MailRecipient::Cc;
    else if (t == u"bcc")
        role = MailRecipient::Bcc;
    else
        return false;
    return true;
}

// The contacts named by --all, --list or --contact, in file order.
bool chooseContacts(QStringList& args, const ContactDocument& document, QList<int>& indices, QTextStream& err)
{
    const bool all = Cli::takeFlag(args, QStringLiteral("--all"));
    const QString listName = Cli::takeOption(args, QStringLiteral("--list"));
    QList<int> chosen;
    for (const QString& text : takeAll(args, QStringLiteral("--contact"))) {
        bool ok = false;
        const int index = text.toInt(&ok);
        if (!ok || index < 0 || index >= document.contacts.size()) {
            err << "zorvik-cli: --contact: " << text << ": 0.." << document.contacts.size() - 1 << '\n';
            return false;
        }
        chosen.append(index);
    }
    quint64 bit = 0;
    if (!listName.isEmpty()) {
        const int list = document.findList(listName);
        if (list < 0) {
            err << "zorvik-cli: liste inconnue / unknown list: " << listName << '\n';
            return false;
        }
        bit = document.lists[list].bit;
    }
    if (!all && listName.isEmpty() && chosen.isEmpty())
        return true;
    for (int i = 0; i < document.contacts.size(); ++i) {
        if (all || (bit != 0 && document.contacts[i].isMemberOf(bit)) || chosen.contains(i))
            indices.append(i);
    }
    return true;
}

// A message body is text typed by a person; anything near this size is not one.
constexpr qint64 MaxBodySize = 16 * 1024 * 1024;

bool readText(const QString& path, QString& text, QTextStream& err)
{
    const WholeFile::Result file = WholeFile::read(path, MaxBodySize);
    switch (file.status) {
    case WholeFile::Status::Ok:
        text = QString::fromUtf8(file.bytes);
        return true;
    case WholeFile::Status::TooLarge:
        Cli::report(err, path, QStringLiteral("fichier trop grand / file too large"));
        return false;
    case WholeFile::Status::CannotOpen:
    case WholeFile::Status::ReadError:
        break;
    }
    Cli::report(err, path, QStringLiteral("fichier illisible / cannot be read"));
    return false;
}

QString readPasswordLine()
{
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return {};
    QByteArray line = in.readLine();
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

bool transportOptions(QStringList& args, MailingTransportSettings& t, QTextStream& err)
{
    const QString kind = Cli::takeOption(args, QStringLiteral("--transport"));
    if (kind == u"smtp")
        t.kind = MailingTransportSettings::Smtp;
    else if (kind == u"sendmail")
        t.kind = MailingTransportSettings::Sendmail;
    else if (kind == u"program")
        t.kind = MailingTransportSettings::MailProgram;
    else if (!kind.isEmpty()) {
        err << "zorvik-cli mail: --transport takes smtp, sendmail or program\n";
        return false;
    }
    const QString security = Cli::takeOption(args, QStringLiteral("--security"));
    if (security == u"starttls")
        t.smtp.security = SmtpSettings::StartTls;
    else if (security == u"tls")
        t.smtp.security = SmtpSettings::Tls;
    else if (security == u"none")
        t.smtp.security = SmtpSettings::None;
    else if (!security.isEmpty()) {
        err << "zorvik-cli mail: --security takes starttls, tls or none\n";
        return false;
    }
    const QString port = Cli::takeOption(args, QStringLiteral("--port"));
    if (!port.isEmpty()) {
        bool ok = false;
        t.smtp.port = port.toInt(&ok);
        if (!ok || t.smtp.port <= 0 || t.smtp.port > 65535) {
            err << "zorvik-cli mail: --port: 1..65535\n";
            return false;
        }
    } else if (!security.isEmpty()) {
        t.smtp.port = SmtpSettings::defaultPort(t.smtp.security);
    }
    t.smtp.server = Cli::takeOption(args, QStringLiteral("--server"), t.smtp.server);
    t.smtp.user = Cli::takeOption(args, QStringLiteral("--user"), t.smtp.user);
    t.smtp.caFile = Cli::takeOption(args, QStringLiteral("--ca-file"), t.smtp.caFile);
    t.smtp.sender.address = Cli::takeOption(args, QStringLiteral("--from"), t.smtp.sender.address);
    t.smtp.sender.name = Cli::takeOption(args, QStringLiteral("--from-name"), t.smtp.sender.name);
    t.sendmailProgram = Cli::takeOption(args, QStringLiteral("--sendmail"), t.sendmailProgram);
    t.mailProgram = Cli::takeOption(args, QStringLiteral("--mail-program"), t.mailProgram);
    const QString timeout = Cli::takeOption(args, QStringLiteral("--timeout"));
    if (!timeout.isEmpty()) {
        bool ok = false;
        t.smtp.timeoutSeconds = timeout.toInt(&ok);
        if (!ok || t.smtp.timeoutSeconds <= 0) {
            err << "zorvik-cli mail: --timeout: seconds\n";
            return false;
        }
    }
    return true;
}

// The mailing stopped at a message: after some were sent it is incomplete; before, the server
// either refused the login or could not be used at all.
Exit sendingExit(int sent, const QString& error)
{
    if (sent > 0)
        return Exit::Incomplete;
    return SmtpTransport::isLoginRefusal(error) ? Exit::Refused : Exit::Failure;
}

Exit runMail(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    QStringList args = arguments;
    const QString ini = Cli::takeOption(args, QStringLiteral("--settings"));
    const std::unique_ptr<SettingsStore> store =
        ini.isEmpty() ? std::make_unique<SettingsStore>() : std::make_unique<SettingsStore>(ini);
    MailingTransportSettings transport = MailingTransportSettings::read(*store);
    if (!transportOptions(args, transport, err))
        return Exit::Usage;

    MailRecipient::Role role = MailRecipient::To;
    const QString roleText = Cli::takeOption(args, QStringLiteral("--role"));
    if (!roleText.isEmpty() && !parseRole(roleText, role)) {
        err << "zorvik-cli mail: --role takes to, cc or bcc\n";
        return Exit::Usage;
    }
    const bool everyAddress = Cli::takeFlag(args, QStringLiteral("--every-address"));
    QList<MailRecipient> everyMessage;
    for (const QString& r : takeAll(args, QStringLiteral("--to")))
        everyMessage.append(parseRecipient(r, MailRecipient::To));
    for (const QString& r : takeAll(args, QStringLiteral("--cc")))
        everyMessage.append(parseRecipient(r, MailRecipient::Cc));
    for (const QString& r : takeAll(args, QStringLiteral("--bcc")))
        everyMessage.append(parseRecipient(r, MailRecipient::Bcc));

    MailMessage model;
    model.subject = Cli::takeOption(args, QStringLiteral("--subject"));
    const QString bodyFile = Cli::takeOption(args, QStringLiteral("--body"));
    if (!bodyFile.isEmpty() && !readText(bodyFile, model.body, err))
        return Exit::Failure;
    for (const QString& path : takeAll(args, QStringLiteral("--attach"))) {
        const QFileInfo info(path);
        if (!info.isFile() || !info.isReadable()) {
            err << "zorvik-cli: " << path << ": fichier illisible / unreadable file\n";
            return Exit::Failure;
        }
        model.attachments.append(info.absoluteFilePath());
    }
    model.receiptRequested = Cli::takeFlag(args, QStringLiteral("--receipt"));
    int packet = 1;
    const QString packetText = Cli::takeOption(args, QStringLiteral("--packet"));
    if (!packetText.isEmpty()) {
        bool ok = false;
        packet = packetText.toInt(&ok);
        if (!ok || packet < 1 || packet > 20000) {
            err << "zorvik-cli mail: --packet: 1..20000\n";
            return Exit::Usage;
        }
    }
    const bool passwordOnInput = Cli::takeFlag(args, QStringLiteral("--password-stdin"));

    ContactDocument document;
    QList<int> contacts;
    if (args.isEmpty()) {
        err << "zorvik-cli mail: give the contact file\n";
        return Exit::Usage;
    }
    const QString path = args.takeFirst();
    if (!Cli::loadContacts(path, document, err))
        return Exit::Failure;
    if (!chooseContacts(args, document, contacts, err))
        return Exit::Usage;
    for (const QString& arg : std::as_const(args)) {
        err << "zorvik-cli: option inconnue / unknown option: " << arg << '\n';
        return Exit::Usage;
    }

    QList<MailRecipient> recipients;
    const QList<MailingAddress> entries = MailingPlan::addresses(document, contacts);
    const QList<int> firsts = MailingPlan::firstPerContact(entries);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (everyAddress || firsts.contains(int(i)))
            recipients.append(entries[i].recipient(role));
    }
    if (recipients.isEmpty()) {
        err << Cli::text(1147) << '\n';
        return Exit::Usage;
    }
    for (const MailRecipient& r : std::as_const(everyMessage)) {
        if (MailHeaders::normalizeAddress(r.address).isEmpty()) {
            err << "zorvik-cli mail: adresse invalide / invalid address: " << r.address << '\n';
            return Exit::Usage;
        }
    }
    if (!transport.missing().isEmpty()) {
        err << Cli::text(20235) << " (--server, --from)\n";
        return Exit::Usage;
    }
    QString password;
    if (transport.needsPassword()) {
        if (!passwordOnInput) {
            err << "zorvik-cli mail: mot de passe requis / password needed: --password-stdin\n";
            return Exit::Usage;
        }
        password = readPasswordLine();
    }

    const std::unique_ptr<MailTransport> sender = transport.create(password);
    const QList<MailMessage> messages = MailingPlan::messages(model, recipients, everyMessage, packet);
    int sent = 0;
    for (const MailMessage& message : messages) {
        QString error;
        if (!sender->send(message, error)) {
            err << Cli::text(1162) << '\n' << "zorvik-cli mail: " << error << '\n';
            out << StringTable::format(1163, sent) << '\n';
            return sendingExit(sent, error);
        }
        ++sent;
        QStringList to;
        for (const MailRecipient& r : message.recipients)
            to << MailingPlan::rolePrefix(r.role) + r.address;
        out << StringTable::format(1167, sent, messages.size()) << " — " << to.join(QStringLiteral(", ")) << Qt::endl;
    }
    out << StringTable::format(1163, sent) << '\n';
    return Exit::Success;
}

const CliRegistration mailRegistration{CliCommand{
    QStringLiteral("mail"),
    QStringLiteral("FILE.zka (--all | --list NAME | --contact N ...) [--role to|cc|bcc] [--every-address] "
                   "[--to|--cc|--bcc 'NAME <ADDRESS>' ...] [--subject TEXT] [--body FILE] [--attach FILE ...] "
                   "[--receipt] [--packet N] [--transport smtp|sendmail|program] [--server HOST] [--port N] "
                   "[--security starttls|tls|none] [--user NAME] [--password-stdin] [--ca-file FILE] "
                   "[--from ADDRESS] [--from-name NAME] [--sendmail PATH] [--mail-program PATH] [--timeout S] "
                   "[--settings FILE.ini]  one message per packet, one line per message sent"),
    &runMail}};

} // namespace
