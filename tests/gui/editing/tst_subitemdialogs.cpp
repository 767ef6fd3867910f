/*
 * Opens the dialogs that edit a contact's dates, alarms, phones, addresses and keys. Tests that go
 * through SubItemDialogs first register a ModalDriver handler, which fills in and closes the
 * dialog while the call is blocked, and then check the returned value and the record. Other tests
 * construct a dialog directly and look at its controls or at record(). A new settings file and
 * editing context are made before each test, and a modal dialog that timed out fails the test in
 * cleanup().
 */
#include "ModalDriver.h"
#include "WidgetTyping.h"

#include "app/SettingsStore.h"
#include "app/StringTable.h"
#include "data/DateNumber.h"
#include "editing/CEditionAdresseDlg.h"
#include "editing/CEditionAlarmeDlg.h"
#include "editing/CEditionDateNaissanceDlg.h"
#include "editing/CEditionTelephoneDlg.h"
#include "editing/CIntituleCleDlg.h"
#include "common/DateLineEdit.h"
#include "editing/EditingContext.h"
#include "editing/SubItemDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include "TestMain.h"

namespace {

// Chooses a combo entry with the keyboard, as a user would.
void chooseEntry(QComboBox* combo, int index)
{
    combo->setFocus();
    // Home goes to entry 0 whatever was chosen before, so the number of Down presses equals the
    // wanted index: three presses for entry 3.
    QTest::keyClick(combo, Qt::Key_Home);
    for (int i = 0; i < index; ++i)
        QTest::keyClick(combo, Qt::Key_Down);
    // A failed comparison here marks the test as failed but leaves only this helper, so the caller
    // carries on.
    QCOMPARE(combo->currentIndex(), index);
}

} // namespace

class TestSubItemDialogs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void daysAroundDate_data();
    void daysAroundDate();
    void emptyDateRefused();
    void feastShowsDayAndMonthButKeepsYear();
    void dateRedisplayedOnFocusLoss();
    void alarmNeedsDate();
    void commandPhone();
    void phoneTypeEnabling_data();
    void phoneTypeEnabling();
    void addressLines_data();
    void addressLines();
    void addressTypeEnabling_data();
    void addressTypeEnabling();
    void newPhoneTakesDefaults();
    void keyTitleRequired();
    void keyRenameMoves();
    void keyLimit();
    void keyDelete();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SettingsStore> m_settings;
    // Refers to *m_settings, so it is declared after the store and destroyed before it.
    std::unique_ptr<EditingContext> m_context;
};

void TestSubItemDialogs::init()
{
    ModalDriver::resetTimeouts();
    m_dir = std::make_unique<QTemporaryDir>();
    m_settings = std::make_unique<SettingsStore>(m_dir->filePath(QStringLiteral("s.ini")));
    // The nested braces could not be passed through make_unique, so the object is made with new.
    // The order of the formats matters: addressTypeEnabling() expects C5 at index 1.
    m_context.reset(new EditingContext{*m_settings, nullptr, {QStringLiteral("DL"), QStringLiteral("C5")}, {}});
}

void TestSubItemDialogs::cleanup()
{
    QVERIFY(!ModalDriver::modalTimedOut());
}

void TestSubItemDialogs::daysAroundDate_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::addColumn<bool>("accepted");
    // The limit is on the sum of both numbers, not on each one: 177 + 176 = 353 passes and 177 +
    // 177 = 354 is refused. The last two rows put the same totals on one side only.
    QTest::newRow("177+176") << 177 << 176 << true;
    QTest::newRow("177+177") << 177 << 177 << false;
    QTest::newRow("0+353") << 0 << 353 << true;
    QTest::newRow("354+0") << 354 << 0 << false;
}

