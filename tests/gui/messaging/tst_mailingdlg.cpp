/*
 * Drives the mailing dialog as a user would, from choosing addresses to sending, against an SMTP
 * test server that keeps what it receives. Each test gets seven contacts with e-mail and one
 * without. Sending tests start the server, put its port into the settings with pointAt(), build
 * the dialog and fill it with prepare(); handlers for the expected prompts are registered before
 * "send" is clicked. The mailing then goes on while the test waits for isSending() to end, and the
 * result is read from the prompt's text and from the server's messages. Seven recipients in
 * packets of three give three messages: three, three and one.
 */
#include "../../core/messaging/smtpserver_helper.h"

#include "ModalDriver.h"

#include "app/SettingsStore.h"
#include "data/ContactDocument.h"
#include "messaging/CMailingElectroniqueDlg.h"
#include "messaging/MailingRecord.h"
#include "messaging/MailingTransportSettings.h"

#include <QApplication>
#include <QDir>
#include <QCheckBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include "TestMain.h"
#include "TestWait.h"

namespace {

// Gives the contact one e-mail address for each entry, in that order. The printed flag is what the
// "printList" button selects by.
CAbonne contact(const QString& name, const QStringList& emails, bool printed = false)
{
    CAbonne c;
    c.name = name;
    c.firstName = QStringLiteral("Prénom");
    c.printFlag = printed ? 1 : 0;
    for (const QString& e : emails) {
        CAdresse a;
        a.type = CAdresse::Email;
        a.text = e;
        c.addresses.append(a);
    }
    // Every contact also has a web address, which must never turn up among the addresses offered
    // for a mailing.
    CAdresse web;
    web.type = CAdresse::Web;
    web.text = QStringLiteral("www.exemple.fr");
    c.addresses.append(web);
    return c;
}

// The dialog is given positions in the document, not contacts. The one without an e-mail address
// is among them on purpose.
QList<int> allContacts(const ContactDocument& doc)
{
    QList<int> all;
    for (int i = 0; i < doc.contacts.size(); ++i)
        all.append(i);
    return all;
}

// Finds a child by type and object name; both must fit. A missing one ends the whole run with its
// name, as going on would use a null pointer. The default type is for buttons, the most frequent
// case.
template<typename T = QPushButton>
T* child(QWidget* dlg, const char* name)
{
    T* w = dlg->findChild<T*>(QString::fromLatin1(name));
    if (!w)
        qFatal("no child %s", name);
    return w;
}

// Sends a mouse press and release, so a disabled button does nothing, just as for the user.
void click(QWidget* dlg, const char* name)
{
    QTest::mouseClick(child(dlg, name), Qt::LeftButton);
}

// Gives the rows in list order, with the role in front where the list shows one, so that one
// comparison covers order, role and address.
QStringList texts(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Replaces the selection instead of adding to it. The rows must exist: item() gives null beyond
// the end of the list.
void selectRows(QListWidget* list, const QList<int>& rows)
{
    list->clearSelection();
    for (const int r : rows)
        list->item(r)->setSelected(true);
}

} // namespace

class TestMailingDlg : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<SettingsStore> m_settings;
    // Handed to each dialog and rebuilt in init(), when the dialog of the previous test is gone.
    ContactDocument m_doc;

    // Writes a complete set of transport settings, unencrypted and without a user name. The port
    // comes from the running server, so the server must have been started before.
    void pointAt(int port)
    {
        MailingTransportSettings t;
        t.kind = MailingTransportSettings::Smtp;
        t.smtp.server = QStringLiteral("127.0.0.1");
        t.smtp.port = port;
        t.smtp.security = SmtpSettings::None;
        t.smtp.sender.address = QStringLiteral("moi@exemple.fr");
        t.write(*m_settings);
    }

