/*
 * Checks outgoing mail from the receiving end: messages go through the SMTP, sendmail and
 * mail-program transports, and what arrived is compared with what was asked for. The SMTP tests
 * start a local server and read back its parsed JSON and raw bytes, while the other two transports
 * run small shell scripts that save their arguments and, for sendmail, the message. Helpers in the
 * unnamed namespace build the settings and recipients and flatten the JSON address lists into
 * comparable strings. In an SMTP test the server has to be started before the settings are built,
 * since its port goes into them. Header folding and quoted-printable encoding are also tested
 * directly, with no transport.
 */
#include "smtpserver_helper.h"

#include "messaging/MailHeaders.h"
#include "messaging/MailProgramTransport.h"
#include "messaging/MailingJob.h"
#include "messaging/MailingPlan.h"
#include "messaging/MimeWriter.h"
#include "messaging/SendmailTransport.h"
#include "messaging/SmtpTransport.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>
#include "TestFiles.h"
#include "TestMain.h"

namespace {

const QString kSubject = QStringLiteral("Réunion d'été — ordre du jour");
// The line holding a lone dot matters: in SMTP such a line ends the message, so the body arrives
// whole only if the dot is escaped or encoded on the way. The accents force a transfer encoding as
// well.
const QString kBody = QStringLiteral("Bonjour,\nvoici l'ordre du jour.\n.\nÀ bientôt\n");

// Gives 5014 bytes: a 14-byte prefix and 5000 computed ones. The prefix mixes a bare LF, a CRLF
// and a line with a lone dot, which a transfer that treats the attachment as text would alter.
QByteArray binaryBytes()
{
    QByteArray bytes;
    for (int i = 0; i < 5000; ++i)
        bytes.append(char((i * 37 + i / 7) & 0xff));
    return bytes.prepend("%PDF-1.4\n\r\n.\r\n");
}

QList<MailRecipient> recipients(int count)
{
    QList<MailRecipient> list;
    for (int i = 1; i <= count; ++i)
        list.append(MailRecipient{MailRecipient::To, QStringLiteral("Contact %1").arg(i), QStringLiteral("r%1@exemple.fr").arg(i)});
    return list;
}

// Baseline without encryption or user name; tests copy it and change only the fields they are
// about. The port must come from a server that is already started.
SmtpSettings plainSettings(int port)
{
    SmtpSettings s;
    s.server = QStringLiteral("127.0.0.1");
    s.port = port;
    s.security = SmtpSettings::None;
    s.sender = MailSender{QStringLiteral("moi@exemple.fr"), QStringLiteral("Hélène Expéditrice")};
    s.timeoutSeconds = 15;
    return s;
}

QStringList names(const QJsonValue& list)
{
    QStringList out;
    for (const QJsonValue& v : list.toArray())
        out << v.toArray().at(0).toString() + u'|' + v.toArray().at(1).toString();
    return out;
}

QStringList strings(const QJsonValue& list)
{
    QStringList out;
    for (const QJsonValue& v : list.toArray())
        out << v.toString();
    return out;
}

// Runs a whole mailing the way the window does: the next message once the previous one is done.
int runJob(MailingJob& job, QString& lastError)
{
    QEventLoop loop;
    // The loop is the context object, so the connection ends with it and the captured references
    // are not used after this function returns. Connecting comes before the first sendNext() so
    // that no result is missed.
    QObject::connect(&job, &MailingJob::messageDone, &loop, [&](bool accepted, const QString& error) {
        lastError = error;
        // The order of the test matters: after a refusal sendNext() is not called at all, so the
        // job stays where it stopped. After an accepted message the loop ends only when sendNext()
        // has nothing more to start.
        if (!accepted || !job.sendNext())
            loop.quit();
    });
    // With nothing to send, no messageDone would come to end the loop, so it is entered only once
    // a message has been started.
    if (job.sendNext())
        loop.exec();
    return job.sent();
}

} // namespace

