/*
 * Drives the printing commands through a fake host, with no main window. Each test creates its own
 * settings file and host, registers the commands, fills in the host's document and snapshot, then
 * asks whether a command is enabled or runs it by id. Commands that open a modal dialog need their
 * ModalDriver handler installed beforehand, because the handler reads the dialog's state into
 * locals and rejects it while the command is still running.
 */
#include "FakeCommandHost.h"
#include "ModalDriver.h"

#include "app/SettingsStore.h"
#include "printing/CImpressionEnveloppeDlg.h"
#include "printing/ContactPicker.h"
#include "printing/EnvelopeFormatsStore.h"
#include "printing/EnvelopeJobPanel.h"
#include "printing/PrintingFeature.h"

#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include "TestMain.h"

class TestPrintingFeature : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void commandsAreRegistered()
    {
        // The temporary directory is shared by the whole test object, so each test uses a
        // different file name and sees no settings left by another.
        SettingsStore settings(m_dir.filePath(QStringLiteral("a.ini")));
        FakeCommandHost host(settings);
        PrintingFeature::registerCommands(host.registry());
        for (int id : {Cmd::EnvelopeFormats, Cmd::ManualEnvelope, Cmd::UseAddress, Cmd::PostalMailing, Cmd::PrintCurrent,
                       Cmd::PrintParameters, Cmd::PrintSelection})
            QVERIFY(host.registry().contains(id));
        // The table's rules: the memo list and the mailing need contacts.
        QVERIFY(host.enabled(Cmd::ManualEnvelope));
        QVERIFY(!host.enabled(Cmd::PrintSelection));
        QVERIFY(!host.enabled(Cmd::PostalMailing));
    }

    void useAddressOpensTheEnvelopeWithTheComposedBlock()
    {
        SettingsStore settings(m_dir.filePath(QStringLiteral("b.ini")));
        FakeCommandHost host(settings);
        PrintingFeature::registerCommands(host.registry());
        EnvelopeFormatsStore& store = EnvelopeFormatsStore::instance();
        CEnveloppe dl = CEnveloppe::newFormat();
        dl.name = QStringLiteral("DL 110 x 220 mm");
        // The wanted format sits at index 1, so the later check cannot pass merely because the
        // combo shows its first entry.
        store.formats.formats = {CEnveloppe::newFormat(), dl};
        store.formats.formats[0].name = QStringLiteral("C5");

        CAbonne contact;
        contact.name = QStringLiteral("Durand");
        CAdresse mail;
        mail.type = CAdresse::Email;
        mail.text = QStringLiteral("d@exemple.fr");
        CAdresse home;
        home.type = CAdresse::Home;
        home.firstLine = QStringLiteral("M. Durand");
        home.text = QStringLiteral("1 rue Haute");
        // The case differs from the stored "DL 110 x 220 mm" on purpose: the name must still
        // select that format.
        home.envelopeFormat = QStringLiteral("dl 110 x 220 mm");
        contact.addresses = {mail, home};
        host.document().insertContact(contact);
        host.current(0);
        // The snapshot plays the part of the window's selection. subFocused then indexes
        // contact.addresses: 0 is the e-mail address, 1 the home address.
        host.snapshot.tab = CommandState::TabAddresses;
        host.snapshot.subList = SubList::Addresses;

        int other = -1;
        // An e-mail address has no envelope, so the command hands its index to this handler. The
        // lambda refers to a local variable, hence the reset to nullptr once the result is
        // checked.
        PrintingFeature::otherAddressHandler = [&other](CommandHost&, int address) { other = address; };
        host.snapshot.subFocused = 0;
        QVERIFY(host.run(Cmd::UseAddress));
        QCOMPARE(other, 0);
        PrintingFeature::otherAddressHandler = nullptr;

        host.snapshot.subFocused = 1;
        QString address;
        int format = -1;
        int mode = -1;
        ModalDriver::whenModal(QStringLiteral("CImpressionEnveloppeDlg"), [&](QWidget* w) {
            auto* dialog = qobject_cast<CImpressionEnveloppeDlg*>(w);
            QVERIFY(dialog);
            address = dialog->addressEdit()->toPlainText();
            format = dialog->panel()->formatCombo()->currentIndex();
            mode = dialog->mode();
            dialog->reject();
        });
        QVERIFY(host.run(Cmd::UseAddress));
        // Checked before the captured values, which would still be empty or -1 if the handler had
        // not run.
        QVERIFY(!ModalDriver::modalTimedOut());
        // The block is firstLine followed by text; the contact's own name, "Durand", is not added.
        QCOMPARE(address, QStringLiteral("M. Durand\n1 rue Haute"));
        QCOMPARE(format, 1);
        QCOMPARE(mode, 0);
    }

    void mailingStartsOnTheWindowsList()
    {
        SettingsStore settings(m_dir.filePath(QStringLiteral("c.ini")));
        FakeCommandHost host(settings);
        PrintingFeature::registerCommands(host.registry());
        host.document().lists = {CListe{QStringLiteral("Club"), 1}};
        CAbonne a;
        a.name = QStringLiteral("A");
        CAbonne b;
        b.name = QStringLiteral("B");
        b.listsMask = 1;
        host.document().insertContact(a);
        host.document().insertContact(b);
        host.current(1);
        // The filter value 1 matches both the "Club" list and B's mask. A has no mask set, so the
        // picker must show one row out of two contacts.
        host.snapshot.listFilter = 1;
        int rows = -1;
        ModalDriver::whenModal(QStringLiteral("CMailingPostalDlg"), [&rows](QWidget* w) {
            rows = w->findChild<ContactPicker*>()->contactList()->count();
            qobject_cast<QDialog*>(w)->reject();
        });
        QVERIFY(host.run(Cmd::PostalMailing));
        QVERIFY(!ModalDriver::modalTimedOut());
        QCOMPARE(rows, 1);
    }
};

ZORVIK_TEST_MAIN(TestPrintingFeature)
#include "tst_printingfeature.moc"