void TestSubItemDialogs::daysAroundDate()
{
    QFETCH(int, before);
    QFETCH(int, after);
    QFETCH(bool, accepted);
    CAbonne contact;
    bool refused = false;
    ModalDriver::whenModal(QStringLiteral("CEditionDateNaissanceDlg"), [&](QWidget* w) {
        auto* dialog = static_cast<CEditionDateNaissanceDlg*>(w);
        QCOMPARE(dialog->windowTitle(), StringTable::text(1131));
        typeInto(dialog->dateEdit(), QStringLiteral("14/07/1990"));
        dialog->warnCheck()->setFocus();
        // Space ticks the warning box, which is why the stored warnFlag is compared with 1 at the
        // end.
        QTest::keyClick(dialog->warnCheck(), Qt::Key_Space);
        typeInto(dialog->daysBeforeSpin(), QString::number(before));
        typeInto(dialog->daysAfterSpin(), QString::number(after));
        // Only the refused rows expect the prompt, and its handler has to be ready before OK is
        // clicked.
        if (!accepted) {
            ModalDriver::whenModal(QStringLiteral("prompt1095"), [&](QWidget* box) {
                refused = true;
                ModalDriver::clickOk(box);
            });
        }
        ModalDriver::clickOk(dialog);
        // A refusal leaves the dialog open with the typed values, so it has to be cancelled for
        // addDate() to return. The contact then has no date.
        if (!accepted) {
            QVERIFY(dialog->isVisible());
            ModalDriver::clickCancel(dialog);
        }
    });
    QCOMPARE(SubItemDialogs::addDate(nullptr, contact, *m_context), accepted);
    QCOMPARE(refused, !accepted);
    QCOMPARE(contact.dates.size(), accepted ? 1 : 0);
    if (accepted) {
        const CDateNaissance& d = contact.dates.first();
        QCOMPARE(d.date, Dates::make(14, 7, 1990));
        QCOMPARE(int(d.daysBefore), before);
        QCOMPARE(int(d.daysAfter), after);
        QCOMPARE(d.warnFlag, quint16(1));
    }
}

void TestSubItemDialogs::emptyDateRefused()
{
    CDateNaissance date;
    // Starts from a valid date, so that the last comparison can show that the refused and
    // cancelled edit left the record alone.
    date.date = Dates::make(1, 2, 2000);
    bool refused = false;
    ModalDriver::whenModal(QStringLiteral("CEditionDateNaissanceDlg"), [&](QWidget* w) {
        auto* dialog = static_cast<CEditionDateNaissanceDlg*>(w);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Edition d'une date de naissance, fête..."));
        // 31 February does not exist, so the text yields no date and OK gives the same prompt as
        // the empty field in alarmNeedsDate().
        typeInto(dialog->dateEdit(), QStringLiteral("31/02/2001"));
        ModalDriver::whenModal(QStringLiteral("prompt1132"), [&](QWidget* box) {
            refused = true;
            ModalDriver::clickOk(box);
        });
        ModalDriver::clickOk(dialog);
        QVERIFY(dialog->isVisible());
        ModalDriver::clickCancel(dialog);
    });
    QVERIFY(!SubItemDialogs::editDate(nullptr, date, *m_context));
    QVERIFY(refused);
    QCOMPARE(date.date, Dates::make(1, 2, 2000));
}

void TestSubItemDialogs::feastShowsDayAndMonthButKeepsYear()
{
    CEditionDateNaissanceDlg dialog(CDateNaissance(), false);
    dialog.show();
    // The date is reformatted when its field loses the focus, and focus changes need an active
    // window.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    chooseEntry(dialog.typeCombo(), CDateNaissance::Feast);
    typeInto(dialog.dateEdit(), QStringLiteral("14/07/1990"));
    // Leaving the field triggers the new display, "14/07" without the year. OK comes after that,
    // so the 1990 found in record() cannot have been read back from the visible text.
    dialog.annotationEdit()->setFocus();
    QCOMPARE(dialog.dateEdit()->text(), QStringLiteral("14/07"));
    ModalDriver::clickOk(&dialog);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.record().type, quint16(CDateNaissance::Feast));
    QCOMPARE(dialog.record().date, Dates::make(14, 7, 1990));
}

void TestSubItemDialogs::dateRedisplayedOnFocusLoss()
{
    CEditionAlarmeDlg dialog(CAlarme(), false);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    // Dots and single digits are accepted, with the day first: 5.3.2003 becomes 05/03/2003, the
    // fifth of March.
    typeInto(dialog.dateEdit(), QStringLiteral("5.3.2003"));
    dialog.reasonEdit()->setFocus();
    QCOMPARE(dialog.dateEdit()->text(), QStringLiteral("05/03/2003"));
    // A lone separator means today.
    typeInto(dialog.dateEdit(), QStringLiteral("/"));
    dialog.reasonEdit()->setFocus();
    QCOMPARE(dialog.dateEdit()->date(), Dates::fromQDate(QDate::currentDate()));
}

