/*
 * Runs the e-mail, address and electronic mailing commands on a fake host and checks what they ask
 * the desktop to open, with a recording launcher in place of a real one. init() gives each test a
 * new settings store, host and registry, and five contacts, a to e, with one e-mail address
 * apiece. A test sets the host's selection, arms ModalDriver for the prompt it expects, runs the
 * command and then looks at the recorded requests, the clipboard or the selection. The handler is
 * armed first because the prompt comes up while the command is running.
 */
#include "FakeCommandHost.h"
#include "ModalDriver.h"

#include "app/SettingsStore.h"
#include "messaging/MailLaunch.h"
#include "messaging/MessagingFeature.h"

#include <QApplication>
#include <QClipboard>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include "TestMain.h"

namespace {

class RecordingLauncher : public Launcher
{
public:
    // In launch order. The launcher lives as long as the test object, so init() empties the list.
    QList<LaunchRequest> requests;
    bool launch(const LaunchRequest& request) override
    {
        requests.append(request);
        return true;
    }
};

// The order of the addresses matters to useAddressByType(): postal at 0, the e-mails from 1, the
// web address last. With one e-mail the web address is at 2; with none, as in noAddressFound(), it
// is at 1.
CAbonne contact(const QString& name, const QStringList& emails)
{
    CAbonne c;
    c.name = name;
    CAdresse postal;
    postal.text = QStringLiteral("1 rue Haute");
    c.addresses.append(postal);
    for (const QString& e : emails) {
        CAdresse a;
        a.type = CAdresse::Email;
        a.text = e;
        c.addresses.append(a);
    }
    CAdresse web;
    web.type = CAdresse::Web;
    web.text = QStringLiteral("www.exemple.fr");
    c.addresses.append(web);
    return c;
}

} // namespace

class TestMessagingFeature : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<FakeCommandHost> m_host;
    RecordingLauncher m_launcher;

    // Fills the selection with the contact indexes as they are now, so contacts inserted later
    // need another call. The current contact is left to the caller.
    void selectAll()
    {
        m_host->snapshot.selectedContacts.clear();
        for (int i = 0; i < m_host->document().contacts.size(); ++i)
            m_host->snapshot.selectedContacts.append(i);
        m_host->snapshot.listedContacts = m_host->snapshot.selectedContacts;
    }

