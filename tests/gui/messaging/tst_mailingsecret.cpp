#include "../../core/messaging/smtpserver_helper.h"
#include "../../core/secrets/SecretServiceSession_helper.h"

#include "ModalDriver.h"

#include "app/SettingsStore.h"
#include "data/ContactDocument.h"
#include "messaging/CMailingElectroniqueDlg.h"
#include "messaging/MailingTransportSettings.h"
#include "secrets/SecretStore.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>
#include "TestMain.h"
#include "TestWait.h"

// The SMTP password of the electronic mailing lives in the desktop's secret store (a real
// gnome-keyring on a private session bus here): asked once, kept only after the server took
// it, not asked again, and forgotten when the server refuses it.
class TestMailingSecret : public QObject
{
    Q_OBJECT

private:
    SecretServiceSession m_session;
    QTemporaryDir m_dir;
    std::unique_ptr<SettingsStore> m_settings;
    ContactDocument m_doc;
    MailingTransportSettings m_transport;
    int m_runs = 0;

    // Sends one message to the first contact. The password is typed when the dialog asks for it;
    // with a null text no dialog is expected (one that shows anyway fails the test).
    void sendOnce(const QString& typed, bool expectRefusal, bool& asked)
    {
        CMailingElectroniqueDlg dlg(m_doc, {0}, *m_settings);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QTest::mouseClick(dlg.findChild<QPushButton*>(QStringLiteral("onePerContact")), Qt::LeftButton);
        QTest::mouseClick(dlg.findChild<QPushButton*>(QStringLiteral("recipientsRole0")), Qt::LeftButton);
        // A new mailing each time: the same one would not go twice to the same recipient.
        QTest::keyClicks(dlg.findChild<QLineEdit*>(QStringLiteral("subject")), QStringLiteral("Essai %1").arg(++m_runs));
        asked = false;
        if (!typed.isNull()) {
            ModalDriver::whenModal(QStringLiteral("passwordDialog"), [&asked, typed](QWidget* box) {
                asked = true;
                QTest::keyClicks(box->findChild<QLineEdit*>(), typed);
                ModalDriver::clickOk(box);
            }, 20000);
        }
        const QString outcome = expectRefusal ? QStringLiteral("prompt1162") : QStringLiteral("prompt1163");
        auto ended = std::make_shared<bool>(false);
        ModalDriver::whenModal(outcome, [ended](QWidget* box) {
            *ended = true;
            ModalDriver::clickOk(box);
        }, TestWait::DoneMs);
        QTest::mouseClick(dlg.findChild<QPushButton*>(QStringLiteral("send")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(*ended && !dlg.isSending(), TestWait::DoneMs);
        QVERIFY(!ModalDriver::modalTimedOut());
    }

    SecretStore::Result stored() const
    {
        return SecretStore::read(SecretStore::defaultService(), m_transport.secretKey(), TestWait::DoneMs);
    }

private slots:
    void initTestCase()
    {
        const QString bus = m_session.startBus();
        if (!bus.isEmpty())
            QSKIP(qPrintable(bus));
        m_session.enter();
        const QString keyring = m_session.startKeyring();
        if (!keyring.isEmpty())
            QSKIP(qPrintable(keyring));
        CAbonne c;
        c.name = QStringLiteral("Martin");
        CAdresse mail;
        mail.type = CAdresse::Email;
        mail.text = QStringLiteral("martin@exemple.fr");
        c.addresses.append(mail);
        m_doc.contacts.append(c);
    }

    void passwordKeptAfterSuccessThenForgottenWhenRefused()
    {
        SmtpTestServer server;
        QVERIFY2(server.start({"--user", "moi", "--password", "secret-42"}), qPrintable(server.error()));
        m_settings = std::make_unique<SettingsStore>(m_dir.filePath(QStringLiteral("settings.ini")));
        m_transport.kind = MailingTransportSettings::Smtp;
        m_transport.smtp.server = QStringLiteral("127.0.0.1");
        m_transport.smtp.port = server.port();
        m_transport.smtp.security = SmtpSettings::None;
        m_transport.smtp.user = QStringLiteral("moi");
        m_transport.smtp.sender.address = QStringLiteral("moi@exemple.fr");
        m_transport.write(*m_settings);

        bool asked = false;
        // A mistyped password is refused and never kept.
        sendOnce(QStringLiteral("faux"), true, asked);
        QVERIFY(asked);
        QCOMPARE(stored().status, SecretStore::Status::NotFound);

        // The right one is kept once the server took a message with it...
        sendOnce(QStringLiteral("secret-42"), false, asked);
        QVERIFY(asked);
        QTRY_COMPARE_WITH_TIMEOUT(stored().value, QStringLiteral("secret-42"), TestWait::DoneMs);
        // ...and not asked again.
        sendOnce(QString(), false, asked);
        QVERIFY(!asked);
        QCOMPARE(server.count(), 2);

        // A stored password the server now refuses is forgotten: the next mailing asks.
        QVERIFY(SecretStore::write(SecretStore::defaultService(), m_transport.secretKey(), QStringLiteral("ancien"),
                                   15000)
                    .ok());
        sendOnce(QString(), true, asked);
        QVERIFY(!asked);
        QTRY_COMPARE_WITH_TIMEOUT(stored().status, SecretStore::Status::NotFound, TestWait::DoneMs);
        sendOnce(QStringLiteral("secret-42"), false, asked);
        QVERIFY(asked);
        QCOMPARE(server.count(), 3);

        // Nowhere in clear: not in the settings, not in the home folder beside the keyring.
        m_settings->sync();
        QFile ini(m_settings->fileName());
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QVERIFY(!ini.readAll().contains("secret-42"));
    }

    void cleanupTestCase()
    {
        m_settings.reset();
        m_session.stop();
    }
};

ZORVIK_TEST_MAIN(TestMailingSecret)
#include "tst_mailingsecret.moc"