void TestSubItemDialogs::alarmNeedsDate()
{
    CAbonne contact;
    bool refused = false;
    ModalDriver::whenModal(QStringLiteral("CEditionAlarmeDlg"), [&](QWidget* w) {
        auto* dialog = static_cast<CEditionAlarmeDlg*>(w);
        QCOMPARE(dialog->windowTitle(), StringTable::text(1133));
        typeInto(dialog->reasonEdit(), QStringLiteral("Rappeler"));
        ModalDriver::whenModal(QStringLiteral("prompt1132"), [&](QWidget* box) {
            refused = true;
            ModalDriver::clickOk(box);
        });
        // This first OK has a reason but no date and is refused. The dialog stays open with the
        // reason kept, so the second OK, after a date is typed, succeeds and addAlarm() returns
        // true.
        ModalDriver::clickOk(dialog);
        typeInto(dialog->dateEdit(), QStringLiteral("01/06/2030"));
        ModalDriver::clickOk(dialog);
    });
    QVERIFY(SubItemDialogs::addAlarm(nullptr, contact, *m_context));
    QVERIFY(refused);
    QCOMPARE(contact.alarms.size(), 1);
    QCOMPARE(contact.alarms[0].date, Dates::make(1, 6, 2030));
    QCOMPARE(contact.alarms[0].reason, QStringLiteral("Rappeler"));
}

void TestSubItemDialogs::commandPhone()
{
    CTelephone phone;
    // The country and the numbering rule start with values other than 0, so the zeros checked at
    // the end show that the change to a command reset them.
    phone.countryId = 33;
    phone.numberingRule = CTelephone::LongDistanceForced;
    ModalDriver::whenModal(QStringLiteral("CEditionTelephoneDlg"), [&](QWidget* w) {
        auto* dialog = static_cast<CEditionTelephoneDlg*>(w);
        // The choice of type takes effect at once, before OK: the zone label changes, the browse
        // button appears and the two combos are disabled.
        chooseEntry(dialog->typeCombo(), CTelephone::Command);
        QCOMPARE(dialog->zoneLabel()->text(), StringTable::text(1115));
        QVERIFY(dialog->browseButton()->isVisible());
        QVERIFY(!dialog->countryCombo()->isEnabled());
        QVERIFY(!dialog->numberingCombo()->isEnabled());
        // For a command the zone field holds the program's path instead of a dialling zone.
        typeInto(dialog->zoneEdit(), QStringLiteral("/usr/bin/pidgin"));
        ModalDriver::clickOk(dialog);
    });
    QVERIFY(SubItemDialogs::editPhone(nullptr, phone, *m_context));
    QCOMPARE(phone.type, quint16(CTelephone::Command));
    QCOMPARE(phone.zone, QStringLiteral("/usr/bin/pidgin"));
    QCOMPARE(phone.countryId, 0);
    QCOMPARE(phone.numberingRule, quint16(0));
}

void TestSubItemDialogs::phoneTypeEnabling_data()
{
    QTest::addColumn<int>("type");
    for (int type = 0; type <= 8; ++type)
        QTest::addRow("type %d", type) << type;
}

void TestSubItemDialogs::phoneTypeEnabling()
{
    QFETCH(int, type);
    CTelephone phone;
    phone.type = quint16(type);
    CEditionTelephoneDlg dialog(phone, true, nullptr);
    // Needed for the browse button check: isVisible() is false for a child of a window not yet
    // shown, whatever the type.
    dialog.show();
    // Type 8 is the last of the nine combo entries and the only one with the command layout. Types
    // 0 to 7 must all give the ordinary phone layout.
    const bool command = type == 8;
    QCOMPARE(dialog.typeCombo()->count(), 9);
    QCOMPARE(dialog.zoneLabel()->text(), StringTable::text(command ? 1115 : 1114));
    QCOMPARE(dialog.browseButton()->isVisible(), command);
    QCOMPARE(dialog.countryCombo()->isEnabled(), !command);
    QCOMPARE(dialog.numberingCombo()->isEnabled(), !command);
}

void TestSubItemDialogs::addressLines_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("stored");
    // Both rows type the same keys, with Return between the two parts. For an e-mail no line break
    // is stored and the parts join up, while a postal address keeps it as a carriage return and a
    // line feed.
    QTest::newRow("e-mail on one line") << int(CAdresse::Email) << "jean.martinexemple.fr";
    QTest::newRow("postal keeps lines") << int(CAdresse::Postal) << "jean.martin\r\nexemple.fr";
}