private slots:
    void init()
    {
        ModalDriver::resetTimeouts();
        m_settings = std::make_unique<SettingsStore>(m_dir.filePath(QStringLiteral("s.ini")));
        m_host = std::make_unique<FakeCommandHost>(*m_settings);
        MessagingFeature::registerCommands(m_host->registry());
        MessagingFeature::setLauncher(&m_launcher);
        m_launcher.requests.clear();
        for (const char* n : {"a", "b", "c", "d", "e"})
            m_host->document().insertContact(contact(QString::fromLatin1(n), {QString::fromLatin1(n) + QStringLiteral("@x.fr")}));
    }
    void cleanup()
    {
        MessagingFeature::setLauncher(nullptr);
        // The host was built on the store and goes before it; the file goes last, so that nothing
        // is left for the next test to read.
        m_host.reset();
        m_settings.reset();
        QFile::remove(m_dir.filePath(QStringLiteral("s.ini")));
        // A prompt that was armed but never came up fails the test here.
        QVERIFY(!ModalDriver::modalTimedOut());
    }

    void useAddressByType()
    {
        m_host->current(0);
        QVERIFY(!MessagingFeature::useAddress(*m_host, 0)); // postal: the envelope's business
        QVERIFY(m_launcher.requests.isEmpty());
        QVERIFY(MessagingFeature::useAddress(*m_host, 1));
        QCOMPARE(m_launcher.requests.last().line, QStringLiteral("mailto:a@x.fr"));
        // With a browser set, the request carries a program and its argument instead of a single
        // line.
        m_settings->setSetting(QStringLiteral("WebNavigator"), QStringLiteral("/usr/bin/navigateur"));
        QVERIFY(MessagingFeature::useAddress(*m_host, 2));
        QCOMPARE(m_launcher.requests.last().program, QStringLiteral("/usr/bin/navigateur"));
        QCOMPARE(m_launcher.requests.last().arguments, QStringList{QStringLiteral("www.exemple.fr")});
    }

    void sendEmailToSelection()
    {
        selectAll();
        m_host->snapshot.current = 0;
        QVERIFY(m_host->run(Cmd::SendEmail));
        QCOMPARE(m_launcher.requests.size(), 1);
        QCOMPARE(m_launcher.requests[0].line, QStringLiteral("mailto:a@x.fr,b@x.fr,c@x.fr,d@x.fr,e@x.fr"));
    }

    void noAddressFound()
    {
        m_host->document().insertContact(contact(QStringLiteral("z"), {}));
        // The new contact follows the five of init(), which hold indexes 0 to 4.
        m_host->snapshot.selectedContacts = {5};
        m_host->snapshot.current = 5;
        QString shown;
        ModalDriver::whenModal(QStringLiteral("prompt1112"), [&](QWidget* box) {
            shown = ModalDriver::boxText(box);
            ModalDriver::clickOk(box);
        });
        // run() is true although nothing was launched: the command was handled by telling the
        // user.
        QVERIFY(m_host->run(Cmd::SendEmail));
        QVERIFY(shown.startsWith(QStringLiteral("Aucune adresse e-mail")));
        QVERIFY(m_launcher.requests.isEmpty());
    }

    void tooLongLine_data()
    {
        QTest::addColumn<bool>("goOn");
        QTest::newRow("cut, the rest on the clipboard") << true;
        QTest::newRow("give up") << false;
    }
    void tooLongLine()
    {
        QFETCH(bool, goOn);
        // Adding 10 keeps the number at two digits, so each address has 20 characters. Thirty of
        // them with their commas make about 630, well over the 349 checked below.
        for (int i = 0; i < 30; ++i)
            m_host->document().insertContact(contact(QStringLiteral("n%1").arg(i), {QStringLiteral("adresse%1@exemple.fr").arg(i + 10)}));
        selectAll();
        m_host->snapshot.current = 0;
        QGuiApplication::clipboard()->setText(QStringLiteral("avant"));
        ModalDriver::whenModal(QStringLiteral("prompt1113"),
                               [&](QWidget* box) { goOn ? ModalDriver::clickOk(box) : ModalDriver::clickCancel(box); });
        QVERIFY(m_host->run(Cmd::SendEmail));
        if (!goOn) {
            QVERIFY(m_launcher.requests.isEmpty());
            QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("avant"));
            return;
        }
        QCOMPARE(m_launcher.requests.size(), 1);
        const QString line = m_launcher.requests[0].line;
        QVERIFY(line.size() <= 349);
        // The cut falls after a comma, so no address is split between the line and the clipboard.
        QVERIFY(line.endsWith(u','));
        const QString rest = QGuiApplication::clipboard()->text();
        QVERIFY(!rest.isEmpty());
        QVERIFY(rest.endsWith(QStringLiteral("e@x.fr")) || rest.endsWith(QStringLiteral("@exemple.fr")));
        // 5 addresses from init() and 30 from here, so the two parts together make up the full
        // count.
        QCOMPARE((line + rest).count(u'@'), 35);
    }

    void maximumReached_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<bool>("yes");
        QTest::newRow("no: sent with the first two") << false << false;
        QTest::newRow("yes: sent with the first two, which leave the selection") << false << true;
        QTest::newRow("cancel: nothing") << true << false;
    }
    void maximumReached()
    {
        QFETCH(bool, cancel);
        QFETCH(bool, yes);
        m_settings->setSetting(QStringLiteral("MaxEmailAddresses"), 2);
        selectAll();
        m_host->snapshot.current = 0;
        ModalDriver::whenModal(QStringLiteral("prompt1155"), [&](QWidget* box) {
            auto* message = qobject_cast<QMessageBox*>(box);
            const auto button = cancel ? QMessageBox::Cancel : yes ? QMessageBox::Yes : QMessageBox::No;
            QTest::mouseClick(message->button(button), Qt::LeftButton);
        });
        // Copied before the run, which may shorten the selection: after Yes, indexes 0 to 4 become
        // 2, 3 and 4.
        const QList<int> selected = m_host->snapshot.selectedContacts;
        QVERIFY(m_host->run(Cmd::SendEmail));
        if (cancel) {
            QVERIFY(m_launcher.requests.isEmpty());
            QCOMPARE(m_host->snapshot.selectedContacts, selected);
            return;
        }
        QCOMPARE(m_launcher.requests.size(), 1);
        QCOMPARE(m_launcher.requests[0].line, QStringLiteral("mailto:a@x.fr,b@x.fr"));
        QCOMPARE(m_host->snapshot.selectedContacts, yes ? selected.mid(2) : selected);
        if (!yes)
            return;
        // Run again, the command takes the next two.
        ModalDriver::whenModal(QStringLiteral("prompt1155"), [](QWidget* box) {
            QTest::mouseClick(qobject_cast<QMessageBox*>(box)->button(QMessageBox::Yes), Qt::LeftButton);
        });
        // Three contacts are still selected, over the limit of two, so the prompt comes back and c
        // and d are next.
        QVERIFY(m_host->run(Cmd::SendEmail));
        QCOMPARE(m_launcher.requests.size(), 2);
        QCOMPARE(m_launcher.requests[1].line, QStringLiteral("mailto:c@x.fr,d@x.fr"));
    }

    void electronicMailingOpensWithListedContacts()
    {
        selectAll();
        // Two listed against five selected: the count of 2 below can only come from the listed
        // contacts.
        m_host->snapshot.listedContacts = {4, 3};
        int addresses = -1;
        ModalDriver::whenModal(QStringLiteral("CMailingElectroniqueDlg"), [&](QWidget* dialog) {
            addresses = dialog->findChild<QListWidget*>(QStringLiteral("addresses"))->count();
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("close")), Qt::LeftButton);
        });
        QVERIFY(m_host->run(Cmd::ElectronicMailing));
        QCOMPARE(addresses, 2);
    }
};

ZORVIK_TEST_MAIN(TestMessagingFeature)
#include "tst_messagingfeature.moc"
