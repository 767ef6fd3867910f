/*
 * Drives the telephony dialogs as a user would, with keys and clicks, and checks the number
 * composed, the bytes sent to a modem and the settings or names written. Each test puts its
 * caller's place and device into a fresh settings store, then builds a dialog on that store and on
 * a country table. A pseudo-terminal stands for the modem, and the tests move the call countdown
 * by hand. Handlers for message boxes and nested dialogs are set before the click that opens them,
 * because that click returns only when they are closed.
 */
#include "app/SettingsStore.h"
#include "data/Collation.h"
#include "telephony/CAppelTelephoniqueDlg.h"
#include "telephony/CEditionPaysDlg.h"
#include "telephony/CListePaysDlg.h"
#include "telephony/CParametresTelephoniquesDlg.h"
#include "telephony/CountryTable.h"
#include "text/IniFile.h"

#include "PseudoTerminal.h"
#include "ModalDriver.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include "TestMain.h"

namespace {

// Every argument after the ID is a string, so two of them swapped still compile; the order is
// name, exit prefix, code, then the local, long-distance and international rules.
CCountry country(qint32 id, const QString& name, const QString& exit, const QString& code, const QString& local,
                 const QString& longDistance, const QString& international)
{
    CCountry c;
    c.ID = id;
    c.Name = name;
    c.ExitPrefix = exit;
    c.IntlCode = code;
    c.RuleLocal = local;
    c.RuleLongDistance = longDistance;
    c.RuleInternational = international;
    return c;
}

// Country X of the composition example and a caller's country with another international code.
CountryTable exampleTable()
{
    CountryTable t;
    // Both countries use the same local and long-distance rules; each international rule carries
    // its own country's code, so the code in a result tells which country's rule was applied.
    t.countries = {country(1, QStringLiteral("X"), QStringLiteral("00"), QStringLiteral("49"), QStringLiteral("&L"),
                           QStringLiteral("&Z&L"), QStringLiteral("&S49&N&Z&L")),
                   country(2, QStringLiteral("Y"), QStringLiteral("00"), QStringLiteral("33"), QStringLiteral("&L"),
                           QStringLiteral("&Z&L"), QStringLiteral("&S33&N&Z&L"))};
    return t;
}

// The texts in the order shown, so that a comparison checks the sorting as well as the content.
QStringList itemTexts(const QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts.append(list->item(i)->text());
    return texts;
}

} // namespace

class TestTelephonyWindows : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Made anew by init for each test and each data row, so a test that sets no device or location
    // gets the defaults.
    std::unique_ptr<SettingsStore> m_settings;

    // Must come before the dialog that is to compose for this place; tests that dial the number
    // alone do without it.
    void setCaller(qint32 countryId, const QString& zone)
    {
        m_settings->setSetting(QStringLiteral("ParamsTelPays"), countryId);
        m_settings->setSetting(QStringLiteral("ParamsTelZone"), zone);
    }