void TestSubItemDialogs::addressLines()
{
    QFETCH(int, type);
    QFETCH(QString, stored);
    CAbonne contact;
    contact.name = QStringLiteral("Martin");
    ModalDriver::whenModal(QStringLiteral("CEditionAdresseDlg"), [&](QWidget* w) {
        auto* dialog = static_cast<CEditionAdresseDlg*>(w);
        QCOMPARE(dialog->windowTitle(), StringTable::text(1048));
        chooseEntry(dialog->typeCombo(), type);
        dialog->textEdit()->setFocus();
        QTest::keyClicks(dialog->textEdit(), QStringLiteral("jean.martin"));
        QTest::keyClick(dialog->textEdit(), Qt::Key_Return);
        QTest::keyClicks(dialog->textEdit(), QStringLiteral("exemple.fr"));
        ModalDriver::clickOk(dialog);
    });
    QVERIFY(SubItemDialogs::addAddress(nullptr, contact, *m_context, SubItemDialogs::ownerOf(contact)));
    QCOMPARE(contact.addresses.size(), 1);
    QCOMPARE(contact.addresses[0].text, stored);
}

void TestSubItemDialogs::addressTypeEnabling_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("firstLine");
    QTest::addColumn<bool>("countryFields");
    QTest::addColumn<bool>("html");
    QTest::addColumn<int>("labelText");
    // Types 0 and 2 allow the country and envelope fields. An e-mail drops these but gains the
    // HTML box and another label for its first line, and a web address disables all the fields
    // checked.
    QTest::newRow("postal") << 0 << true << true << false << 1091;
    QTest::newRow("work") << 2 << true << true << false << 1091;
    QTest::newRow("e-mail") << 3 << true << false << true << 1092;
    QTest::newRow("web") << 4 << false << false << false << 1091;
}

void TestSubItemDialogs::addressTypeEnabling()
{
    QFETCH(int, type);
    QFETCH(bool, firstLine);
    QFETCH(bool, countryFields);
    QFETCH(bool, html);
    QFETCH(int, labelText);
    CAdresse address;
    address.type = quint16(type);
    address.envelopeFormat = QStringLiteral("C5");
    // The dialog is not shown here, as isEnabled() does not depend on the window being visible.
    CEditionAdresseDlg dialog(address, true, {}, nullptr, m_context->envelopeFormats);
    QCOMPARE(dialog.firstLineCombo()->isEnabled(), firstLine);
    QCOMPARE(dialog.countryCombo()->isEnabled(), countryFields);
    QCOMPARE(dialog.envelopeCombo()->isEnabled(), countryFields);
    QCOMPARE(dialog.countryAtEndCombo()->isEnabled(), countryFields);
    QCOMPARE(dialog.htmlCheck()->isEnabled(), html);
    QCOMPARE(dialog.firstLineLabel()->text(), StringTable::text(labelText));
    // C5 is the second format of the context. It is selected in each row, even where the type
    // disables the combo.
    QCOMPARE(dialog.envelopeCombo()->currentIndex(), 1);
}

void TestSubItemDialogs::newPhoneTakesDefaults()
{
    // These are written after init() made the context, so addPhone() must read the store when the
    // dialog is created. The 1 ticks the print box and the 2 selects numbering entry 2.
    m_settings->setSetting(QStringLiteral("DefaultZoneTel"), QStringLiteral("01"));
    m_settings->setSetting(QStringLiteral("DefaultImpTel"), 1);
    m_settings->setSetting(QStringLiteral("RegleNumerotation"), 2);
    CAbonne contact;
    ModalDriver::whenModal(QStringLiteral("CEditionTelephoneDlg"), [&](QWidget* w) {
        auto* dialog = static_cast<CEditionTelephoneDlg*>(w);
        QCOMPARE(dialog->windowTitle(), StringTable::text(1045));
        QCOMPARE(dialog->zoneEdit()->text(), QStringLiteral("01"));
        QVERIFY(dialog->printCheck()->isChecked());
        QCOMPARE(dialog->numberingCombo()->currentIndex(), 2);
        // OK without any typing, so the zone stored in the new phone comes from the defaults.
        ModalDriver::clickOk(dialog);
    });
    QVERIFY(SubItemDialogs::addPhone(nullptr, contact, *m_context));
    QCOMPARE(contact.phones.size(), 1);
    QCOMPARE(contact.phones[0].zone, QStringLiteral("01"));
}