    // Fills the recipients with the first address of every contact and the subject.
    void prepare(CMailingElectroniqueDlg& dlg, int packet)
    {
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        // Selects r1 to r7, one address for each contact, and leaves out r2bis. The next click
        // copies these seven with the role "À".
        click(&dlg, "onePerContact");
        click(&dlg, "recipientsRole0");
        QLineEdit* subject = child<QLineEdit>(&dlg, "subject");
        subject->setFocus();
        // The accented letters are sent with their text given, because keyClicks() is made for
        // plain characters.
        QTest::sendKeyEvent(QTest::Click, subject, Qt::Key_Eacute, QStringLiteral("É"), Qt::NoModifier);
        QTest::keyClicks(subject, QStringLiteral("t"));
        QTest::sendKeyEvent(QTest::Click, subject, Qt::Key_Eacute, QStringLiteral("é"), Qt::NoModifier);
        QCOMPARE(subject->text(), QStringLiteral("Été"));
        QSpinBox* spin = child<QSpinBox>(&dlg, "packet");
        // The old number is selected first so that the typed digits replace it instead of being
        // added to it.
        spin->selectAll();
        QTest::keyClicks(spin, QString::number(packet));
        // Also shows that the number lies within the range the field accepts.
        QCOMPARE(spin->value(), packet);
    }

private slots:
    void init()
    {
        ModalDriver::resetTimeouts();
        m_settings = std::make_unique<SettingsStore>(m_dir.filePath(QStringLiteral("settings.ini")));
        m_doc = ContactDocument();
        // Contact 2 has two addresses, so the address list has r1, r2 and r2bis in rows 0 to 2,
        // and from row 3 on the row number equals the contact's: row 5 is r5. Odd contacts are
        // marked for printing. The tests below select by these rows.
        for (int i = 1; i <= 7; ++i) {
            QStringList emails{QStringLiteral("r%1@exemple.fr").arg(i)};
            if (i == 2)
                emails << QStringLiteral("r2bis@exemple.fr");
            m_doc.contacts.append(contact(QStringLiteral("Nom%1").arg(i), emails, i % 2 == 1));
        }
        // Has only a web address and must not appear in the address list.
        m_doc.contacts.append(contact(QStringLiteral("Sans"), {}));
    }
    // The folder is shared by all tests, so whatever one leaves in it is deleted here. A record of
    // an earlier mailing could make the next "send" ask about resuming.
    void cleanup()
    {
        QVERIFY(!ModalDriver::modalTimedOut());
        // The store goes first, since it may write its file once more when it is destroyed.
        m_settings.reset();
        QFile::remove(m_dir.filePath(QStringLiteral("settings.ini")));
        // Each test's mailings start afresh.
        QDir(MailingRecord::folderFor(SettingsStore(m_dir.filePath(QStringLiteral("settings.ini"))))).removeRecursively();
    }