// Qt Test runs the slots one after the other on a single object. Each SMTP test starts its own
// server, so message numbers begin again at 1 and counts do not carry over.
class TestMailTransport : public QObject
{
    Q_OBJECT

private:
    // Shared by the slots and deleted with the object. File names must therefore not clash between
    // tests, and missingAttachmentFails() relies on nobody creating "absent.pdf" here.
    QTemporaryDir m_dir;

private slots:
    // Follows a whole mailing from plan to server: seven contacts in packets of three make
    // messages of 3, 3 and 1, each also going to the same Cc and Bcc.
    void mailingInPackets()
    {
        SmtpTestServer server;
        QVERIFY2(server.start(), qPrintable(server.error()));

        const QByteArray pdf = binaryBytes();
        MailMessage model;
        model.subject = kSubject;
        model.body = kBody;
        model.receiptRequested = true;
        model.attachments = {TestFiles::write(m_dir.filePath(QStringLiteral("Résumé été.pdf")), pdf)};
        // The comma in "Chef, Équipe" is deliberate: unless the name is quoted or encoded, a
        // parser would read two addresses in the Cc header.
        const QList<MailRecipient> every{
            MailRecipient{MailRecipient::Cc, QStringLiteral("Chef, Équipe"), QStringLiteral("chef@exemple.fr")},
            MailRecipient{MailRecipient::Bcc, QStringLiteral("Archive"), QStringLiteral("archive@exemple.fr")}};
        const QList<MailRecipient> list = recipients(7);
        MailingJob job(std::make_shared<SmtpTransport>(plainSettings(server.port()), QString()),
                       MailingPlan::messages(model, list, every, 3));
        QCOMPARE(job.total(), 3);
        QString error;
        QCOMPARE(runJob(job, error), 3);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(server.count(), 3);

        const QList<QStringList> expectedTo{{"r1", "r2", "r3"}, {"r4", "r5", "r6"}, {"r7"}};
        // The server counts messages from 1 and expectedTo from 0, hence the m - 1 below.
        for (int m = 1; m <= 3; ++m) {
            const QJsonObject msg = server.message(m);
            QStringList to;
            QStringList envelope;
            for (const QString& r : expectedTo[m - 1]) {
                const QString n = r.mid(1);
                to << QStringLiteral("Contact %1|%2@exemple.fr").arg(n, r);
                envelope << r + QStringLiteral("@exemple.fr");
            }
            QCOMPARE(names(msg[u"to"]), to);
            QCOMPARE(names(msg[u"cc"]), QStringList{QStringLiteral("Chef, Équipe|chef@exemple.fr")});
            // The envelope lists To, then Cc, then Bcc, and the comparison is sensitive to that
            // order. Message 3 thus expects r7, chef, archive.
            envelope << QStringLiteral("chef@exemple.fr") << QStringLiteral("archive@exemple.fr");
            QCOMPARE(strings(msg[u"rcpt_tos"]), envelope);
            QVERIFY(!msg[u"has_bcc_header"].toBool());
            // The hidden recipient may appear in the envelope only. Searching the raw bytes also
            // catches the address in places the has_bcc_header flag does not cover.
            QVERIFY(!server.raw(m).contains("archive@"));
            QCOMPARE(msg[u"mail_from"].toString(), QStringLiteral("moi@exemple.fr"));
            QCOMPARE(names(msg[u"from"]), QStringList{QStringLiteral("Hélène Expéditrice|moi@exemple.fr")});
            QCOMPARE(msg[u"subject"].toString(), kSubject);
            QVERIFY(msg[u"receipt_to"].toString().contains(QStringLiteral("moi@exemple.fr")));
            QVERIFY(!msg[u"date"].toString().isEmpty());
            QVERIFY(msg[u"message_id"].toString().endsWith(QStringLiteral("@exemple.fr>")));
            QCOMPARE(msg[u"mime_version"].toString(), QStringLiteral("1.0"));
            // Line endings are brought back to LF and the ends trimmed, so only the text itself
            // counts, including the lone dot in its middle.
            QCOMPARE(msg[u"body"].toString().replace(QStringLiteral("\r\n"), QStringLiteral("\n")).trimmed(),
                     kBody.trimmed());
            const QJsonArray attachments = msg[u"attachments"].toArray();
            QCOMPARE(attachments.size(), 1);
            QCOMPARE(attachments[0][u"filename"].toString(), QStringLiteral("Résumé été.pdf"));
            QCOMPARE(attachments[0][u"content_type"].toString(), QStringLiteral("application/pdf"));
            QCOMPARE(QByteArray::fromBase64(attachments[0][u"data"].toString().toLatin1()), pdf);
            QCOMPARE(msg[u"defects"].toArray().size(), 0);
            // The accented subject, names, body and file name must all have been encoded, as must
            // the binary attachment; one raw byte above 127 would fail this.
            QVERIFY(msg[u"raw_is_ascii"].toBool());
        }
    }