void TestSubItemDialogs::keyTitleRequired()
{
    CAbonne contact;
    bool refused = false;
    ModalDriver::whenModal(QStringLiteral("CIntituleCleDlg"), [&](QWidget* w) {
        auto* dialog = static_cast<CIntituleCleDlg*>(w);
        QCOMPARE(dialog->windowTitle(), StringTable::text(1041));
        ModalDriver::whenModal(QStringLiteral("prompt1042"), [&](QWidget* box) {
            refused = true;
            ModalDriver::clickOk(box);
        });
        // The title is still empty, so this OK is refused and the dialog stays open for the typing
        // that follows.
        ModalDriver::clickOk(dialog);
        // Of the 80 characters typed, the field keeps the first 64, and the stored title has the
        // same length.
        QTest::keyClicks(dialog->titleEdit(), QString(80, u'x'));
        QCOMPARE(dialog->titleEdit()->text().size(), 64);
        ModalDriver::clickOk(dialog);
    });
    // The result is the index of the new key, 0 in a contact that had none. Only the title is
    // asked for, so the secret starts empty.
    QCOMPARE(SubItemDialogs::addKey(nullptr, contact), 0);
    QVERIFY(refused);
    QCOMPARE(contact.keys[0].title, QString(64, u'x'));
    QVERIFY(contact.keys[0].secret.isEmpty());
}

void TestSubItemDialogs::keyRenameMoves()
{
    CAbonne contact;
    // CSecurite takes the secret first and the title second. Each secret carries its title, which
    // shows later whether the two stayed together.
    for (const char* title : {"Banque", "Messagerie", "Wifi"})
        contact.keys.append(CSecurite{QStringLiteral("secret-%1").arg(QString::fromLatin1(title)),
                                      QString::fromLatin1(title)});
    ModalDriver::whenModal(QStringLiteral("CIntituleCleDlg"), [](QWidget* w) {
        auto* dialog = static_cast<CIntituleCleDlg*>(w);
        QCOMPARE(dialog->titleEdit()->text(), QStringLiteral("Banque"));
        typeInto(dialog->titleEdit(), QStringLiteral("Zoo"));
        ModalDriver::clickOk(dialog);
    });
    // Keys are ordered by title: Banque becomes Zoo and goes behind Messagerie and Wifi, so its
    // index changes from 0 to 2. The caller needs the returned index to keep the same key
    // selected, and the secret moves along with the title.
    QCOMPARE(SubItemDialogs::renameKey(nullptr, contact, 0), 2);
    QCOMPARE(contact.keys[2].title, QStringLiteral("Zoo"));
    QCOMPARE(contact.keys[2].secret, QStringLiteral("secret-Banque"));
    QCOMPARE(contact.keys[0].title, QStringLiteral("Messagerie"));
}

void TestSubItemDialogs::keyLimit()
{
    CAbonne contact;
    for (int i = 0; i < 1000; ++i)
        contact.keys.append(CSecurite{{}, QStringLiteral("k%1").arg(i)});
    ModalDriver::whenModal(QStringLiteral("prompt1043"), [](QWidget* box) { ModalDriver::clickOk(box); });
    // At 1000 keys the answer is a prompt and -1, which cannot be mistaken for an index, and
    // nothing is added.
    QCOMPARE(SubItemDialogs::addKey(nullptr, contact), -1);
    QCOMPARE(contact.keys.size(), 1000);
}

void TestSubItemDialogs::keyDelete()
{
    CAbonne contact;
    contact.keys = {CSecurite{{}, QStringLiteral("A")}, CSecurite{{}, QStringLiteral("B")}};
    // A start value that is no valid row, so the 0 checked below must have been written by
    // deleteKey(). With the last of two keys gone, the selection falls on the one before it.
    int select = -5;
    ModalDriver::answer(QStringLiteral("prompt1044"), true);
    QVERIFY(SubItemDialogs::deleteKey(nullptr, contact, 1, select));
    QCOMPARE(contact.keys.size(), 1);
    QCOMPARE(select, 0);
}

ZORVIK_TEST_MAIN(TestSubItemDialogs)
#include "tst_subitemdialogs.moc"