    void listsAndButtons()
    {
        CMailingElectroniqueDlg dlg(m_doc, allContacts(m_doc), *m_settings);
        dlg.show();
        QListWidget* addresses = dlg.addressList();
        // Seven contacts with one address each, plus r2bis; web addresses and the contact without
        // e-mail add nothing.
        QCOMPARE(addresses->count(), 8);
        QCOMPARE(addresses->item(1)->text(), QStringLiteral("Prénom Nom2 <r2@exemple.fr>"));
        QCOMPARE(addresses->item(2)->text(), QStringLiteral("Prénom Nom2 <r2bis@exemple.fr>"));

        click(&dlg, "onePerContact");
        QCOMPARE(addresses->selectedItems().size(), 7);
        // Row 2 is r2bis, the second address of contact 2.
        QVERIFY(!addresses->item(2)->isSelected());
        click(&dlg, "printList");
        QCOMPARE(addresses->selectedItems().size(), 4); // contacts 1, 3, 5, 7
        click(&dlg, "none");
        QCOMPARE(addresses->selectedItems().size(), 0);
        click(&dlg, "recipientsRole0"); // nothing selected: nothing happens
        QCOMPARE(dlg.recipientList()->count(), 0);
        click(&dlg, "all");
        QCOMPARE(addresses->selectedItems().size(), 8);

        // Copying with a role; an address already there (with any role) is not added again.
        selectRows(addresses, {0, 1});
        click(&dlg, "recipientsRole1");
        // Row 1 is r2, already copied as "Cc", and row 3 is r3. Only r3 is added as "Cci"; r2
        // keeps its first role.
        selectRows(addresses, {1, 3});
        click(&dlg, "recipientsRole2");
        QCOMPARE(texts(dlg.recipientList()),
                 (QStringList{"Cc: Prénom Nom1 <r1@exemple.fr>", "Cc: Prénom Nom2 <r2@exemple.fr>",
                              "Cci: Prénom Nom3 <r3@exemple.fr>"}));
        // The row just added is the only one selected, not the address that was already there.
        QCOMPARE(dlg.recipientList()->selectedItems().size(), 1);
        // The same address may also be in the all-messages list.
        click(&dlg, "everyRole0");
        // Rows 1 and 3 are still selected in the address list, so r2 and r3 are copied once more.
        // The check for duplicates looks at each list on its own.
        QCOMPARE(texts(dlg.everyMessageList()), (QStringList{"À: Prénom Nom2 <r2@exemple.fr>", "À: Prénom Nom3 <r3@exemple.fr>"}));

        // A double click copies into the list, and with the role, of the last copy button used.
        const QRect rect = addresses->visualItemRect(addresses->item(5));
        // A real double click begins with a single one, so both are sent. Row 5 is r5.
        QTest::mouseClick(addresses->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(addresses->viewport(), Qt::LeftButton, {}, rect.center());
        QCOMPARE(dlg.everyMessageList()->count(), 3);
        // The last copy button used was "everyRole0", hence the all-messages list and the role
        // "À".
        QCOMPARE(dlg.everyMessageList()->item(2)->text(), QStringLiteral("À: Prénom Nom5 <r5@exemple.fr>"));

        // Removing: the button and a double click.
        selectRows(dlg.recipientList(), {0, 2});
        click(&dlg, "recipientsRemove");
        QCOMPARE(texts(dlg.recipientList()), QStringList{"Cc: Prénom Nom2 <r2@exemple.fr>"});
        // Measured only now, as the rectangle has to belong to the list's present first row.
        const QRect first = dlg.everyMessageList()->visualItemRect(dlg.everyMessageList()->item(0));
        QTest::mouseClick(dlg.everyMessageList()->viewport(), Qt::LeftButton, {}, first.center());
        QTest::mouseDClick(dlg.everyMessageList()->viewport(), Qt::LeftButton, {}, first.center());
        QCOMPARE(dlg.everyMessageList()->count(), 2);
    }

    // The signature and the attachments are read when the dialog is built, so all of them must be
    // in the settings before that.
    void openingReadsSettings()
    {
        QFile signature(m_dir.filePath(QStringLiteral("signature.txt")));
        QVERIFY(signature.open(QIODevice::WriteOnly));
        signature.write("Jean\r\nT\xe9l. 01"); // written on Windows, in its code page
        signature.close();
        m_settings->setSetting(QStringLiteral("MailingSignatureFile"), signature.fileName());
        // The list is stored as a count and entries numbered from 0. The files need not exist for
        // the dialog to list them.
        m_settings->setSetting(QStringLiteral("MailingNbrAttachedFiles"), 2);
        m_settings->setSetting(QStringLiteral("MailingAttachedFile#0"), QStringLiteral("/tmp/a.pdf"));
        m_settings->setSetting(QStringLiteral("MailingAttachedFile#1"), QStringLiteral("/tmp/b.pdf"));
        CMailingElectroniqueDlg dlg(m_doc, allContacts(m_doc), *m_settings);
        // Two empty lines are left for the message, followed by the "--" line and the signature.
        // The Windows line ends have become plain ones and the byte e9 an "é".
        QCOMPARE(child<QPlainTextEdit>(&dlg, "body")->toPlainText(), QStringLiteral("\n\n--\nJean\nTél. 01"));
        QCOMPARE(texts(dlg.attachmentList()), (QStringList{"/tmp/a.pdf", "/tmp/b.pdf"}));
        dlg.addAttachment(QStringLiteral("/tmp/c.pdf"));
        // A new attachment becomes the selected and current row, so the "removeAttachment" click
        // below takes away this one and leaves the two from the settings.
        QCOMPARE(dlg.attachmentList()->selectedItems().size(), 1);
        QCOMPARE(dlg.attachmentList()->currentRow(), 2);
        click(&dlg, "removeAttachment");
        QCOMPARE(dlg.attachmentList()->count(), 2);
    }

    // No server is set either, yet the prompt is about the recipients: they are checked first.
    void noRecipients()
    {
        CMailingElectroniqueDlg dlg(m_doc, allContacts(m_doc), *m_settings);
        dlg.show();
        QString shown;
        ModalDriver::whenModal(QStringLiteral("prompt1147"), [&](QWidget* box) {
            shown = ModalDriver::boxText(box);
            ModalDriver::clickOk(box);
        });
        click(&dlg, "send");
        QCOMPARE(shown, QStringLiteral("Vous devez spécifier des destinataires pour les messages."));
    }

    void sevenInPacketsOfThree()
    {
        SmtpTestServer server;
        QVERIFY2(server.start(), qPrintable(server.error()));
        pointAt(server.port());
        const QString pdf = m_dir.filePath(QStringLiteral("Programme.pdf"));
        {
            // The block around the file closes it at its end, so its content is on disk before the
            // dialog attaches it.
            QFile f(pdf);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Bytes above 127 make this a binary file and not plain text.
            f.write("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n");
        }
        CMailingElectroniqueDlg dlg(m_doc, allContacts(m_doc), *m_settings);
        prepare(dlg, 3);
        dlg.addAttachment(pdf);
        // Row 2 is r2bis, which prepare() left out. As "Cci" for all messages it joins every
        // packet without being one of the seven.
        selectRows(dlg.addressList(), {2});
        click(&dlg, "everyRole2");
        QTest::mouseClick(child<QCheckBox>(&dlg, "receipt"), Qt::LeftButton);

        QString finalText;
        bool progressShown = false;
        ModalDriver::whenModal(
            QStringLiteral("prompt1163"),
            [&](QWidget* box) {
                finalText = ModalDriver::boxText(box);
                // Looked at while the final prompt is open, because the progress bar is hidden
                // again as soon as the dialog is back to idle.
                progressShown = child<QProgressBar>(&dlg, "progress")->isVisible()
                                && child<QProgressBar>(&dlg, "progress")->value() == 3
                                && child<QLabel>(&dlg, "status")->text() == QStringLiteral("Messages envoyés: 3 sur 3");
                ModalDriver::clickOk(box);
            },
            30000);
        click(&dlg, "send");
        // The click has returned while the mailing is still going on, so the lines below see the
        // dialog at work: the same two buttons have other texts and the input fields are put away.
        QCOMPARE(child(&dlg, "send")->text(), QStringLiteral("Pause"));
        QCOMPARE(child(&dlg, "close")->text(), QStringLiteral("Annuler"));
        QVERIFY(!child<QLineEdit>(&dlg, "subject")->isVisible());
        QVERIFY(!dlg.recipientList()->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!dlg.isSending(), TestWait::DoneMs);
        QCOMPARE(finalText, QStringLiteral("3 messages ont été envoyés."));
        QVERIFY(progressShown);
        QCOMPARE(server.count(), 3);
        // Messages are counted from 1. The third packet holds only r7, and r2bis comes on top,
        // which makes two.
        QCOMPARE(server.message(3)[u"rcpt_tos"].toArray().size(), 2); // r7 and the all-messages Bcc
        QCOMPARE(server.message(1)[u"subject"].toString(), QStringLiteral("Été"));
        // The hidden recipient is given to the server for delivery but must not appear in the
        // message itself.
        QVERIFY(!server.message(1)[u"has_bcc_header"].toBool());
        QCOMPARE(server.message(2)[u"attachments"].toArray().at(0)[u"filename"].toString(), QStringLiteral("Programme.pdf"));
        // Comes from the "receipt" box ticked above.
        QVERIFY(!server.message(2)[u"receipt_to"].isNull());
        // Back to idle.
        QCOMPARE(child(&dlg, "send")->text(), QStringLiteral("Envoyer"));
        QCOMPARE(child(&dlg, "close")->text(), QStringLiteral("Fermer"));
        QVERIFY(child<QLineEdit>(&dlg, "subject")->isVisible());
        QVERIFY(!child<QProgressBar>(&dlg, "progress")->isVisible());
        QVERIFY(dlg.recipientList()->isEnabled());
        // The "Envoi" choices are remembered.
        QCOMPARE(MailingTransportSettings::read(*m_settings).smtp.port, server.port());
    }

    // A refused message stops the mailing with the server's own reply.
    void refusalStopsWithMessage()
    {
        SmtpTestServer server;
        // The server accepts the first message and refuses the second.
        QVERIFY2(server.start({QStringLiteral("--refuse"), QStringLiteral("2")}), qPrintable(server.error()));
        pointAt(server.port());
        CMailingElectroniqueDlg dlg(m_doc, allContacts(m_doc), *m_settings);
        prepare(dlg, 3);
        QString shown;
        ModalDriver::whenModal(
            QStringLiteral("prompt1162"),
            [&](QWidget* box) {
                shown = ModalDriver::boxText(box);
                ModalDriver::clickOk(box);
            },
            30000);
        click(&dlg, "send");
        QTRY_VERIFY_WITH_TIMEOUT(!dlg.isSending(), TestWait::DoneMs);
        // The start is the dialog's own sentence; the server's reply follows after an empty line.
        QVERIFY2(shown.startsWith(QStringLiteral("Erreur lors de l'envoi du message.\nL'opération est interrompue.\n\n")),
                 qPrintable(shown));
        QVERIFY2(shown.contains(QStringLiteral("Le serveur 127.0.0.1:%1 a refusé le message : 554 5.7.1 Message refused")
                                    .arg(server.port())),
                 qPrintable(shown));
        // The refused message is not counted, and the third packet is not tried at all.
        QCOMPARE(dlg.messagesSent(), 1);
        QCOMPARE(server.count(), 1);
        QCOMPARE(child(&dlg, "send")->text(), QStringLiteral("Envoyer"));
    }

    // One refused address: the others of its packet get the message, the mailing goes on, and
    // the final message names the refused address with the server's reply.
    void refusedAddressIsReportedAndLeftOut()
    {
        SmtpTestServer server;
        // Here a single address is refused, not a message, so the mailing must not stop.
        QVERIFY2(server.start({QStringLiteral("--refuse-rcpt"), QStringLiteral("r2@exemple.fr")}),
                 qPrintable(server.error()));
        pointAt(server.port());
        CMailingElectroniqueDlg dlg(m_doc, allContacts(m_doc), *m_settings);
        prepare(dlg, 3);
        QString finalText;
        ModalDriver::whenModal(
            QStringLiteral("prompt1163"),
            [&](QWidget* box) {
                finalText = ModalDriver::boxText(box);
                ModalDriver::clickOk(box);
            },
            30000);
        click(&dlg, "send");
        QTRY_VERIFY_WITH_TIMEOUT(!dlg.isSending(), TestWait::DoneMs);
        // Only the start is compared, because the list of refused addresses follows the count.
        QVERIFY2(finalText.startsWith(QStringLiteral("3 messages ont été envoyés.")), qPrintable(finalText));
        QVERIFY2(finalText.contains(QStringLiteral("r2@exemple.fr : 550 5.1.1")), qPrintable(finalText));
        // The server's words are shown to the user, and no escape character may get into that
        // text.
        QVERIFY(!finalText.contains(QChar(0x1b)));
        QCOMPARE(server.count(), 3);
        // The first packet was r1, r2 and r3; without r2 two are left.
        QCOMPARE(server.message(1)[u"rcpt_tos"].toArray().size(), 2); // r1 and r3
    }

    // A mailing cut short is resumed with those who have not received it; once everybody has
    // it, pressing "Envoyer" again sends nothing.
    void resumeWithThoseLeft()
    {
        SmtpTestServer server;
        // Only the second message is refused. Those of the resumed mailing come later and are
        // accepted.
        QVERIFY2(server.start({QStringLiteral("--refuse"), QStringLiteral("2")}), qPrintable(server.error()));
        pointAt(server.port());
        CMailingElectroniqueDlg dlg(m_doc, allContacts(m_doc), *m_settings);
        prepare(dlg, 3);
        ModalDriver::whenModal(QStringLiteral("prompt1162"), [](QWidget* box) { ModalDriver::clickOk(box); }, TestWait::DoneMs);
        click(&dlg, "send");
        QTRY_VERIFY_WITH_TIMEOUT(!dlg.isSending(), TestWait::DoneMs);
        QCOMPARE(server.count(), 1); // r1 r2 r3; the second packet was refused

        // Declining the offer sends nothing.
        QString question;
        ModalDriver::whenModal(QStringLiteral("prompt20249"), [&](QWidget* box) {
            question = ModalDriver::boxText(box);
            ModalDriver::clickCancel(box); // Escape: "Non"
        });
        click(&dlg, "send");
        // The question may open after the click has returned, hence the wait. Once its text is
        // there, it has been answered with Cancel.
        QTRY_VERIFY(!question.isEmpty());
        // Three were served by the first packet, so four of the seven are left.
        QVERIFY2(question.contains(QStringLiteral("à 3 des 7 destinataires")), qPrintable(question));
        QVERIFY2(question.contains(QStringLiteral("avec les 4 destinataires")), qPrintable(question));
        QVERIFY(!dlg.isSending());
        QCOMPARE(server.count(), 1);

        // Accepting it sends to the four others only.
        ModalDriver::answer(QStringLiteral("prompt20249"), true);
        QString finalText;
        ModalDriver::whenModal(
            QStringLiteral("prompt1163"),
            [&](QWidget* box) {
                finalText = ModalDriver::boxText(box);
                ModalDriver::clickOk(box);
            },
            30000);
        click(&dlg, "send");
        // isSending() alone would not do: it may still be false right after the click, before the
        // mailing has begun. The final text shows that it has really run.
        QTRY_VERIFY_WITH_TIMEOUT(!dlg.isSending() && !finalText.isEmpty(), TestWait::DoneMs);
        // Four recipients in packets of three make two messages, r4 to r6 and then r7. Only this
        // mailing's messages are counted, not the one sent before.
        QCOMPARE(finalText, QStringLiteral("2 messages ont été envoyés."));
        QStringList everybody;
        for (int m = 1; m <= server.count(); ++m) {
            for (const QJsonValue& v : server.message(m)[u"rcpt_tos"].toArray())
                everybody << v.toString();
        }
        // Message 2 was refused as a whole: its recipients are not counted as served.
        QCOMPARE(server.count(), 3);
        everybody.sort();
        // Compared as a sorted list that keeps duplicates, so an address served twice would show
        // up as well as one left out.
        QCOMPARE(everybody, (QStringList{"r1@exemple.fr", "r2@exemple.fr", "r3@exemple.fr", "r4@exemple.fr",
                                         "r5@exemple.fr", "r6@exemple.fr", "r7@exemple.fr"}));

        // Everybody has it now.
        bool told = false;
        ModalDriver::whenModal(QStringLiteral("prompt20250"), [&](QWidget* box) {
            told = true;
            ModalDriver::clickOk(box);
        });
        click(&dlg, "send");
        QTRY_VERIFY(told);
        // Still the three messages from before: a finished mailing only leads to a notice.
        QCOMPARE(server.count(), 3);
    }

    // "Annuler" while a server says nothing: the mailing stops at once with the count of the
    // messages that went, and the window answers all along.
    void cancelStopsAHungServerAtOnce()
    {
        SmtpTestServer server;
        // The server takes the first message and falls silent after the data of the second.
        QVERIFY2(server.start({QStringLiteral("--hang-after-data"), QStringLiteral("2")}), qPrintable(server.error()));
        pointAt(server.port());
        CMailingElectroniqueDlg dlg(m_doc, allContacts(m_doc), *m_settings);
        prepare(dlg, 3);
        QString finalText;
        ModalDriver::whenModal(
            QStringLiteral("prompt1163"),
            [&](QWidget* box) {
                finalText = ModalDriver::boxText(box);
                ModalDriver::clickOk(box);
            },
            30000);
        click(&dlg, "send");
        // Waits until the first message is through, so that the cancelling below falls into the
        // second one.
        QTRY_COMPARE_WITH_TIMEOUT(dlg.messagesSent(), 1, TestWait::DoneMs);
        QCOMPARE(child<QLabel>(&dlg, "status")->text(), QStringLiteral("Messages envoyés: 1 sur 3"));
        QVERIFY(dlg.isSending()); // the second message hangs after its data, for longer than the test waits
        click(&dlg, "close");
        QVERIFY(dlg.isVisible()); // "Annuler" stops the mailing, it does not close the dialog
        QTRY_VERIFY_WITH_TIMEOUT(!dlg.isSending(), TestWait::DoneMs);
        // The message that was hanging is not counted, as no answer came for it.
        QCOMPARE(finalText, QStringLiteral("1 messages ont été envoyés."));
        // With the mailing stopped, the same button closes the dialog again.
        click(&dlg, "close");
        QVERIFY(!dlg.isVisible());
    }

    // Going on after the pause sends all three messages; stopping leaves the one that was on its
    // way when "Pause" was clicked.
    void pauseThenStopOrGoOn_data()
    {
        QTest::addColumn<bool>("goOn");
        QTest::addColumn<int>("expected");
        QTest::newRow("resume") << true << 3;
        QTest::newRow("cancel") << false << 1;
    }
    void pauseThenStopOrGoOn()
    {
        QFETCH(bool, goOn);
        QFETCH(int, expected);
        SmtpTestServer server;
        // Each answer takes half a second, which gives the second click time to fall into the
        // first message.
        QVERIFY2(server.start({QStringLiteral("--delay"), QStringLiteral("0.5")}), qPrintable(server.error()));
        pointAt(server.port());
        CMailingElectroniqueDlg dlg(m_doc, allContacts(m_doc), *m_settings);
        prepare(dlg, 3);
        int questions = 0;
        ModalDriver::whenModal(
            QStringLiteral("prompt1166"),
            [&](QWidget* box) {
                ++questions;
                // OK goes on with the mailing, Cancel ends it there.
                goOn ? ModalDriver::clickOk(box) : ModalDriver::clickCancel(box);
            },
            20000);
        QString finalText;
        ModalDriver::whenModal(
            QStringLiteral("prompt1163"),
            [&](QWidget* box) {
                finalText = ModalDriver::boxText(box);
                ModalDriver::clickOk(box);
            },
            30000);
        click(&dlg, "send");
        click(&dlg, "send"); // "Pause", while the first message is on its way
        QTRY_VERIFY_WITH_TIMEOUT(!dlg.isSending(), TestWait::DoneMs);
        // The pause asks once; after going on, the remaining packets run through without another
        // question.
        QCOMPARE(questions, 1);
        // One message in the cancel case means that the pause lets the running message finish
        // instead of cutting it off.
        QCOMPARE(finalText, QStringLiteral("%1 messages ont été envoyés.").arg(expected));
        QCOMPARE(server.count(), expected);
    }

    // pointAt() is not called, so the settings name no server. The prompt comes during the click
    // itself, which is why the result is checked without waiting.
    void missingServerIsReported()
    {
        CMailingElectroniqueDlg dlg(m_doc, allContacts(m_doc), *m_settings);
        prepare(dlg, 3);
        bool told = false;
        ModalDriver::whenModal(QStringLiteral("prompt20235"), [&](QWidget* box) {
            told = true;
            ModalDriver::clickOk(box);
        });
        click(&dlg, "send");
        QVERIFY(told);
        QVERIFY(!dlg.isSending());
    }

    // With a user name the password is asked for (when the secret store has none) and never
    // written to the settings.
    void passwordIsAskedNotStored()
    {
        SmtpTestServer server;
        QVERIFY2(server.start({"--user", "moi", "--password", "secret-42"}), qPrintable(server.error()));
        pointAt(server.port());
        // Set after pointAt(), whose settings have no user name. The name is what makes the dialog
        // ask for a password.
        m_settings->setSetting(QStringLiteral("MailingSmtpUser"), QStringLiteral("moi"));
        CMailingElectroniqueDlg dlg(m_doc, allContacts(m_doc), *m_settings);
        // Ten is more than the seven recipients, so everything goes in one message and the server
        // counts one.
        prepare(dlg, 10);
        ModalDriver::whenModal(QStringLiteral("passwordDialog"), [](QWidget* box) {
            QLineEdit* field = box->findChild<QLineEdit*>();
            // What is typed must not be readable on the screen.
            QCOMPARE(field->echoMode(), QLineEdit::Password);
            QTest::keyClicks(field, QStringLiteral("secret-42"));
            ModalDriver::clickOk(box);
        }, TestWait::DoneMs);
        ModalDriver::whenModal(QStringLiteral("prompt1163"), [](QWidget* box) { ModalDriver::clickOk(box); }, TestWait::DoneMs);
        click(&dlg, "send");
        QTRY_VERIFY_WITH_TIMEOUT(!dlg.isSending(), TestWait::DoneMs);
        QCOMPARE(server.count(), 1);
        // Brings the file up to date before it is read. Otherwise the password could be missing
        // merely because the store had not written its values yet.
        m_settings->sync();
        QFile ini(m_settings->fileName());
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QVERIFY(!ini.readAll().contains("secret-42"));
    }
};

ZORVIK_TEST_MAIN(TestMailingDlg)
#include "tst_mailingdlg.moc"