    void noAttachmentNoReceipt()
    {
        SmtpTestServer server;
        QVERIFY2(server.start(), qPrintable(server.error()));
        MailMessage m;
        m.subject = QStringLiteral("Plain subject");
        m.body = QStringLiteral("x");
        m.recipients = recipients(1);
        SmtpSettings s = plainSettings(server.port());
        s.sender.name.clear();
        SmtpTransport transport(s, QString());
        QString error;
        QVERIFY2(transport.send(m, error), qPrintable(error));
        const QJsonObject msg = server.message(1);
        QCOMPARE(msg[u"attachments"].toArray().size(), 0);
        // isNull() is true for a JSON null but not for a missing key, so the parser must have
        // reported the header explicitly as absent.
        QVERIFY(msg[u"receipt_to"].isNull());
        QCOMPARE(msg[u"subject"].toString(), m.subject);
        QCOMPARE(names(msg[u"from"]), QStringList{QStringLiteral("|moi@exemple.fr")});
    }

    // A refused message stops the mailing: what was sent stays counted.
    void refusalStops()
    {
        SmtpTestServer server;
        // The server refuses message 2. Of the packets of 3, 3 and 1, the first is delivered, the
        // second gets the 554 reply and the third is never tried, which leaves sent() at 1 and the
        // job unfinished.
        QVERIFY2(server.start({QStringLiteral("--refuse"), QStringLiteral("2")}), qPrintable(server.error()));
        MailMessage model;
        model.subject = QStringLiteral("x");
        MailingJob job(std::make_shared<SmtpTransport>(plainSettings(server.port()), QString()),
                       MailingPlan::messages(model, recipients(7), {}, 3));
        QString error;
        QCOMPARE(runJob(job, error), 1);
        QVERIFY(error.contains(QStringLiteral("554")));
        QCOMPARE(server.count(), 1);
        QVERIFY(!job.finished());
    }

    // Line breaks inside a subject or a name must not start a new header line. Both the header
    // flag and the envelope are checked, since an extra Bcc could show in either.
    void hostileTextsCannotAddHeaders()
    {
        SmtpTestServer server;
        QVERIFY2(server.start(), qPrintable(server.error()));
        MailMessage m;
        m.subject = QStringLiteral("Bonjour\r\nBcc: espion@exemple.fr");
        m.recipients = {MailRecipient{MailRecipient::To, QStringLiteral("Nom\r\nBcc: espion@exemple.fr"),
                                      QStringLiteral("r@exemple.fr")}};
        SmtpTransport transport(plainSettings(server.port()), QString());
        QString error;
        QVERIFY2(transport.send(m, error), qPrintable(error));
        const QJsonObject msg = server.message(1);
        QVERIFY(!msg[u"has_bcc_header"].toBool());
        QCOMPARE(strings(msg[u"rcpt_tos"]), QStringList{QStringLiteral("r@exemple.fr")});
        // CR and LF each become one space, which is why two spaces stand between "Bonjour" and
        // "Bcc:". The rest of the text is kept as ordinary subject text.
        QCOMPARE(msg[u"subject"].toString(), QStringLiteral("Bonjour  Bcc: espion@exemple.fr"));
    }

