// mail: the electronic mailing without a window, for scripts.

#include "Command.h"

#include "app/SettingsStore.h"
#include "app/StringTable.h"
#include "data/ContactFile.h"
#include "messaging/MailHeaders.h"
#include "messaging/MailTransport.h"
#include "messaging/MailingJob.h"
#include "messaging/MailingRecord.h"
#include "messaging/MailingPlan.h"
#include "messaging/MailingTransportSettings.h"
#include "text/WholeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <cstdio>
#include <memory>

namespace {

using Cli::Exit;
using Cli::oneLine;

// "Name <address>" or a bare address.
MailRecipient parseRecipient(const QString& text, MailRecipient::Role role)
{
    // A worked case: "Ann" <X>, quotes included, is 9 characters long with the last < at 6. The
    // name part is "Ann" with its quotes, which come off, and the address is the 9 - 6 - 2 = 1
    // character after the bracket, X.
    const QString t = text.trimmed();
    // The last < is taken, so a < inside the display name stays part of the name.
    const qsizetype open = t.lastIndexOf(u'<');
    if (t.endsWith(u'>') && open >= 0) {
        QString name = t.left(open).trimmed();
        // The length test keeps a name made of a single quote mark from counting as both the
        // opening and the closing one.
        if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"'))
            name = name.mid(1, name.size() - 2);
        return MailRecipient{role, name, t.mid(open + 1, t.size() - open - 2)};
    }
    // Text without the closing bracket becomes the address whole, with an empty name. Its form is
    // not checked here; execute() does that with normalizeAddress.
    return MailRecipient{role, QString(), t};
}

// Case is ignored, so CC and cc are the same. On an unknown word role is left as it was and the
// caller words the error.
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

// A message body is text typed by a person; anything near this size is not one.
constexpr qint64 MaxBodySize = 16 * 1024 * 1024;

// text is set only when the read succeeds. Each failure has been reported on err by the time false
// comes back, so the caller just picks the exit code.
bool readText(const QString& path, QString& text, QTextStream& err)
{
    const WholeFile::Result file = WholeFile::read(path, MaxBodySize);
    switch (file.status) {
    case WholeFile::Status::Ok:
        // Bytes that are not valid UTF-8 do not fail the read; Qt puts replacement characters in
        // their place.
        text = QString::fromUtf8(file.bytes);
        return true;
    case WholeFile::Status::TooLarge:
        Cli::report(err, path, QStringLiteral("fichier trop grand / file too large"));
        return false;
    case WholeFile::Status::CannotOpen:
    // Both cases leave the switch for the shared message below it.
    case WholeFile::Status::ReadError:
        break;
    }
    Cli::report(err, path, QStringLiteral("fichier illisible / cannot be read"));
    return false;
}

// Takes one line from standard input and leaves the rest unused. The result is empty when the
// input cannot be opened or is already at its end.
QString readPasswordLine()
{
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return {};
    QByteArray line = in.readLine();
    // A loop, because a line ending in CR LF loses two characters, first the LF and then the CR.
    // Spaces and tabs stay, since they may belong to the password.
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

// Lays the command line over the stored settings already in t; an option that is not given leaves
// the stored value alone. On false the usage error has been reported and t may be half changed, so
// it must not be used.
bool transportOptions(const Cli::Arguments& args, MailingTransportSettings& t)
{
    // An empty value counts as not given and keeps the transport of the settings; another unknown
    // word is refused.
    const QString kind = args.value(QStringLiteral("transport"));
    if (kind == u"smtp")
        t.kind = MailingTransportSettings::Smtp;
    else if (kind == u"sendmail")
        t.kind = MailingTransportSettings::Sendmail;
    else if (kind == u"program")
        t.kind = MailingTransportSettings::MailProgram;
    else if (!kind.isEmpty()) {
        args.usage(
            QStringLiteral("--transport : smtp, sendmail ou program attendu / smtp, sendmail or program "
                           "expected: ") +
            kind);
        return false;
    }
    const QString security = args.value(QStringLiteral("security"));
    if (security == u"starttls")
        t.smtp.security = SmtpSettings::StartTls;
    else if (security == u"tls")
        t.smtp.security = SmtpSettings::Tls;
    else if (security == u"none")
        t.smtp.security = SmtpSettings::None;
    else if (!security.isEmpty()) {
        args.usage(
            QStringLiteral("--security : starttls, tls ou none attendu / starttls, tls or none expected: ") +
            security);
        return false;
    }
    // An explicit --port wins. Otherwise a --security on the command line also resets the port,
    // because the stored port goes with the stored security: settings with starttls on 587 and
    // --security tls give 465. With neither option the stored port stays.
    if (args.isSet(QStringLiteral("port"))) {
        if (!args.number(QStringLiteral("port"), t.smtp.port, 1, 65535))
            return false;
    } else if (!security.isEmpty()) {
        t.smtp.port = SmtpSettings::defaultPort(t.smtp.security);
    }
    // Each stored value is passed as the default of its own option, so it is written back
    // unchanged when the option is absent.
    t.smtp.server = args.value(QStringLiteral("server"), t.smtp.server);
    t.smtp.user = args.value(QStringLiteral("user"), t.smtp.user);
    t.smtp.caFile = args.value(QStringLiteral("ca-file"), t.smtp.caFile);
    t.smtp.sender.address = args.value(QStringLiteral("from"), t.smtp.sender.address);
    t.smtp.sender.name = args.value(QStringLiteral("from-name"), t.smtp.sender.name);
    t.sendmailProgram = args.value(QStringLiteral("sendmail"), t.sendmailProgram);
    t.mailProgram = args.value(QStringLiteral("mail-program"), t.mailProgram);
    // The last check decides the result. The upper limit is 86400 seconds, one day.
    return args.number(QStringLiteral("timeout"), t.smtp.timeoutSeconds, 1, 24 * 3600);
}

// The constructor declares the options and execute() reads them back by the same names, so a
// renamed option has to change in both places. execute() does its checking before the first
// message leaves, then sends one message at a time.
class MailCommand final : public Cli::Command
{
public:
    MailCommand()
        : Command(
              QStringLiteral("mail"),
              QStringLiteral("mailing électronique : un message par paquet, une ligne par message envoyé / "
                             "electronic mailing: one message per packet, one line per message sent"))
    {
        addPositional({QStringLiteral("FILE.zka"), QStringLiteral("the contact file")});
        // This role applies to the contacts chosen from the file. Recipients given with --to, --cc
        // and --bcc carry the role of their own option.
        addValue(QStringLiteral("role"), QStringLiteral("to|cc|bcc"),
                 QStringLiteral("how the chosen contacts receive the message (default to)"));
        addFlag(QStringLiteral("every-address"),
                QStringLiteral("every e-mail address of a contact, not only the first"));
        addOption(Cli::Option::value(QStringLiteral("to"), QStringLiteral("'NAME <ADDRESS>'"),
                                     QStringLiteral("also to this recipient, in every message (repeatable)"))
                      .makeRepeatable());
        addOption(
            Cli::Option::value(QStringLiteral("cc"), QStringLiteral("'NAME <ADDRESS>'"),
                               QStringLiteral("a copy to this recipient, in every message (repeatable)"))
                .makeRepeatable());
        addOption(Cli::Option::value(
                      QStringLiteral("bcc"), QStringLiteral("'NAME <ADDRESS>'"),
                      QStringLiteral("a blind copy to this recipient, in every message (repeatable)"))
                      .makeRepeatable());
        addValue(QStringLiteral("subject"), QStringLiteral("TEXT"), QStringLiteral("the subject"));
        addValue(QStringLiteral("body"), QStringLiteral("FILE"),
                 QStringLiteral("the text of the message (UTF-8)"));
        addOption(Cli::Option::value(QStringLiteral("attach"), QStringLiteral("FILE"),
                                     QStringLiteral("attach this file (repeatable)"))
                      .makeRepeatable());
        addFlag(QStringLiteral("receipt"), QStringLiteral("ask for a read receipt"));
        addFlag(QStringLiteral("resume"),
                QStringLiteral("go on with the recipients who have not received this mailing yet (who has "
                               "received it is recorded beside the settings); without it, a mailing some "
                               "recipients already have is refused"));
        addValue(QStringLiteral("packet"), QStringLiteral("N"),
                 QStringLiteral("recipients per message, 1 to 20000 (default 1)"));
        addValue(QStringLiteral("transport"), QStringLiteral("smtp|sendmail|program"),
                 QStringLiteral("how the messages leave (default: the settings' choice)"));
        addValue(QStringLiteral("server"), QStringLiteral("HOST"), QStringLiteral("the SMTP server"));
        addValue(QStringLiteral("port"), QStringLiteral("N"),
                 QStringLiteral("the SMTP port (default: the security's: 587, 465 or 25)"));
        addValue(QStringLiteral("security"), QStringLiteral("starttls|tls|none"),
                 QStringLiteral("the SMTP connection's security (default starttls)"));
        addValue(QStringLiteral("user"), QStringLiteral("NAME"), QStringLiteral("the SMTP login"));
        // The password has no value option: an argument could be read in the system's process list
        // and in the shell's history.
        addFlag(QStringLiteral("password-stdin"),
                QStringLiteral("read the SMTP password from standard input"));
        addValue(QStringLiteral("ca-file"), QStringLiteral("FILE"),
                 QStringLiteral("trust the certificates of this PEM file too"));
        addValue(QStringLiteral("from"), QStringLiteral("ADDRESS"), QStringLiteral("the sender's address"));
        addValue(QStringLiteral("from-name"), QStringLiteral("NAME"), QStringLiteral("the sender's name"));
        addValue(QStringLiteral("sendmail"), QStringLiteral("PATH"),
                 QStringLiteral("the local mail system's program (transport sendmail)"));
        addValue(QStringLiteral("mail-program"), QStringLiteral("PATH"),
                 QStringLiteral("the desktop's mail program (transport program)"));
        addValue(QStringLiteral("timeout"), QStringLiteral("S"),
                 QStringLiteral("seconds to wait for the server"));
        // A mailing without a chosen contact is refused, where the printing commands take that to
        // mean every contact.
        addSelectionOptions(Cli::WhenNoneChosen::Refuse);
        addSettingsOption();
        addDataFileOptions();
    }

protected:
    // The order is options, body and attachments, contact file, transport and password, record,
    // and then the sending. Usage errors give Exit::Usage and unreadable files Exit::Failure, in
    // both cases with nothing sent.
    Exit execute(const Cli::Arguments& args, QTextStream& out, QTextStream& err) const override
    {
        // The settings are read first so that transportOptions can put the options over them.
        MailingTransportSettings transport = MailingTransportSettings::read(args.settings());
        if (!transportOptions(args, transport))
            return Exit::Usage;

        MailRecipient::Role role = MailRecipient::To;
        const QString roleText = args.value(QStringLiteral("role"));
        if (!roleText.isEmpty() && !parseRole(roleText, role))
            return args.usage(QStringLiteral("--role : to, cc ou bcc attendu / to, cc or bcc expected: ") +
                              roleText);
        const bool everyAddress = args.isSet(QStringLiteral("every-address"));
        QList<MailRecipient> everyMessage;
        for (const QString& r : args.values(QStringLiteral("to")))
            everyMessage.append(parseRecipient(r, MailRecipient::To));
        for (const QString& r : args.values(QStringLiteral("cc")))
            everyMessage.append(parseRecipient(r, MailRecipient::Cc));
        for (const QString& r : args.values(QStringLiteral("bcc")))
            everyMessage.append(parseRecipient(r, MailRecipient::Bcc));
        // The normalized form serves as a test only; the address goes on as it was typed. One bad
        // address stops the command before the contact file is opened.
        for (const MailRecipient& r : std::as_const(everyMessage)) {
            if (MailHeaders::normalizeAddress(r.address).isEmpty())
                return args.usage(QStringLiteral("adresse invalide / invalid address: ") + r.address);
        }

        // With the default of 1 each message carries a single chosen recipient, beside those of
        // everyMessage.
        int packet = 1;
        if (!args.number(QStringLiteral("packet"), packet, 1, 20000))
            return Exit::Usage;
        MailMessage model;
        model.subject = args.value(QStringLiteral("subject"));
        const QString bodyFile = args.value(QStringLiteral("body"));
        // readText has already said what is wrong with the file. Without --body no text is read
        // and the model's body stays as constructed.
        if (!bodyFile.isEmpty() && !readText(bodyFile, model.body, err))
            return Exit::Failure;
        // Attachments are checked now, so that a mistyped path stops the run before the first
        // message instead of in the middle of the mailing.
        for (const QString& path : args.values(QStringLiteral("attach"))) {
            const QFileInfo info(path);
            if (!info.isFile() || !info.isReadable()) {
                Cli::report(err, path, QStringLiteral("fichier illisible / unreadable file"));
                return Exit::Failure;
            }
            // The absolute path keeps its meaning if the working directory changes.
            model.attachments.append(info.absoluteFilePath());
        }
        model.receiptRequested = args.isSet(QStringLiteral("receipt"));
        const bool passwordOnInput = args.isSet(QStringLiteral("password-stdin"));

        const QString path = args.positional(0);
        Cli::Countries countries(args.countryFiles());
        ContactDocument document;
        if (!Cli::loadContacts(path, document, countries, err))
            return Exit::Failure;
        QList<int> contacts;
        if (!args.chooseContacts(document, contacts))
            return Exit::Usage;

        QList<MailRecipient> recipients;
        // entries is one flat list for the chosen contacts, and firsts holds positions in it. If
        // one contact has two addresses and the next has one, entries has positions 0 to 2 and
        // firsts holds 0 and 2; position 1 is taken only with --every-address.
        const QList<MailingAddress> entries = MailingPlan::addresses(document, contacts);
        const QList<int> firsts = MailingPlan::firstPerContact(entries);
        for (qsizetype i = 0; i < entries.size(); ++i) {
            if (everyAddress || firsts.contains(int(i)))
                recipients.append(entries[i].recipient(role));
        }
        if (recipients.isEmpty())
            return args.usage(
                Cli::text(1147) +
                QStringLiteral(" (aucun abonné choisi n'a d'adresse e-mail / none of the chosen "
                               "contacts has an e-mail address)"));
        // Tested after the options were laid over the settings, so either source can supply the
        // server and the sender.
        if (!transport.missing().isEmpty())
            return args.usage(Cli::text(20235) + QStringLiteral(" (--server, --from)"));
        QString password;
        // Standard input is read only for a transport that needs a password; for the others
        // --password-stdin has no effect and the command does not wait for input.
        if (transport.needsPassword()) {
            if (!passwordOnInput)
                return args.usage(QStringLiteral("mot de passe requis / password needed: --password-stdin"));
            password = readPasswordLine();
        }

        // Who already has this mailing, from an earlier run that was cut short or refused: nobody
        // gets it twice.
        auto record = std::make_shared<MailingRecord>();
        QString recordError;
        // The record is looked up with the model, so subject, body, attachments and receipt have
        // to be filled in by now. If it cannot be opened nothing is sent, since a later run could
        // not tell who already has the mailing.
        if (!MailingRecord::open(MailingRecord::folderFor(args.settings()), model, *record, recordError)) {
            err << "zorvik-cli mail: " << Cli::text(20251).arg(recordError) << '\n';
            return Exit::Failure;
        }
        // Counts only the recipients of this run. With 10 chosen and 3 already served, the run is
        // refused unless --resume is given; with all 10 served it ends in success and sends
        // nothing.
        const qsizetype already = record->received(recipients).size();
        if (already > 0) {
            const QString when = QLocale().toString(record->firstSent().toLocalTime(), QLocale::ShortFormat);
            if (record->notReceived(recipients).isEmpty()) {
                out << Cli::text(20250).arg(when) << '\n';
                return Exit::Success;
            }
            if (!args.isSet(QStringLiteral("resume"))) {
                err << "zorvik-cli mail: déjà envoyé le " << when << " à " << already << " des " << recipients.size()
                    << " destinataires ; --resume continue avec les autres / already sent on " << when << " to "
                    << already << " of the " << recipients.size() << " recipients; --resume goes on with the others\n";
                return Exit::Refused;
            }
        }

        // The job gets the whole recipient list together with the record; the list is not
        // shortened here. The record is shared with the job, and the transport belongs to the
        // shared pointer made here.
        MailingJob job(std::shared_ptr<MailTransport>(transport.create(password)), model, recipients, everyMessage,
                       packet, record);
        // Position in job.messages(). It grows once per accepted message, and the loop ends at the
        // first one that is not accepted, so it stays in step with the job.
        int index = 0;
        // sendNext() starts a message and wait() lets it finish; lastDelivery() is read only after
        // that.
        while (job.sendNext()) {
            job.wait();
            const MailDelivery& delivery = job.lastDelivery();
            // A message can be accepted while some of its recipients are refused. They are
            // reported here and turn the final exit code into Incomplete.
            for (const RefusedRecipient& refused : delivery.refused)
                err << "zorvik-cli mail: " << refused.address << ": " << refused.reason << '\n';
            // The first failed message ends the run. A failed login with nothing sent gives
            // Refused, another failure with nothing sent gives Failure, and a failure after at
            // least one sent message gives Incomplete.
            if (!delivery.accepted) {
                err << "zorvik-cli mail: " << Cli::text(1162) << ": " << delivery.error << '\n';
                out << StringTable::format(1163, job.sent()) << '\n';
                if (delivery.failure == MailDelivery::Failure::Login && job.sent() == 0)
                    return Exit::Refused;
                return job.sent() > 0 ? Exit::Incomplete : Exit::Failure;
            }
            QStringList to;
            for (const MailRecipient& r : job.messages().at(index).recipients)
                to << MailingPlan::rolePrefix(r.role) + r.address;
            ++index;
            // Qt::endl flushes the stream, so a script sees each line as soon as its message has
            // left.
            out << StringTable::format(1167, job.sent(), job.total()) << " — " << to.join(QStringLiteral(", "))
                << Qt::endl;
            // The message has left but could not be noted. Going on would add recipients whom a
            // later run cannot recognise as served, so the run stops here.
            if (!job.recordError().isEmpty()) {
                err << "zorvik-cli mail: " << Cli::text(20251).arg(job.recordError()) << '\n';
                return Exit::Incomplete;
            }
        }
        out << StringTable::format(1163, job.sent()) << '\n';
        return job.refused().isEmpty() ? Exit::Success : Exit::Incomplete;
    }
};

// Constructed before main() runs. The class sits in an unnamed namespace, so this object is what
// makes the command known to the program.
const Cli::Registration<MailCommand> mailRegistration;

} // namespace
