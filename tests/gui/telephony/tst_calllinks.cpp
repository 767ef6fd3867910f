// Calls to numbers in international form and to `tel:` links, dialled on a pseudo-terminal
// modem; a link that arrives while a call dialog is open goes to that dialog.

#include "app/SettingsStore.h"
#include "data/Collation.h"
#include "preferences/CNumerotationPropPage.h"
#include "telephony/CAppelTelephoniqueDlg.h"
#include "telephony/CountryTable.h"
#include "telephony/TelLink.h"
#include "telephony/TelLinkChannel.h"
#include "telephony/TelephonyFeature.h"

#include "FakeCommandHost.h"
#include "ModalDriver.h"
#include "PseudoTerminal.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include "TestMain.h"

namespace {

// The two countries differ here only in ID, name, code and international rule. The exit prefix 00
// and the local and long-distance rules are the same for both, so a difference between two results
// comes from the caller's place or from the international rule.
CCountry country(qint32 id, const QString& name, const QString& code, const QString& international)
{
    CCountry c;
    c.ID = id;
    c.Name = name;
    c.ExitPrefix = QStringLiteral("00");
    c.IntlCode = code;
    c.RuleLocal = QStringLiteral("&L");
    c.RuleLongDistance = QStringLiteral("&Z&L");
    c.RuleInternational = international;
    return c;
}

// A country whose calls from abroad drop the trunk prefix of the zone, and another one.
CountryTable table()
{
    CountryTable t;
    // Traced for +49-30-1234567 dialled from France: &S gives the exit prefix 00, then come the
    // literal 49, the zone without its leading 0 (30) and the number 1234567, which makes
    // 0049301234567.
    t.countries = {country(250, QStringLiteral("France"), QStringLiteral("33"), QStringLiteral("&S33&N&Z&L")),
                   country(276, QStringLiteral("Allemagne"), QStringLiteral("49"), QStringLiteral("&S49&N&Z&L"))};
    return t;
}

} // namespace

class TestCallLinks : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Replaced by init before each test. Dialogs take it by reference, so each one is a local of
    // its test and is gone before the next store is made.
    std::unique_ptr<SettingsStore> m_settings;

    // Sends the calls to the slave end of the pseudo-terminal; the test then reads at the other
    // end, with modem.read, the bytes a real modem would get. Each test calls it before it builds
    // the dialog.
    void useModem(const PseudoTerminal& modem)
    {
        m_settings->setSetting(QStringLiteral("DialUseDevice"), 0);
        m_settings->setSetting(QStringLiteral("DialModemPort"), modem.slave());
    }
    // The place the call is made from. Compared with the country of the number, it decides between
    // the national form, such as 0651082456, and the form from abroad, such as 0033651082456.
    void setCaller(qint32 countryId, const QString& zone)
    {
        m_settings->setSetting(QStringLiteral("ParamsTelPays"), countryId);
        m_settings->setSetting(QStringLiteral("ParamsTelZone"), zone);
    }