    // Each row would mean something other than one mailbox once placed in a command: a second RCPT
    // line, a closed and reopened bracket, a program option, or two addresses joined by a comma.
    void invalidAddressesRefusedBeforeSending_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("line break") << "a@b.fr\r\nRCPT TO:<x@y.fr>";
        QTest::newRow("brackets") << "a@b.fr> <x@y.fr";
        QTest::newRow("no at sign") << "exemple.fr";
        QTest::newRow("space") << "a b@exemple.fr";
        QTest::newRow("option-like") << "-oQ/tmp@exemple.fr";
        QTest::newRow("comma") << "a@b.fr,c@d.fr";
    }
    void invalidAddressesRefusedBeforeSending()
    {
        QFETCH(QString, address);
        SmtpTestServer server;
        QVERIFY2(server.start(), qPrintable(server.error()));
        MailMessage m;
        m.recipients = {MailRecipient{MailRecipient::To, QString(), address}};
        SmtpTransport transport(plainSettings(server.port()), QString());
        QString error;
        QVERIFY(!transport.send(m, error));
        // The error must quote the address exactly as given, line break included, so the user can
        // find the entry to correct. The zero count below shows that the message was not
        // delivered.
        QVERIFY(error.contains(address));
        QCOMPARE(server.count(), 0);
    }

    // A name cut into several encoded words is cut between words, the space kept at the end of
    // the first: a reader that shows the encoded words apart never shows "Bes" and "ançon".
    void encodedWordsKeepWordsWhole_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("town") << QStringLiteral("Office de tourisme de Besançon et de Franche-Comté");
        QTest::newRow("many short words") << QStringLiteral("Élise à Noël où l'été dû à ça est là près de chez nous");
        // Here a cut inside the word cannot be avoided: 70 letters of two bytes make 140 bytes, or
        // 188 Base64 characters, while an encoded word may have 75 characters in all.
        QTest::newRow("one word too long") << QString(70, u'é');
    }
    void encodedWordsKeepWordsWhole()
    {
        QFETCH(QString, name);
        const QByteArray header = MailHeaders::mailbox(name, "a@exemple.fr", 6);
        QStringList words;
        // The marker is 10 characters long, so the Base64 text starts at at + 10 and runs to the
        // next "?=", a pair Base64 itself cannot contain. Each word is decoded on its own: a
        // letter whose two bytes were split between words would come out damaged and the joined
        // text would differ from the name.
        for (qsizetype at = header.indexOf("=?UTF-8?B?"); at >= 0; at = header.indexOf("=?UTF-8?B?", at + 1)) {
            const qsizetype end = header.indexOf("?=", at + 10);
            QVERIFY(end > at);
            words << QString::fromUtf8(QByteArray::fromBase64(header.mid(at + 10, end - at - 10)));
        }
        // A single encoded word would leave no cut to examine.
        QVERIFY2(words.size() > 1, header.constData());
        QCOMPARE(words.join(QString()), name);
        // The last word has no following cut, so it is exempt from the trailing space. The name
        // without any space can only be cut inside its one word and skips this check.
        if (name.contains(u' ')) {
            for (qsizetype i = 0; i + 1 < words.size(); ++i)
                QVERIFY2(words[i].endsWith(u' '), qPrintable(words.join(u'|')));
        }
        // Splitting at LF leaves the CR on each line, hence 78 characters plus one.
        for (const QByteArray& line : header.split('\n'))
            QVERIFY2(line.size() <= 78 + 1, line.constData());
    }

    // A UTF-8 text file says so; a text in another code page is not given a charset it lacks.
    void textAttachmentCharset()
    {
        SmtpTestServer server;
        QVERIFY2(server.start(), qPrintable(server.error()));
        MailMessage m;
        m.subject = QStringLiteral("Textes");
        m.recipients = recipients(1);
        // The second file holds single-byte accents: 0xE9 followed by "u" is not valid UTF-8, so
        // the content itself, not the extension, tells the two files apart.
        m.attachments = {TestFiles::write(m_dir.filePath(QStringLiteral("programme.txt")), QStringLiteral("Réunion à 9 h, café offert.\n").toUtf8()),
                         TestFiles::write(m_dir.filePath(QStringLiteral("ancien.txt")), QByteArray("R\xe9union \xe0 9 h\n"))};
        SmtpTransport transport(plainSettings(server.port()), QString());
        QString error;
        QVERIFY2(transport.send(m, error), qPrintable(error));
        // The headers of each attached part.
        QByteArray utf8Part;
        QByteArray otherPart;
        const QByteArray raw = server.raw(1);
        // Walks the multipart boundaries, which start with "--" on a new line. Each head runs from
        // there to the first empty line, so a file name is matched against its own part's headers;
        // 4 is the length of the searched text.
        for (qsizetype at = raw.indexOf("\r\n--"); at >= 0; at = raw.indexOf("\r\n--", at + 4)) {
            const QByteArray head = raw.mid(at, raw.indexOf("\r\n\r\n", at + 4) - at);
            if (head.contains("programme.txt"))
                utf8Part = head;
            else if (head.contains("ancien.txt"))
                otherPart = head;
        }
        QVERIFY2(utf8Part.contains("Content-Type: text/plain; charset=utf-8; name=\"programme.txt\""), utf8Part.constData());
        // The exact text leaves no room for a charset between the type and the name, so a guessed
        // charset would fail here.
        QVERIFY2(otherPart.contains("Content-Type: text/plain; name=\"ancien.txt\""), otherPart.constData());
        // The receiving side reads the accented text back.
        const QJsonArray attachments = server.message(1)[u"attachments"].toArray();
        QCOMPARE(QByteArray::fromBase64(attachments.at(0)[u"data"].toString().toLatin1()),
                 QStringLiteral("Réunion à 9 h, café offert.\n").toUtf8());
    }

    void longInternationalSubject()
    {
        SmtpTestServer server;
        QVERIFY2(server.start(), qPrintable(server.error()));
        MailMessage m;
        // The emoji takes two UTF-16 units and four UTF-8 bytes, and the letters around it two
        // bytes each. If folding cut through any of them, the subject would not read back equal.
        m.subject = QString(120, u'é') + QStringLiteral(" 😀 ") + QString(130, u'ж');
        const QString name = QStringLiteral("Jérôme Élisabeth Müller-Lüdenscheidt");
        // The accented domain must travel in its ASCII form, so bücher.example is expected back as
        // xn--bcher-kva.example, while the display name keeps its accents.
        m.recipients = {MailRecipient{MailRecipient::To, name, QStringLiteral("r@bücher.example")},
                        MailRecipient{MailRecipient::Cc, QString(80, u'ß'), QStringLiteral("s@exemple.fr")}};
        SmtpTransport transport(plainSettings(server.port()), QString());
        QString error;
        QVERIFY2(transport.send(m, error), qPrintable(error));
        const QJsonObject msg = server.message(1);
        QCOMPARE(msg[u"subject"].toString(), m.subject);
        QCOMPARE(names(msg[u"to"]), QStringList{name + QStringLiteral("|r@xn--bcher-kva.example")});
        // A name too long for one encoded word is cut into several, which Python's parser joins
        // with spaces (whitespace between encoded words is to be ignored): compare without them.
        QCOMPARE(names(msg[u"cc"]).value(0).remove(u' '), QString(80, u'ß') + QStringLiteral("|s@exemple.fr"));
        QCOMPARE(msg[u"defects"].toArray().size(), 0);
        // Our headers are folded to 78 characters (and the CR); libcurl's own stay within 998.
        for (const QByteArray& line : server.raw(1).split('\n')) {
            // Folded continuation lines begin with a space, so they fall under the strict limit
            // along with the first line of each of the three headers. The others, From among them,
            // get the wide one.
            const bool ours = line.startsWith("Subject:") || line.startsWith("To:") || line.startsWith("Cc:")
                              || line.startsWith(" ");
            QVERIFY2(line.size() <= (ours ? 78 + 1 : 998 + 1), line.constData());
        }
    }

    // Three attempts against one server: right password, wrong password, then right password
    // without the authority file. Only the first may deliver, so the count is 1 both after it and
    // at the end.
    void startTlsWithLogin()
    {
        QString cert;
        QString key;
        QVERIFY(SmtpTestServer::makeCertificate(m_dir.path(), cert, key));
        SmtpTestServer server;
        QVERIFY2(server.start({"--mode", "starttls", "--cert", cert, "--key", key, "--user", "moi", "--password",
                               "s3cret àé"}),
                 qPrintable(server.error()));
        SmtpSettings s = plainSettings(server.port());
        s.server = QStringLiteral("localhost");
        s.security = SmtpSettings::StartTls;
        s.user = QStringLiteral("moi");
        // The server's own certificate serves as the authority file, which lets the client verify
        // it without the system's store.
        s.caFile = cert;
        MailMessage m;
        m.subject = QStringLiteral("tls");
        m.recipients = recipients(1);
        QString error;
        {
            SmtpTransport transport(s, QStringLiteral("s3cret àé"));
            QVERIFY2(transport.send(m, error), qPrintable(error));
        }
        QCOMPARE(server.count(), 1);
        {
            SmtpTransport transport(s, QStringLiteral("faux"));
            QVERIFY(!transport.send(m, error));
            QVERIFY2(SmtpTransport::isLoginRefusal(error), qPrintable(error));
        }
        // Without the certificate's authority the server is not trusted.
        s.caFile.clear();
        {
            SmtpTransport transport(s, QStringLiteral("s3cret àé"));
            QVERIFY(!transport.send(m, error));
            QVERIFY(!error.isEmpty());
            // error still holds the login refusal from the block before, so this also shows that
            // send() replaced it. A certificate problem must not be reported as a wrong password.
            QVERIFY(!SmtpTransport::isLoginRefusal(error));
        }
        QCOMPARE(server.count(), 1);
    }

    // With this mode the TLS handshake comes before any SMTP exchange, unlike STARTTLS, which
    // upgrades a connection opened in clear. No user is set, so no login takes part.
    void implicitTls()
    {
        QString cert;
        QString key;
        QVERIFY(SmtpTestServer::makeCertificate(m_dir.path(), cert, key));
        SmtpTestServer server;
        QVERIFY2(server.start({"--mode", "tls", "--cert", cert, "--key", key}), qPrintable(server.error()));
        SmtpSettings s = plainSettings(server.port());
        s.security = SmtpSettings::Tls;
        s.caFile = cert;
        MailMessage m;
        m.recipients = recipients(2);
        SmtpTransport transport(s, QString());
        QString error;
        QVERIFY2(transport.send(m, error), qPrintable(error));
        QCOMPARE(strings(server.message(1)[u"rcpt_tos"]).size(), 2);
    }

    // A server that insists on STARTTLS is not talked to in clear, and a plain server is not
    // accepted when STARTTLS is asked for.
    void securityIsEnforced()
    {
        SmtpTestServer server;
        QVERIFY2(server.start(), qPrintable(server.error()));
        SmtpSettings s = plainSettings(server.port());
        // The server was started without a TLS mode. The send has to fail rather than carry on
        // unencrypted, and the zero count shows that no message got through.
        s.security = SmtpSettings::StartTls;
        MailMessage m;
        m.recipients = recipients(1);
        SmtpTransport transport(s, QString());
        QString error;
        QVERIFY(!transport.send(m, error));
        QCOMPARE(server.count(), 0);
    }

    void unreachableServer()
    {
        // The port outlives the server: leaving the inner scope destroys the server, and the
        // number then points to a port that was just given up.
        int port = 0;
        {
            SmtpTestServer server;
            QVERIFY2(server.start(), qPrintable(server.error()));
            port = server.port();
        }
        MailMessage m;
        m.recipients = recipients(1);
        SmtpTransport transport(plainSettings(port), QString());
        QString error;
        QVERIFY(!transport.send(m, error));
        QVERIFY(!error.isEmpty());
    }

    void missingAttachmentFails()
    {
        SmtpTestServer server;
        QVERIFY2(server.start(), qPrintable(server.error()));
        MailMessage m;
        m.recipients = recipients(1);
        m.attachments = {m_dir.filePath(QStringLiteral("absent.pdf"))};
        SmtpTransport transport(plainSettings(server.port()), QString());
        QString error;
        QVERIFY(!transport.send(m, error));
        // The whole message is given up: the server must not receive a copy that lacks the file.
        QCOMPARE(server.count(), 0);
    }

    void sendmail()
    {
        QTemporaryDir dir;
        // The script writes its arguments, each ended by a NUL, to a file named after itself with
        // ".args", and its standard input to ".msg". NUL separators keep arguments with spaces or
        // line breaks apart. Its exit code is 0 unless SENDMAIL_EXIT says otherwise.
        const QString script = TestFiles::write(dir.filePath(QStringLiteral("sendmail")), "#!/bin/sh\nprintf '%s\\0' \"$@\" > \"$0.args\"\ncat > \"$0.msg\"\nexit ${SENDMAIL_EXIT:-0}\n");
        // Adds the owner's execute bit to the existing permissions; the transport starts the
        // script as a program.
        QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner);
        const QByteArray pdf = binaryBytes();
        MailMessage m;
        m.subject = kSubject;
        m.body = kBody;
        m.receiptRequested = true;
        m.attachments = {TestFiles::write(dir.filePath(QStringLiteral("Résumé été.pdf")), pdf)};
        m.recipients = {MailRecipient{MailRecipient::To, QStringLiteral("Léa Martin"), QStringLiteral("lea@exemple.fr")},
                        MailRecipient{MailRecipient::Cc, QString(), QStringLiteral("cc@exemple.fr")},
                        MailRecipient{MailRecipient::Bcc, QStringLiteral("Caché"), QStringLiteral("cache@exemple.fr")}};
        SendmailTransport transport(MailSender{QStringLiteral("moi@exemple.fr"), QStringLiteral("Moi")}, script);
        QString error;
        QVERIFY2(transport.send(m, error), qPrintable(error));

        QFile args(script + QStringLiteral(".args"));
        QVERIFY(args.open(QIODevice::ReadOnly));
        // "--" closes the options, so what follows is read as addresses. The Bcc address is passed
        // here, which is how it gets its copy though the message has no such header. The final NUL
        // makes split() return an extra empty item, which mid() leaves out.
        QCOMPARE(args.readAll().split('\0').mid(0, 7),
                 (QList<QByteArray>{"-oi", "-f", "moi@exemple.fr", "--", "lea@exemple.fr", "cc@exemple.fr",
                                    "cache@exemple.fr"}));
        const QJsonObject msg = SmtpTestServer::parse(script + QStringLiteral(".msg"));
        QCOMPARE(msg[u"subject"].toString(), kSubject);
        QCOMPARE(names(msg[u"to"]), QStringList{QStringLiteral("Léa Martin|lea@exemple.fr")});
        QCOMPARE(names(msg[u"cc"]), QStringList{QStringLiteral("|cc@exemple.fr")});
        QVERIFY(!msg[u"has_bcc_header"].toBool());
        QVERIFY(msg[u"receipt_to"].toString().contains(QStringLiteral("moi@exemple.fr")));
        QCOMPARE(msg[u"body"].toString().replace(QStringLiteral("\r\n"), QStringLiteral("\n")), kBody);
        const QJsonArray attachments = msg[u"attachments"].toArray();
        QCOMPARE(attachments.size(), 1);
        QCOMPARE(attachments[0][u"filename"].toString(), QStringLiteral("Résumé été.pdf"));
        QCOMPARE(QByteArray::fromBase64(attachments[0][u"data"].toString().toLatin1()), pdf);
        QCOMPARE(msg[u"defects"].toArray().size(), 0);

        // The child process inherits the variable, so the same script now exits with 75. That must
        // count as a failure and the code must appear in the error; the variable is removed right
        // after the call.
        qputenv("SENDMAIL_EXIT", "75");
        QVERIFY(!transport.send(m, error));
        qunsetenv("SENDMAIL_EXIT");
        QVERIFY(error.contains(QStringLiteral("75")));
        // A path at which no program exists: failing to start must be reported like any other
        // failure.
        SendmailTransport missing(MailSender{}, dir.filePath(QStringLiteral("absent")));
        QVERIFY(!missing.send(m, error));
    }

    // The rows aim at the encoding's special cases: a line that needs soft breaks, dots at line
    // starts and literal equals signs, blanks before a line end, and multi-byte letters (11 bytes
    // repeated 30 times, 330 in all).
    void quotedPrintable_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("long line") << QByteArray(200, 'a');
        QTest::newRow("equals and dots") << QByteArray(".\r\n=.=\r\n.");
        QTest::newRow("trailing spaces") << QByteArray("a  \r\nb\t");
        QTest::newRow("utf-8") << QStringLiteral("été àç ").repeated(30).toUtf8();
    }
    void quotedPrintable()
    {
        QFETCH(QByteArray, text);
        const QByteArray encoded = MimeWriter::quotedPrintable(text);
        for (const QByteArray& line : encoded.split('\n')) {
            // Quoted-printable allows 76 characters a line; the CR left by the split makes 77.
            QVERIFY(line.size() <= 77);
            // No encoded line may begin with a dot, not even where the text has one, so SMTP's
            // rule about leading dots never comes into play.
            QVERIFY(!line.startsWith('.'));
        }
        // Decoding by hand: soft breaks vanish, =XX are bytes.
        QByteArray decoded;
        for (qsizetype i = 0; i < encoded.size(); ++i) {
            // Soft breaks must be tested first: the next branch would read the CR and LF as
            // hexadecimal digits and add a NUL byte.
            if (encoded[i] == '=' && encoded.mid(i + 1, 2) == "\r\n") {
                i += 2;
            } else if (encoded[i] == '=') {
                decoded += char(encoded.mid(i + 1, 2).toInt(nullptr, 16));
                // Together with the loop's own step this passes over three characters: "=3D"
                // yields one "=" and the loop goes on after the "D".
                i += 2;
            } else {
                decoded += encoded[i];
            }
        }
        QCOMPARE(decoded, text);
    }

    // Values that look like options or shell code must reach the program as plain arguments,
    // unchanged and undivided.
    void mailProgramArguments()
    {
        QTemporaryDir dir;
        const QString script = TestFiles::write(dir.filePath(QStringLiteral("xdg-email")), "#!/bin/sh\nprintf '%s\\0' \"$@\" > \"$0.args\"\n");
        QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner);
        MailMessage m;
        m.subject = QStringLiteral("-s sujet");
        m.body = QStringLiteral("corps $(id)");
        // The test does not create this file; only its path is handed over, and the space in it
        // must not split the argument.
        m.attachments = {QStringLiteral("/tmp/a b.pdf")};
        m.recipients = {MailRecipient{MailRecipient::To, QStringLiteral("-x Nom"), QStringLiteral("a@exemple.fr")},
                        MailRecipient{MailRecipient::Cc, QString(), QStringLiteral("c@exemple.fr")},
                        MailRecipient{MailRecipient::Bcc, QStringLiteral("Dupont, Jean"), QStringLiteral("b@exemple.fr")}};
        MailProgramTransport transport(script);
        QString error;
        QVERIFY2(transport.send(m, error), qPrintable(error));
        QFile args(script + QStringLiteral(".args"));
        QVERIFY(args.open(QIODevice::ReadOnly));
        QStringList got;
        for (const QByteArray& a : args.readAll().split('\0'))
            got << QString::fromUtf8(a);
        // The To recipient comes last, after the options, and its quoted name makes the argument
        // begin with a quote instead of a dash. The subject may start with "-s" because it follows
        // --subject, and "$(id)" arrives unexpanded. The closing empty string comes from the NUL
        // after the last argument.
        QCOMPARE(got, (QStringList{"--utf8", "--subject", "-s sujet", "--body", "corps $(id)", "--cc", "c@exemple.fr",
                                   "--bcc", "\"Dupont, Jean\" <b@exemple.fr>", "--attach", "/tmp/a b.pdf",
                                   "\"-x Nom\" <a@exemple.fr>", ""}));
    }
};

ZORVIK_TEST_GUILESS_MAIN(TestMailTransport)
#include "tst_mailtransport.moc"