private slots:
    void initTestCase() { Collation::setLocaleName(QStringLiteral("french")); }

    void init()
    {
        QVERIFY(m_dir.isValid());
        // Removed before the new store opens it, so that the device and location of an earlier
        // test are not loaded.
        QFile::remove(m_dir.filePath(QStringLiteral("settings.ini")));
        m_settings = std::make_unique<SettingsStore>(m_dir.filePath(QStringLiteral("settings.ini")));
        ModalDriver::resetTimeouts();
    }

    void cleanup() { QVERIFY(!ModalDriver::modalTimedOut()); }

    void composesAsTheFieldsChange_data()
    {
        QTest::addColumn<qint32>("callerCountry");
        QTest::addColumn<QString>("zone");
        QTest::addColumn<int>("rule");
        QTest::addColumn<QString>("composed");
        // The number 234 belongs to country 1, code 49, and the caller's zone is 01. The same zone
        // gives &L, 234; zone 030 gives &Z&L, 030234. From country 2 the rule &S49&N&Z&L gives 00,
        // 49, 30 without its 0, and 234.
        QTest::newRow("local") << 1 << "01" << 0 << "234";
        QTest::newRow("long distance") << 1 << "030" << 0 << "030234";
        // A rule chosen by hand wins over the one the places would give: 2 adds the zone even
        // inside it, and 1, in the last row, leaves out prefix, code and zone even from another
        // country.
        QTest::newRow("local by the long-distance rule") << 1 << "01" << 2 << "01234";
        QTest::newRow("international") << 2 << "030" << 0 << "004930234";
        QTest::newRow("number alone") << 2 << "030" << 1 << "234";
    }

    void composesAsTheFieldsChange()
    {
        QFETCH(qint32, callerCountry);
        QFETCH(QString, zone);
        QFETCH(int, rule);
        QFETCH(QString, composed);
        const CountryTable table = exampleTable();
        setCaller(callerCountry, QStringLiteral("01"));
        CallRequest request;
        request.manual = true;
        request.countryId = 1;
        CAppelTelephoniqueDlg dialog(request, table, *m_settings);
        dialog.show();
        // The fields are typed into after the dialog is shown, so the result proves that the
        // number follows each change and is not composed only at the start.
        QTest::keyClicks(dialog.zoneEdit(), zone);
        QTest::keyClicks(dialog.numberEdit(), QStringLiteral("234"));
        // The rule is looked up by its data, not by its row, so the order of the list may change.
        dialog.numberingCombo()->setCurrentIndex(dialog.numberingCombo()->findData(rule));
        QCOMPARE(dialog.composedNumber(), composed);
        QVERIFY(!dialog.callButton()->isEnabled()); // no dialing device by default
    }

    void frenchNumberFromThreeCountries_data()
    {
        QTest::addColumn<qint32>("callerCountry");
        QTest::addColumn<QString>("callerZone");
        QTest::addColumn<QString>("composed");
        // Caller and number share zone 01, yet all ten digits are expected. The example table's
        // local rule, &L, would give only 23456789, which is why this test needs the shipped
        // table.
        QTest::newRow("France") << 250 << "01" << "0123456789";
        QTest::newRow("Germany") << 276 << "030" << "0033123456789";
        // The exit prefix is that of the caller's country and the rest follows the called one:
        // 011, then 33, 1 and 23456789.
        QTest::newRow("USA") << 840 << "212" << "01133123456789";
    }

    void frenchNumberFromThreeCountries()
    {
        QFETCH(qint32, callerCountry);
        QFETCH(QString, callerZone);
        QFETCH(QString, composed);
        CountryTable shipped;
        // Loading takes the country file and the language file together. The name France expected
        // in the list below shows that the names were found as well as the rules.
        QCOMPARE(shipped.load(QStringLiteral(ZORVIK_SOURCE_DATA_DIR "/Pays.zkp"),
                              IniFile(QStringLiteral(ZORVIK_SOURCE_DATA_DIR "/ZorvikFrench.zkl"))),
                 CountryTable::Result::Ok);
        setCaller(callerCountry, callerZone);
        CallRequest request;
        request.countryId = 250;
        request.zone = QStringLiteral("01");
        request.number = QStringLiteral("23456789");
        CAppelTelephoniqueDlg dialog(request, shipped, *m_settings);
        QCOMPARE(dialog.countryCombo()->currentText(), QStringLiteral("France"));
        QCOMPARE(dialog.composedNumber(), composed);
    }

    void modemDialsAndHangsUpOnAPseudoTerminal()
    {
        PseudoTerminal modem;
        QVERIFY(modem.isValid());
        m_settings->setSetting(QStringLiteral("DialUseDevice"), 0);
        m_settings->setSetting(QStringLiteral("DialModemPort"), modem.slave());
        const CountryTable table = exampleTable();
        CallRequest request;
        request.manual = true;
        // The space is dropped and the comma kept, so the modem gets ATD, 0123,4 and a carriage
        // return: ten bytes, the count read below.
        request.number = QStringLiteral("01 23,4");
        request.rule = 1;
        CAppelTelephoniqueDlg dialog(request, table, *m_settings);
        // Set before the call starts, so that no tick comes from a timer and the countdown checked
        // below is exact.
        dialog.session().setManualTicks(true);
        dialog.show();
        QVERIFY(dialog.callButton()->isEnabled());
        QTest::mouseClick(dialog.callButton(), Qt::LeftButton);
        QVERIFY(dialog.isCalling());
        QCOMPARE(modem.read(10), QByteArray("ATD0123,4\r"));
        // While a call is on, the cancel button becomes the hang-up button, and the number and the
        // call button are locked so that the call under way cannot be changed or doubled.
        QCOMPARE(dialog.cancelButton()->text(), QStringLiteral("Raccrocher"));
        QVERIFY(!dialog.numberEdit()->isEnabled());
        QVERIFY(!dialog.callButton()->isEnabled());
        dialog.session().tick();
        QCOMPARE(dialog.countdownField()->text(), QStringLiteral("6")); // 124 ticks left

        QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
        QCOMPARE(modem.read(1), QByteArray("\r"));
        // One carriage return hangs up; a second read that finds nothing shows that it was sent
        // once.
        QCOMPARE(modem.read(1, 200), QByteArray());
        // The manual call stays open for another call.
        QVERIFY(dialog.isVisible());
        QVERIFY(!dialog.isCalling());
        QCOMPARE(dialog.cancelButton()->text(), QStringLiteral("Annuler"));
        QCOMPARE(dialog.countdownField()->text(), QStringLiteral("----"));
        QVERIFY(dialog.numberEdit()->isEnabled());
        // The same button again: with no call on, it now closes the dialog.
        QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
    }

    void callFromAPhoneStartsAndClosesByItself()
    {
        PseudoTerminal modem;
        QVERIFY(modem.isValid());
        m_settings->setSetting(QStringLiteral("DialUseDevice"), 0);
        m_settings->setSetting(QStringLiteral("DialModemPort"), modem.slave());
        // With the other three delays at 0, the countdown depends neither on the length of the
        // number nor on its pauses, and is only 3 ticks long.
        m_settings->setSetting(QStringLiteral("DialHangDelayBefore"), 150);
        m_settings->setSetting(QStringLiteral("DialHangDelayNumber"), 0);
        m_settings->setSetting(QStringLiteral("DialHangDelayPause"), 0);
        m_settings->setSetting(QStringLiteral("DialHangDelayAfter"), 0);
        const CountryTable table = exampleTable();
        // The request is not marked manual, so the dialog starts the call without a click and
        // closes after it.
        CallRequest request;
        request.number = QStringLiteral("42");
        request.rule = 1;
        CAppelTelephoniqueDlg dialog(request, table, *m_settings);
        dialog.session().setManualTicks(true);
        dialog.show();
        // The start comes from the event loop after show, so it is awaited rather than checked at
        // once.
        QTRY_VERIFY(dialog.isCalling());
        QCOMPARE(modem.read(6), QByteArray("ATD42\r"));
        dialog.session().tick(); // 3 ticks: the hang-up comes when the countdown reaches 1
        QVERIFY(dialog.isCalling());
        // The first tick took the countdown from 3 to 2 and the call went on; this one takes it to
        // 1, which hangs up.
        dialog.session().tick();
        QVERIFY(!dialog.isCalling());
        QCOMPARE(modem.read(1), QByteArray("\r"));
        // A call that ran its course counts as accepted, unlike a dialog closed by its cancel
        // button.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
    }

    void noDialingDeviceShowsTheNumberOnly()
    {
        const CountryTable table = exampleTable();
        setCaller(1, QStringLiteral("01"));
        // A request that would start by itself if there were a device: without one, the dialog
        // must stay open and show the number.
        CallRequest request;
        request.countryId = 1;
        request.zone = QStringLiteral("030");
        request.number = QStringLiteral("234");
        CAppelTelephoniqueDlg dialog(request, table, *m_settings);
        dialog.show();
        // Gives the event loop time for an automatic start, so that the checks below do not pass
        // merely because they came too early.
        QTest::qWait(20);
        QVERIFY(dialog.isVisible());
        QVERIFY(!dialog.isCalling());
        QVERIFY(!dialog.callButton()->isEnabled());
        // Zone 030 is not the caller's 01, so the long-distance rule &Z&L applies.
        QCOMPARE(dialog.composedNumber(), QStringLiteral("030234"));
    }

    void portThatCannotOpenGivesTheMessage()
    {
        m_settings->setSetting(QStringLiteral("DialUseDevice"), 0);
        // The path lies in the test's own folder, where nothing creates such a file, so opening it
        // fails on every machine.
        m_settings->setSetting(QStringLiteral("DialModemPort"), m_dir.filePath(QStringLiteral("no-such-tty")));
        const CountryTable table = exampleTable();
        CallRequest request;
        request.manual = true;
        request.number = QStringLiteral("1");
        request.rule = 1; // the number alone: something to dial whatever the location
        CAppelTelephoniqueDlg dialog(request, table, *m_settings);
        dialog.show();
        QString shown;
        ModalDriver::whenModal(QStringLiteral("prompt1055"), [&](QWidget* box) {
            shown = ModalDriver::boxText(box);
            ModalDriver::clickOk(box);
        });
        QTest::mouseClick(dialog.callButton(), Qt::LeftButton);
        QCOMPARE(shown, QStringLiteral("L'appel a échoué suite à une erreur de communication."));
        // The failed call leaves the dialog as it was before the click: open, with no call on and
        // the button back to its cancel text, so the user can try again.
        QVERIFY(!dialog.isCalling());
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.cancelButton()->text(), QStringLiteral("Annuler"));
    }

    void countryAddedEditedAndDeleted()
    {
        // Not const, unlike in the other dialogs' tests: the list dialog works on this table
        // directly, and the checks read the changes from it.
        CountryTable table = exampleTable();
        table.countries[0].Name = QStringLiteral("France");
        table.countries[1].Name = QStringLiteral("Belgique");
        const QString names = m_dir.filePath(QStringLiteral("names.zkl"));
        CListePaysDlg dialog(table, names, nullptr);
        dialog.show();
        // The table was filled with France first; the list shows the names in alphabetical order.
        QCOMPARE(itemTexts(dialog.list()), (QStringList{"Belgique", "France"}));

        // A shipped country can be edited but neither deleted nor given another ID.
        dialog.list()->setCurrentRow(1);
        QVERIFY(dialog.editButton()->isEnabled());
        QVERIFY(!dialog.deleteButton()->isEnabled());

        ModalDriver::whenModal(QStringLiteral("CEditionPaysDlg"), [](QWidget* w) {
            auto* editor = static_cast<CEditionPaysDlg*>(w);
            // The editor proposes an ID of its own, 9000 when the table holds no user country yet,
            // so only the name and the code are typed.
            QCOMPARE(editor->idEdit()->text(), QStringLiteral("9000"));
            QTest::keyClicks(editor->nameEdit(), QStringLiteral("Utopie"));
            QTest::keyClicks(editor->intlCodeEdit(), QStringLiteral("999"));
            ModalDriver::clickOk(editor);
        });
        QTest::mouseClick(dialog.addButton(), Qt::LeftButton);
        QCOMPARE(table.countries.size(), 3);
        QCOMPARE(table.countries.at(2).ID, 9000);
        // The new country becomes the current row. The edit and the deletion further down rely on
        // this, as they never select a row themselves.
        QCOMPARE(dialog.list()->currentItem()->text(), QStringLiteral("Utopie"));
        QCOMPARE(dialog.intlCodeField()->text(), QStringLiteral("999"));
        QVERIFY(dialog.deleteButton()->isEnabled());
        // The name is written as soon as the editor is accepted, with the ID as its key, while the
        // list dialog is still open.
        QCOMPARE(IniFile(names).value(QStringLiteral("Countries"), QStringLiteral("9000")), QStringLiteral("Utopie"));

        // Renamed, it moves to its alphabetical place in the table and in the names file.
        ModalDriver::whenModal(QStringLiteral("CEditionPaysDlg"), [](QWidget* w) {
            auto* editor = static_cast<CEditionPaysDlg*>(w);
            // The ID of an added country may change, and the field still holds the old one, so it
            // is cleared before the new one is typed.
            QVERIFY(editor->idEdit()->isEnabled());
            editor->nameEdit()->clear();
            QTest::keyClicks(editor->nameEdit(), QStringLiteral("Atlantide"));
            editor->idEdit()->clear();
            QTest::keyClicks(editor->idEdit(), QStringLiteral("9005"));
            ModalDriver::clickOk(editor);
        });
        QTest::mouseClick(dialog.editButton(), Qt::LeftButton);
        QCOMPARE(table.countries.at(0).Name, QStringLiteral("Atlantide"));
        QCOMPARE(table.countries.at(0).ID, 9005);
        QCOMPARE(itemTexts(dialog.list()), (QStringList{"Atlantide", "Belgique", "France"}));
        const IniFile afterEdit(names);
        // The names are keyed by ID, so a change of ID must remove the old key as well as write
        // the new one; otherwise 9000 would keep a name without a country.
        QVERIFY(!afterEdit.contains(QStringLiteral("Countries"), QStringLiteral("9000")));
        QCOMPARE(afterEdit.value(QStringLiteral("Countries"), QStringLiteral("9005")), QStringLiteral("Atlantide"));

        // The deletion asks first, and the answer must be ready before the click. It applies to
        // the row that stayed current after the edit.
        ModalDriver::answer(QStringLiteral("prompt1064"), true);
        QTest::mouseClick(dialog.deleteButton(), Qt::LeftButton);
        QCOMPARE(table.countries.size(), 2);
        QCOMPARE(itemTexts(dialog.list()), (QStringList{"Belgique", "France"}));
        QVERIFY(!IniFile(names).contains(QStringLiteral("Countries"), QStringLiteral("9005")));
    }

    void editorRefusesEachCheck_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("message");
        // Each row breaks one check and satisfies the others, so the message number tells which
        // check refused. 8500 is a valid number below the user range, abc is no number at all, and
        // both give the same message.
        QTest::newRow("no name") << "" << "9001" << 1053;
        QTest::newRow("ID below the user range") << "Lémurie" << "8500" << 1150;
        QTest::newRow("ID not a number") << "Lémurie" << "abc" << 1150;
        QTest::newRow("ID taken") << "Lémurie" << "9000" << 1151;
    }

    void editorRefusesEachCheck()
    {
        QFETCH(QString, name);
        QFETCH(QString, id);
        QFETCH(int, message);
        CountryTable table = exampleTable();
        // Takes 9000, so that the last row meets an ID in use. The ID asked for next is a free
        // one, which the test then types over.
        table.countries.append(country(9000, QStringLiteral("Utopie"), {}, {}, {}, {}, {}));
        CCountry fresh;
        fresh.ID = table.newCountryId();
        CEditionPaysDlg editor(fresh, true, -1, table);
        editor.show();
        // Typed as the keyboard gives text: keyClicks knows ASCII keys only.
        for (QChar c : name)
            QTest::sendKeyEvent(QTest::Click, editor.nameEdit(), Qt::Key_unknown, QString(c), Qt::NoModifier);
        // The field opens with the proposed ID; without this the typed text would be added to it.
        editor.idEdit()->clear();
        QTest::keyClicks(editor.idEdit(), id);
        bool refused = false;
        ModalDriver::whenModal(QStringLiteral("prompt%1").arg(message), [&](QWidget* box) {
            refused = true;
            ModalDriver::clickOk(box);
        });
        editor.accept();
        QVERIFY(refused);
        QVERIFY(editor.isVisible()); // a failed check keeps the dialog open
        // Rejected is also the value a dialog has before it closes, so this shows that accept
        // stopped before giving its result.
        QCOMPARE(editor.result(), int(QDialog::Rejected));
    }

    void configurationSavedChosenAndDeleted()
    {
        const CountryTable table = exampleTable();
        {
            // Each dialog lives in its own block, so it is destroyed before the next one opens and
            // reads the settings afresh.
            CParametresTelephoniquesDlg dialog(table, *m_settings);
            dialog.show();
            QTest::keyClicks(dialog.zoneEdit(), QStringLiteral("030"));
            dialog.countryCombo()->setCurrentIndex(dialog.countryCombo()->findData(1));
            QTest::keyClicks(dialog.localEdit(), QStringLiteral("0,"));
            // The list can be typed into: this text is the name under which the button saves the
            // three fields filled above.
            QTest::keyClicks(dialog.configCombo()->lineEdit(), QStringLiteral("Bureau"));
            QTest::mouseClick(dialog.saveButton(), Qt::LeftButton);
            // Saved at once, whatever button closes the dialog.
            QCOMPARE(m_settings->readString(QStringLiteral("PredefConfigs/Bureau"), QStringLiteral("ParamsTelZone")),
                     QStringLiteral("030"));
            QCOMPARE(m_settings->readInt(QStringLiteral("PredefConfigs/Bureau"), QStringLiteral("ParamsTelPays")), 1);
            ModalDriver::clickCancel(&dialog);
        }
        // A saved location is kept in two places: the count and the numbered names in
        // PredefConfigs, and its values in a section bearing its name. Saving and deleting must
        // keep both in step.
        QCOMPARE(m_settings->readInt(QStringLiteral("PredefConfigs"), QStringLiteral("NbrConfigs")), 1);
        QCOMPARE(m_settings->readString(QStringLiteral("PredefConfigs"), QStringLiteral("Config0")),
                 QStringLiteral("Bureau"));
        // Cancel left the current location alone.
        QCOMPARE(m_settings->setting(QStringLiteral("ParamsTelZone"), QStringLiteral("none")), QStringLiteral("none"));

        {
            CParametresTelephoniquesDlg dialog(table, *m_settings);
            dialog.show();
            QCOMPARE(dialog.configCombo()->count(), 1);
            // The saved configuration is listed but not applied on opening: the fields show the
            // current location, which is still empty.
            QCOMPARE(dialog.zoneEdit()->text(), QString());
            dialog.configCombo()->setFocus();
            // The list starts with nothing chosen, so one step down lands on its single entry, and
            // choosing it fills the fields.
            QTest::keyClick(dialog.configCombo(), Qt::Key_Down);
            QCOMPARE(dialog.zoneEdit()->text(), QStringLiteral("030"));
            QCOMPARE(dialog.localEdit()->text(), QStringLiteral("0,"));
            ModalDriver::clickOk(&dialog);
        }
        // OK makes the chosen values the current location and also keeps the name of the
        // configuration they came from.
        QCOMPARE(m_settings->setting(QStringLiteral("ParamsTelZone"), QString()), QStringLiteral("030"));
        QCOMPARE(m_settings->setting(QStringLiteral("ParamsTelPays"), 0), 1);
        QCOMPARE(m_settings->setting(QStringLiteral("ParamsTelPredefConfig"), QString()), QStringLiteral("Bureau"));

        {
            CParametresTelephoniquesDlg dialog(table, *m_settings);
            dialog.show();
            // Nothing is chosen in this block: the dialog opens on Bureau, whose name the previous
            // one stored, so the button already has something to delete.
            QTest::mouseClick(dialog.deleteButton(), Qt::LeftButton);
            QCOMPARE(dialog.configCombo()->count(), 0);
            ModalDriver::clickCancel(&dialog);
        }
        // The deletion holds although the dialog was cancelled, just as saving did. The count and
        // the section are both gone, so no entry points to missing values.
        QCOMPARE(m_settings->readInt(QStringLiteral("PredefConfigs"), QStringLiteral("NbrConfigs")), 0);
        QVERIFY(!m_settings->hasSection(QStringLiteral("PredefConfigs/Bureau")));
        // Deleting a name nobody chose is refused.
        CParametresTelephoniquesDlg dialog(table, *m_settings);
        dialog.show();
        bool refused = false;
        // The list is empty by now, so the click must bring the refusal; the flag proves that the
        // message really came.
        ModalDriver::whenModal(QStringLiteral("prompt1111"), [&](QWidget* box) {
            refused = true;
            ModalDriver::clickOk(box);
        });
        QTest::mouseClick(dialog.deleteButton(), Qt::LeftButton);
        QVERIFY(refused);
    }
};

ZORVIK_TEST_MAIN(TestTelephonyWindows)
#include "tst_telephonywindows.moc"