private slots:
    void initTestCase()
    {
        Collation::setLocaleName(QStringLiteral("french"));
        // The links of this test reach only this test's own copy.
        const QString runtime = m_dir.filePath(QStringLiteral("run"));
        // The folder must exist and belong to its owner alone before the variable names it, as is
        // required of an XDG runtime folder. Both variables are set here, ahead of every test, so
        // that no link is forwarded with the values of the real session.
        QVERIFY(QDir().mkpath(runtime));
        QVERIFY(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        qputenv("XDG_SESSION_ID", "calllinks");
    }

    void init()
    {
        // The file goes before the new store opens it, so that the store does not load the modem
        // or the location of an earlier test. Resetting the timeouts lets cleanup judge this test
        // alone.
        QFile::remove(m_dir.filePath(QStringLiteral("settings.ini")));
        m_settings = std::make_unique<SettingsStore>(m_dir.filePath(QStringLiteral("settings.ini")));
        ModalDriver::resetTimeouts();
    }
    // Runs after each test and each data row. A dialog that was expected and never came, or never
    // closed, is noted by ModalDriver and becomes a failure here.
    void cleanup() { QVERIFY(!ModalDriver::modalTimedOut()); }

    // A phone stored as a phone or a vCard writes it, with neither country nor zone.
    void internationalPhoneDials_data()
    {
        QTest::addColumn<qint32>("callerCountry");
        QTest::addColumn<QString>("callerZone");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("composed");
        // At home the code 33 is replaced by the trunk 0: +33 6 51 08 24 56 becomes 0651082456.
        // The next row dials the same number from Germany, where 33 stays after the exit prefix
        // and no 0 comes before the 6.
        QTest::newRow("mobile from France") << 250 << "01" << "+33 6 51 08 24 56" << "0651082456";
        QTest::newRow("mobile from Germany") << 276 << "030" << "+33 6 51 08 24 56" << "0033651082456";
        // The (0) of the written number and the trunk 0 of the national form are the same digit:
        // the result starts with 01, not with 001.
        QTest::newRow("trunk mark") << 250 << "01" << "+33 (0)1 23 45 67 89" << "0123456789";
        QTest::newRow("Berlin from France") << 250 << "01" << "+49-30-1234567" << "0049301234567";
        // No country of the table has the code 1, so there is no country rule to follow. The
        // number must still go out, as the prefix 00 followed by all its digits, 12125551234.
        QTest::newRow("code not in the table") << 250 << "01" << "+1 212 555 1234" << "0012125551234";
    }
    void internationalPhoneDials()
    {
        QFETCH(qint32, callerCountry);
        QFETCH(QString, callerZone);
        QFETCH(QString, number);
        QFETCH(QString, composed);
        PseudoTerminal modem;
        QVERIFY(modem.isValid());
        useModem(modem);
        setCaller(callerCountry, callerZone);
        const CountryTable countries = table();
        CallRequest request;
        request.manual = true;
        request.number = number;
        CAppelTelephoniqueDlg dialog(request, countries, *m_settings);
        // The test moves the countdown itself, so the call cannot hang up on its own between the
        // click and the reads.
        dialog.session().setManualTicks(true);
        dialog.show();
        QCOMPARE(dialog.composedNumber(), composed);
        QTest::mouseClick(dialog.callButton(), Qt::LeftButton);
        QVERIFY(dialog.isCalling());
        // The modem gets the dial command, the digits and a carriage return. Reading exactly this
        // many bytes leaves nothing behind, so the read after the hang-up sees only what the
        // hang-up sent.
        const QByteArray expected = "ATD" + composed.toLatin1() + '\r';
        QCOMPARE(modem.read(expected.size()), expected);
        // During a call this button hangs up, which sends a single carriage return to the modem.
        QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
        QCOMPARE(modem.read(1), QByteArray("\r"));
    }

    // "ATD" alone would take the line and dial nothing.
    void nothingToDialSendsNothing()
    {
        PseudoTerminal modem;
        QVERIFY(modem.isValid());
        useModem(modem);
        setCaller(250, QStringLiteral("01"));
        const CountryTable countries = table();
        CallRequest request;
        request.manual = true;
        // Only separators: once they are dropped no digit is left, although the text itself is not
        // empty.
        request.number = QStringLiteral("- -");
        CAppelTelephoniqueDlg dialog(request, countries, *m_settings);
        dialog.show();
        QString shown;
        // Set before the click, since the message opens while the click is being handled and would
        // otherwise wait for an answer.
        ModalDriver::whenModal(QStringLiteral("prompt20701"), [&](QWidget* box) {
            shown = ModalDriver::boxText(box);
            ModalDriver::clickOk(box);
        });
        QTest::mouseClick(dialog.callButton(), Qt::LeftButton);
        QVERIFY(shown.startsWith(QStringLiteral("Aucun numéro à composer")));
        QVERIFY(!dialog.isCalling());
        // The port is read after the message has closed: an empty result shows that not even the
        // start of a command went out.
        QCOMPARE(modem.read(1, 300), QByteArray());
    }

    // The extension is shown and dialled after a pause; a local number with a country context
    // is that country's number.
    void linkParametersOnTheModem_data()
    {
        QTest::addColumn<QString>("uri");
        QTest::addColumn<qint32>("callerCountry");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("extension") << "tel:+33-1-23-45-67-89;ext=12" << 250 << "12" << QByteArray("ATD0123456789,12\r");
        QTest::newRow("extension from abroad")
            << "tel:+33-1-23-45-67-89;ext=12" << 276 << "12" << QByteArray("ATD0033123456789,12\r");
        // The number is already in national form and the context tells whose it is. At home it is
        // dialled as it stands; from Germany its first 0 gives way to 0033.
        QTest::newRow("phone context at home") << "tel:0123456789;phone-context=+33" << 250 << "" << QByteArray("ATD0123456789\r");
        QTest::newRow("phone context from abroad")
            << "tel:0123456789;phone-context=+33" << 276 << "" << QByteArray("ATD0033123456789\r");
    }
    void linkParametersOnTheModem()
    {
        QFETCH(QString, uri);
        QFETCH(qint32, callerCountry);
        QFETCH(QString, extension);
        QFETCH(QByteArray, sent);
        PseudoTerminal modem;
        QVERIFY(modem.isValid());
        useModem(modem);
        // The comma in the expected bytes comes from this setting: 0123456789, the pause, then the
        // extension 12.
        m_settings->setSetting(QStringLiteral("DialModemPause"), QStringLiteral(","));
        setCaller(callerCountry, callerCountry == 250 ? QStringLiteral("01") : QStringLiteral("030"));
        const CountryTable countries = table();
        // The parser gets the caller's country as well as the table. The parts of the link are
        // copied into the request by hand here, while the next test lets a link travel through the
        // channel and the registered commands.
        const TelLink link = TelLink::parse(uri, countries, callerCountry);
        QVERIFY(link.isValid());
        CallRequest request;
        request.manual = true;
        request.number = link.number;
        request.zone = link.zone;
        request.countryId = link.countryId;
        request.rule = link.rule;
        request.extension = link.extension;
        CAppelTelephoniqueDlg dialog(request, countries, *m_settings);
        dialog.session().setManualTicks(true);
        dialog.show();
        // Read after show, because a field of a hidden dialog is never visible. A link without an
        // extension must leave the field both hidden and empty.
        QCOMPARE(dialog.extensionField()->isVisible(), !extension.isEmpty());
        QCOMPARE(dialog.extensionField()->text(), extension);
        QTest::mouseClick(dialog.callButton(), Qt::LeftButton);
        QCOMPARE(modem.read(sent.size()), sent);
        QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
    }

    // A second link while the call dialog is open: the open dialog comes forward with the new
    // number, no second dialog opens on the same line.
    void linkWhileTheDialogIsOpen()
    {
        setCaller(250, QStringLiteral("01"));
        FakeCommandHost host(*m_settings);
        host.countryTable() = table();
        TelephonyFeature::registerCommands(host.registry());
        host.registry().attach(host); // listens for links, as the window does
        int dialogs = 0;
        QString firstNumber;
        QString secondNumber;
        QString secondExtension;
        // Set before the first link is sent. The handler runs while the call dialog is open and
        // sends the second link from there, which is the case under test.
        ModalDriver::whenModal(
            QStringLiteral("CAppelTelephoniqueDlg"),
            [&](QWidget* widget) {
                auto* dialog = qobject_cast<CAppelTelephoniqueDlg*>(widget);
                QVERIFY(dialog);
                ++dialogs;
                firstNumber = dialog->composedNumber();
                QVERIFY(TelLinkChannel::forward(QStringLiteral("tel:+49301234567;ext=7"), 500));
                // The link comes in through the event loop, so the field is polled rather than
                // read at once. The old number would still be there just after forward returns.
                QTRY_COMPARE_WITH_TIMEOUT(dialog->numberEdit()->text(), QStringLiteral("301234567"), 10000);
                // The modal window on top is still the dialog of the first link, so the second one
                // opened nothing over it.
                QCOMPARE(QApplication::activeModalWidget(), widget);
                secondNumber = dialog->composedNumber();
                secondExtension = dialog->extensionField()->text();
                ModalDriver::clickCancel(dialog);
            },
            20000);
        QVERIFY(TelLinkChannel::forward(QStringLiteral("tel:+33123456789"), 2000));
        // secondNumber is filled only after the second link has reached the dialog, so waiting for
        // it covers both links.
        QTRY_VERIFY_WITH_TIMEOUT(!secondNumber.isEmpty(), 20000);
        QCOMPARE(dialogs, 1);
        QCOMPARE(firstNumber, QStringLiteral("0123456789"));
        // From France: 00, 49, 30 and 1234567, then the pause and the extension 7. The first
        // number, of the caller's own country, was 0123456789.
        QCOMPARE(secondNumber, QStringLiteral("0049301234567,7"));
        QCOMPARE(secondExtension, QStringLiteral("7"));
        QTRY_VERIFY(!QApplication::activeModalWidget());
    }

    // A device path under /dev/serial/by-id names a modem for good; it is kept whole.
    void longModemPortKept()
    {
        const QString port = QStringLiteral("/dev/serial/by-id/usb-Prolific_Technology_Inc._USB-Serial_Controller_D-if00-port0");
        CNumerotationPropPage page(*m_settings);
        page.open();
        QComboBox* portField = nullptr;
        // The port list is recognised by its COM1 entry, whatever its place among the other lists
        // of the page.
        for (QComboBox* c : page.findChildren<QComboBox*>()) {
            if (c->findText(QStringLiteral("COM1")) >= 0)
                portField = c;
        }
        QVERIFY(portField);
        portField->lineEdit()->clear();
        // Typed key by key, as a user would, so that a length limit on the field would cut the
        // path and show in the next check.
        QTest::keyClicks(portField->lineEdit(), port);
        QCOMPARE(portField->currentText(), port);
        page.accept();
        // The path must survive the whole way: typed, accepted by the page, stored, then read back
        // by both functions that give the port.
        QCOMPARE(DialSettings::read(*m_settings).modemPort, port);
        QCOMPARE(DialSettings::configuredPort(*m_settings), port);
    }
};

ZORVIK_TEST_MAIN(TestCallLinks)
#include "tst_calllinks.moc"
