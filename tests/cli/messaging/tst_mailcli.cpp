/*
 * Runs the mail command against a local SMTP test server, or a script standing in for sendmail,
 * and compares what arrived with the exit code and the printed text. The tests share one contact
 * file, but each has its own settings, because a mailing already received is remembered beside
 * them and would change the next result. The exit codes are part of what is checked: 1 for an
 * unreadable body, 2 for arguments that cannot be used, 3 for a repeated mailing or a failed
 * login, 4 for a mailing that did not reach everyone.
 */
#include "../../core/messaging/smtpserver_helper.h"
#include "CliRunner.h"

#include "data/ContactFile.h"

#include "ContactBuilder.h"
#include "TestMain.h"
#include <QDir>
#include <QJsonArray>
#include <QTest>

namespace {

using Run = CliRun;

} // namespace

class TestMailCli : public QObject
{
    Q_OBJECT

private:
    // Holds everything the tests write, and is removed with the object after the last of them.
    QTemporaryDir m_dir;
    QString m_file;
    // Set anew by init() before each test and each data row. Runs within one test share it, which
    // is what lets a later run know about an earlier one.
    QString m_ini;
    int m_test = 0;

    // Options for plain SMTP to the test server on this machine. They follow the command's own
    // arguments, and carry m_ini so that no run touches the user's settings.
    QStringList smtp(int port) const
    {
        return {QStringLiteral("--settings"), m_ini, QStringLiteral("--transport"), QStringLiteral("smtp"),
                QStringLiteral("--server"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"), QString::number(port),
                QStringLiteral("--security"), QStringLiteral("none"), QStringLiteral("--from"), QStringLiteral("moi@exemple.fr")};
    }

    // The contact file yields seven recipients, r1 to r7, so packets of three make messages of 3,
    // 3 and 1. Runs given the same subject count as the same mailing, which the resume test
    // depends on.
    QStringList allInPacketsOfThree(const QString& subject) const
    {
        return {QStringLiteral("mail"), m_file, QStringLiteral("--all"), QStringLiteral("--packet"), QStringLiteral("3"),
                QStringLiteral("--subject"), subject};
    }

    // Reads the envelope, not the headers: this is who the server was really asked to deliver to,
    // blind copies included.
    static QStringList recipientsOf(const QJsonObject& message)
    {
        QStringList addresses;
        for (const QJsonValue& to : message[u"rcpt_tos"].toArray())
            addresses << to.toString();
        return addresses;
    }

private slots:
    // Contacts 0 to 6 are Nom1 to Nom7, and 7 is Sans; the --contact numbers in the tests rely on
    // this order. Nom1 alone has a second address, r1bis, to tell one address per contact from
    // every address.
    void initTestCase()
    {
        ContactDocument doc;
        CListe amis;
        amis.name = QStringLiteral("Amis");
        amis.bit = 1;
        doc.lists = {amis};
        for (int i = 1; i <= 7; ++i) {
            QStringList emails{QStringLiteral("r%1@exemple.fr").arg(i)};
            if (i == 1)
                emails << QStringLiteral("r1bis@exemple.fr");
            // Only Nom1 and Nom2 get the value that matches the bit of Amis; the other five belong
            // to no list.
            doc.insertContact(
                ContactBuilder(QStringLiteral("Nom%1").arg(i)).emails(emails).lists(i <= 2 ? 1 : 0));
        }
        // In the list but without an address: it must add no recipient to --all or --list, and it
        // is the contact that the errors test chooses alone.
        doc.insertContact(ContactBuilder(QStringLiteral("Sans")).emails({}).lists(1));
        m_file = m_dir.filePath(QStringLiteral("carnet.zka"));
        QCOMPARE(ContactFile::save(m_file, doc), ContactFile::Result::Ok);
    }

    // Settings of its own for each test: who has received a mailing is recorded beside them.
    void init()
    {
        const QString folder = m_dir.filePath(QStringLiteral("settings-%1").arg(++m_test));
        QVERIFY(QDir().mkpath(folder));
        m_ini = folder + QStringLiteral("/settings.ini");
    }

    // One refused recipient does not stop the mailing: r2 drops out of the first message, which
    // still goes to r1 and r3, and the other two messages follow. The exit code is nevertheless 4,
    // with the address and the server's reply on the error output.
    void refusedRecipientIsLeftOut()
    {
        SmtpTestServer server;
        QVERIFY2(server.start({QStringLiteral("--refuse-rcpt"), QStringLiteral("r2@exemple.fr")}),
                 qPrintable(server.error()));
        const Run r = runCli(allInPacketsOfThree(QStringLiteral("Refus")) + smtp(server.port()));
        QCOMPARE(r.exitCode, 4);
        QVERIFY2(r.err.contains(QStringLiteral("r2@exemple.fr")) && r.err.contains(QStringLiteral("550")), qPrintable(r.err));
        QCOMPARE(server.count(), 3);
        QCOMPARE(recipientsOf(server.message(1)),
                 (QStringList{QStringLiteral("r1@exemple.fr"), QStringLiteral("r3@exemple.fr")}));
    }

    // A mailing cut short goes on with those who have not received it, and only with --resume.
    void resumeGoesOnWithTheOthers()
    {
        {
            // This server refuses the second message, so only r1, r2 and r3 have received the
            // mailing when the run ends.
            SmtpTestServer refusing;
            QVERIFY2(refusing.start({QStringLiteral("--refuse"), QStringLiteral("2")}), qPrintable(refusing.error()));
            const Run first = runCli(allInPacketsOfThree(QStringLiteral("Reprise")) + smtp(refusing.port()));
            QCOMPARE(first.exitCode, 4);
            QCOMPARE(refusing.count(), 1);
        }
        SmtpTestServer server;
        QVERIFY2(server.start(), qPrintable(server.error()));
        // The same mailing without --resume is turned down before anything is sent, even to those
        // who have not had it.
        const Run again = runCli(allInPacketsOfThree(QStringLiteral("Reprise")) + smtp(server.port()));
        QCOMPARE(again.exitCode, 3);
        QVERIFY2(again.err.contains(QStringLiteral("--resume")), qPrintable(again.err));
        QCOMPARE(server.count(), 0);

        const Run resumed = runCli(allInPacketsOfThree(QStringLiteral("Reprise")) + QStringList{QStringLiteral("--resume")}
                                   + smtp(server.port()));
        QVERIFY2(resumed.exitCode == 0, qPrintable(resumed.err));
        // Four recipients are left, and packets of three split them into r4 to r6, then r7.
        QCOMPARE(server.count(), 2);
        const QStringList sent = recipientsOf(server.message(1)) + recipientsOf(server.message(2));
        QCOMPARE(sent, (QStringList{QStringLiteral("r4@exemple.fr"), QStringLiteral("r5@exemple.fr"),
                                    QStringLiteral("r6@exemple.fr"), QStringLiteral("r7@exemple.fr")}));

        // With nobody left, resuming again is a success that sends nothing, so the server's count
        // stays at 2.
        const Run done = runCli(allInPacketsOfThree(QStringLiteral("Reprise")) + QStringList{QStringLiteral("--resume")}
                                + smtp(server.port()));
        QVERIFY2(done.exitCode == 0, qPrintable(done.err));
        QVERIFY(done.out.contains(QStringLiteral("ont déjà reçu ce message")));
        QCOMPARE(server.count(), 2);
    }

    // Follows one complete mailing from the options to the parsed messages: packets, accented
    // subject and file name, binary attachment, blind copy and receipt.
    void mailingInPackets()
    {
        SmtpTestServer server;
        QVERIFY2(server.start(), qPrintable(server.error()));
        const QString body = m_dir.filePath(QStringLiteral("corps.txt"));
        {
            // The inner block closes the file, so its content is on disk before the command reads
            // it.
            QFile f(body);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("Bonjour à tous\n");
        }
        const QString attachment = m_dir.filePath(QStringLiteral("pièce jointe.bin"));
        {
            QFile f(attachment);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The length is given because the first byte is zero, which would otherwise end the
            // string. Bytes such as 00 and FF show that the attachment is not treated as text.
            f.write(QByteArray("\x00\x01\xff\xfe", 4).repeated(100));
        }
        const Run r = runCli(QStringList{QStringLiteral("mail"), m_file, QStringLiteral("--all"), QStringLiteral("--packet"),
                                         QStringLiteral("3"), QStringLiteral("--subject"), QStringLiteral("Fête d'été"),
                                         QStringLiteral("--body"), body, QStringLiteral("--attach"), attachment,
                                         QStringLiteral("--bcc"), QStringLiteral("Archive <archive@exemple.fr>"),
                                         QStringLiteral("--receipt")}
                             + smtp(server.port()));
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const QStringList lines = r.out.trimmed().split(u'\n');
        // One progress line for each of the three messages, then the total.
        QCOMPARE(lines.size(), 4);
        QVERIFY(lines[0].startsWith(QStringLiteral("Messages envoyés: 1 sur 3")));
        QVERIFY(lines[2].contains(QStringLiteral("r7@exemple.fr")));
        QCOMPARE(lines[3], QStringLiteral("3 messages ont été envoyés."));
        QCOMPARE(server.count(), 3);
        const QJsonObject first = server.message(1);
        QCOMPARE(first[u"subject"].toString(), QStringLiteral("Fête d'été"));
        QCOMPARE(first[u"to"].toArray().size(), 3); // one address per contact: r1bis is left out
        QVERIFY(!server.raw(1).contains("r1bis"));
        // Three visible recipients plus the archive: a blind copy is in the envelope of the
        // message, while the check below makes sure no header gives it away.
        QCOMPARE(first[u"rcpt_tos"].toArray().size(), 4);
        QVERIFY(!first[u"has_bcc_header"].toBool());
        QCOMPARE(first[u"attachments"].toArray().at(0)[u"filename"].toString(), QStringLiteral("pièce jointe.bin"));
        QCOMPARE(QByteArray::fromBase64(first[u"attachments"].toArray().at(0)[u"data"].toString().toLatin1()),
                 QByteArray("\x00\x01\xff\xfe", 4).repeated(100));
        QVERIFY(first[u"body"].toString().contains(QStringLiteral("Bonjour à tous")));
        QVERIFY(!first[u"receipt_to"].isNull());
    }

    // The list holds Nom1, Nom2 and Sans. With --every-address the first gives two addresses, the
    // second one and the last none, so three in all, which fit in one packet of ten.
    void listRoleAndEveryAddress()
    {
        SmtpTestServer server;
        QVERIFY2(server.start(), qPrintable(server.error()));
        const Run r = runCli(QStringList{QStringLiteral("mail"), m_file, QStringLiteral("--list"), QStringLiteral("Amis"),
                                         QStringLiteral("--role"), QStringLiteral("cc"), QStringLiteral("--every-address"),
                                         QStringLiteral("--packet"), QStringLiteral("10")}
                             + smtp(server.port()));
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(server.count(), 1);
        QCOMPARE(server.message(1)[u"cc"].toArray().size(), 3); // r1, r1bis, r2
        // The role moves all the recipients to Cc, leaving the message without a To header.
        QVERIFY(server.message(1)[u"to"].isNull());
    }

    // Unlike a refused recipient, a refused message ends the mailing: the third packet is never
    // tried, so the server holds 1 message, not 2. The output still reports what had gone out
    // before the failure.
    void refusalExitsNonZero()
    {
        SmtpTestServer server;
        QVERIFY2(server.start({QStringLiteral("--refuse"), QStringLiteral("2")}), qPrintable(server.error()));
        const Run r = runCli(QStringList{QStringLiteral("mail"), m_file, QStringLiteral("--all"), QStringLiteral("--packet"),
                                         QStringLiteral("3")}
                             + smtp(server.port()));
        QCOMPARE(r.exitCode, 4);
        QVERIFY(r.err.contains(QStringLiteral("Erreur lors de l'envoi du message.")));
        QVERIFY(r.err.contains(QStringLiteral("554")));
        QVERIFY(r.out.contains(QStringLiteral("1 messages ont été envoyés.")));
        QCOMPARE(server.count(), 1);
    }

    // The password is taken from standard input on request, and must appear neither in an error
    // message nor in the settings file.
    void passwordFromInput()
    {
        SmtpTestServer server;
        QVERIFY2(server.start({"--user", "moi", "--password", "p4ss word"}), qPrintable(server.error()));
        const QStringList base = QStringList{QStringLiteral("mail"), m_file, QStringLiteral("--contact"), QStringLiteral("0"),
                                             QStringLiteral("--user"), QStringLiteral("moi")}
                                 + smtp(server.port());
        Run r = runCli(base);
        QCOMPARE(r.exitCode, 2); // no way to get the password
        QVERIFY(r.err.contains(QStringLiteral("--password-stdin")));
        // The line break that ends the input is not part of the password, but the space inside it
        // is; the login succeeds only if both are handled so.
        r = runCli(base + QStringList{QStringLiteral("--password-stdin")}, "p4ss word\n");
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(server.count(), 1);
        // Another mailing: the one above has been received, and would not be sent again.
        r = runCli(base + QStringList{QStringLiteral("--password-stdin"), QStringLiteral("--subject"),
                                      QStringLiteral("Autre")},
                   "wrong\n");
        QCOMPARE(r.exitCode, 3);
        QVERIFY(!r.err.contains(QStringLiteral("wrong")));
        QFile ini(m_ini);
        // Passes also when the settings file was never created, since then nothing was stored.
        QVERIFY(!ini.open(QIODevice::ReadOnly) || !ini.readAll().contains("p4ss"));
    }

    // Replaces sendmail by a shell script that keeps its standard input and its arguments, one
    // pair of files for each call.
    void sendmailTransport()
    {
        const QString script = m_dir.filePath(QStringLiteral("sendmail"));
        {
            QFile f(script);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The number is the count of .msg files found before the new one is written, so the
            // calls are numbered 0, 1 and so on, and no call overwrites another.
            f.write("#!/bin/sh\nn=$(ls \"$0\".*.msg 2>/dev/null | wc -l)\ncat > \"$0.$n.msg\"\nprintf '%s\\n' \"$@\" > \"$0.$n.args\"\n");
            // Without the execute permission the command could not start the script.
            f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        }
        const Run r = runCli({QStringLiteral("mail"), m_file, QStringLiteral("--contact"), QStringLiteral("1"),
                              QStringLiteral("--contact"), QStringLiteral("2"), QStringLiteral("--settings"), m_ini,
                              QStringLiteral("--transport"), QStringLiteral("sendmail"), QStringLiteral("--sendmail"), script,
                              QStringLiteral("--subject"), QStringLiteral("Été")});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(r.out.trimmed().split(u'\n').size(), 3); // packets of one by default
        QVERIFY(QFile::exists(script + QStringLiteral(".1.msg")));
        QCOMPARE(SmtpTestServer::parse(script + QStringLiteral(".0.msg"))[u"subject"].toString(), QStringLiteral("Été"));
    }

    // The server is there only to prove that nothing reached it: the missing body is found before
    // any message goes out.
    void unreadableBodySendsNothing()
    {
        SmtpTestServer server;
        QVERIFY2(server.start(), qPrintable(server.error()));
        const Run r = runCli(QStringList{QStringLiteral("mail"), m_file, QStringLiteral("--all"), QStringLiteral("--body"),
                                         m_dir.filePath(QStringLiteral("absent.txt"))}
                             + smtp(server.port()));
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("absent.txt")), qPrintable(r.err));
        QCOMPARE(server.count(), 0);
    }

    // Each row gives the arguments added after the contact file and settings, and a piece of the
    // expected error text.
    void errors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("no contacts chosen") << QStringList{} << "--all, --list or --contact";
        // Contact 7 is Sans, which exists but has no address; 99 below is past the eight contacts,
        // and gets a different message.
        QTest::newRow("no chosen contact with an address") << QStringList{"--contact", "7"}
                                                           << "Vous devez spécifier des destinataires";
        QTest::newRow("unknown list") << QStringList{"--list", "Inconnue"} << "unknown list";
        QTest::newRow("contact out of range") << QStringList{"--contact", "99"} << "--contact";
        QTest::newRow("bad role") << QStringList{"--all", "--role", "x"} << "--role";
        QTest::newRow("bad packet") << QStringList{"--all", "--packet", "0"} << "--packet";
        // Works because init() has just given this row an empty settings folder, where no server
        // can be found.
        QTest::newRow("no server") << QStringList{"--all", "--transport", "smtp"} << "Envoi";
        QTest::newRow("bad extra recipient") << QStringList{"--all", "--cc", "a b@c"} << "invalid address";
        // A password on the command line is not an option the command knows; see
        // passwordFromInput() for the way it is given.
        QTest::newRow("unknown option") << QStringList{"--all", "--password", "x"} << "unknown option";
    }
    void errors()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const Run r = runCli(QStringList{QStringLiteral("mail"), m_file, QStringLiteral("--settings"), m_ini} + args);
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
    }
};

ZORVIK_TEST_GUILESS_MAIN(TestMailCli)
#include "tst_mailcli.moc"
