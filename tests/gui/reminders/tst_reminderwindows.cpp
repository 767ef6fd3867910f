/*
 * Checks reminders from computed status to startup registration. Fixed clocks make the status of a
 * contact predictable, and that number selects an icon. The remaining tests edit the list of files
 * to verify at session start, either on the dialog directly or through the command that opens it
 * modally, then compare the stored settings and the autostart entry. Each test works in a new
 * temporary directory, and a modal wait that timed out fails the test during cleanup.
 */
#include "ModalDriver.h"

#include "app/SettingsStore.h"
#include "data/CAbonne.h"
#include "data/ContactDocument.h"
#include "reminders/AlarmStatusIcons.h"
#include "reminders/AutorunList.h"
#include "reminders/AutostartEntry.h"
#include "reminders/CVerificationAlarmesDlg.h"
#include "reminders/FixedClock.h"
#include "reminders/ReminderCheck.h"
#include "reminders/ReminderCommands.h"
#include "reminders/ReminderStatus.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include "TestMain.h"

class TestReminderWindows : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void statusPicture_data();
    void statusPicture();
    void candleAndBellForBirthdayAndAlarm();
    void birthdayWithoutWarningGivesNoAlarm();
    void dialogShowsList();
    void addAndRemoveFiles();
    void cancelLeavesSettings();
    void autostartFollowsList();
    void autostartExecQuoting_data();
    void autostartExecQuoting();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SettingsStore> m_settings;
};

void TestReminderWindows::init()
{
    // Clears timeouts recorded by an earlier test, so that the check in cleanup() concerns the
    // current test only.
    ModalDriver::resetTimeouts();
    m_dir = std::make_unique<QTemporaryDir>();
    // The directory is new for every test, so the settings file starts out absent and nothing
    // carries over.
    m_settings = std::make_unique<SettingsStore>(m_dir->filePath(QStringLiteral("s.ini")));
}

void TestReminderWindows::cleanup()
{
    QVERIFY(!ModalDriver::modalTimedOut());
}

// The status is a sum of flags: 1 today, 2 soon, 4 alarm, 8 past. The image index is not the
// status itself: 1 gives 3 and 4 gives 2, while the rows from 7 to 15 give the status plus one, as
// in 9 giving 10. A value beyond 15 falls back to the blank image.
void TestReminderWindows::statusPicture_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::newRow("none") << 0 << 0 << "blank";
    QTest::newRow("today") << 1 << 3 << "st-candle";
    QTest::newRow("soon") << 2 << 4 << "st-gift";
    QTest::newRow("today+soon") << 3 << 7 << "st-gift-candle";
    QTest::newRow("alarm") << 4 << 2 << "st-bell";
    QTest::newRow("today+alarm") << 5 << 5 << "st-candle-bell";
    QTest::newRow("soon+alarm") << 6 << 6 << "st-gift-bell";
    QTest::newRow("7") << 7 << 8 << "st-gift-bell-candle";
    QTest::newRow("past") << 8 << 9 << "st-light";
    QTest::newRow("past+today") << 9 << 10 << "st-light-candle";
    QTest::newRow("all") << 15 << 16 << "st-all";
    QTest::newRow("out of range") << 16 << 0 << "blank";
}

void TestReminderWindows::statusPicture()
{
    QFETCH(int, status);
    QFETCH(int, index);
    QFETCH(QString, name);
    // The index and the name are looked up separately from the same status, so both must be kept
    // in step when an icon is added or moved.
    QCOMPARE(AlarmStatusIcons::imageIndex(status), index);
    QCOMPARE(AlarmStatusIcons::iconName(status), name);
}

void TestReminderWindows::candleAndBellForBirthdayAndAlarm()
{
    const FixedClock clock(QDateTime(QDate(2026, 7, 14), QTime(9, 0)));
    CAbonne c;
    // The birth year is 1990 and the clock says 2026, so only day and month can match: this adds
    // 1. The alarm dated today adds 4, which makes the expected 5.
    c.dates.append(CDateNaissance{CDateNaissance::Birth, Dates::make(14, 7, 1990), 1, 0, 0, {}});
    c.alarms.append(CAlarme{Dates::make(14, 7, 2026), QStringLiteral("Appeler")});
    const int status = ReminderStatus::ContactStatus(c, clock);
    QCOMPARE(status, 5);
    QCOMPARE(AlarmStatusIcons::iconName(status), QStringLiteral("st-candle-bell"));
}

void TestReminderWindows::birthdayWithoutWarningGivesNoAlarm()
{
    const FixedClock clock(QDate(2026, 7, 14));
    ContactDocument document;
    CAbonne c;
    c.name = QStringLiteral("Martin");
    // The birthday is today, as in the previous test, but the value after the date is 0 instead of
    // 1. That alone must silence it: the two values of 5 have no effect, the status stays 0 and
    // opening the document raises no alert.
    c.dates.append(CDateNaissance{CDateNaissance::Birth, Dates::make(14, 7, 1990), 0, 5, 5, {}});
    document.contacts.append(c);
    QCOMPARE(ReminderStatus::ContactStatus(c, clock), 0);
    QCOMPARE(AlarmStatusIcons::imageIndex(ReminderStatus::ContactStatus(c, clock)), 0);
    QVERIFY(!ReminderCheck::alertAfterOpen(document, clock));
}

void TestReminderWindows::dialogShowsList()
{
    // Stored before the dialog is constructed, since the dialog is expected to show the list it
    // finds at that moment.
    AutorunList::write(*m_settings, {QStringLiteral("/home/a/Amis.zka"), QStringLiteral("/home/a/Travail.zka")});
    CVerificationAlarmesDlg dialog(*m_settings);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Vérifications des alarmes au démarrage de la session"));
    QCOMPARE(dialog.files(), QStringList({"/home/a/Amis.zka", "/home/a/Travail.zka"}));
    // No row is selected yet, so there is nothing to remove.
    QVERIFY(!dialog.removeButton()->isEnabled());
}

void TestReminderWindows::addAndRemoveFiles()
{
    m_settings->setSetting(QStringLiteral("DataFilesDefaultDir"), QStringLiteral("/srv/contacts"));
    AutorunList::write(*m_settings, {QStringLiteral("/old.zka"), QStringLiteral("/keep.zka")});
    QStringList asked;
    // One answer is consumed per click on the add button. takeFirst() must not be called on an
    // empty list, so the three clicks below need exactly these three answers; the null string
    // stands for a cancelled choice.
    QStringList answers{QStringLiteral("/srv/contacts/Amis"), QStringLiteral("/srv/contacts/Club.zka"), QString()};
    // Takes the place of the file chooser and records the folder it is given, which must be the
    // configured default directory each time.
    CVerificationAlarmesDlg dialog(*m_settings, nullptr, [&](QWidget*, const QString& folder) {
        asked.append(folder);
        return answers.takeFirst();
    });
    dialog.show();
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(dialog.addButton(), Qt::LeftButton);
    QCOMPARE(asked, QStringList(3, QStringLiteral("/srv/contacts")));
    // No extension: ".zka" is added; a cancelled choice adds nothing.
    QCOMPARE(dialog.files(), QStringList({"/old.zka", "/keep.zka", "/srv/contacts/Amis.zka", "/srv/contacts/Club.zka"}));

    QListWidget* list = dialog.listBox();
    // A list widget receives its mouse events on the viewport, and visualItemRect() uses viewport
    // coordinates, so the click goes there and not to the list itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    QVERIFY(dialog.removeButton()->isEnabled());
    QTest::mouseClick(dialog.removeButton(), Qt::LeftButton);
    // Removing the row leaves no selection, so the button is disabled again instead of acting on
    // the next file.
    QVERIFY(!dialog.removeButton()->isEnabled());
    // With "/old.zka" gone, row 2 is "/srv/contacts/Club.zka". The position has to be taken after
    // the removal, because the rows have moved up.
    const QPoint third = list->visualItemRect(list->item(2)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, third);
    // A double click removes the row, just as the button does.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, third);
    QCOMPARE(dialog.files(), QStringList({"/keep.zka", "/srv/contacts/Amis.zka"}));

    QTest::mouseClick(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QCOMPARE(AutorunList::read(*m_settings), QStringList({"/keep.zka", "/srv/contacts/Amis.zka"}));
    QCOMPARE(m_settings->readInt(QStringLiteral("Autorun"), QStringLiteral("Count")), 2);
    // The list held four files before the removals. Only two remain, so no key with a higher
    // number may be left behind in the settings.
    QVERIFY(!m_settings->contains(QStringLiteral("Autorun"), QStringLiteral("File2")));
    QVERIFY(!m_settings->contains(QStringLiteral("Autorun"), QStringLiteral("File3")));
}

void TestReminderWindows::cancelLeavesSettings()
{
    // The handler removes the only file and then cancels. The edit must stay inside the dialog:
    // the command returns false, the stored list still has its file and no autostart entry is
    // written.
    AutorunList::write(*m_settings, {QStringLiteral("/a.zka")});
    ModalDriver::whenModal(QStringLiteral("CVerificationAlarmesDlg"), [](QWidget* w) {
        auto* dialog = static_cast<CVerificationAlarmesDlg*>(w);
        dialog->listBox()->setCurrentRow(0);
        dialog->removeFile();
        ModalDriver::clickCancel(dialog);
    });
    // The folder is passed in, which keeps the test away from the user's real autostart directory.
    const QString folder = m_dir->filePath(QStringLiteral("autostart"));
    QVERIFY(!ReminderCommands::verifyAtStartup(nullptr, *m_settings, folder, QStringLiteral("zorvik")));
    QCOMPARE(AutorunList::read(*m_settings), QStringList({"/a.zka"}));
    QVERIFY(!AutostartEntry(folder).exists());
}

void TestReminderWindows::autostartFollowsList()
{
    // Neither "config" nor "autostart" exists in the new temporary directory, so writing the entry
    // also has to create both levels.
    const QString folder = m_dir->filePath(QStringLiteral("config/autostart"));
    const AutostartEntry entry(folder);
    QCOMPARE(entry.filePath(), folder + QStringLiteral("/zorvik.desktop"));

    ModalDriver::whenModal(QStringLiteral("CVerificationAlarmesDlg"), [](QWidget* w) {
        auto* dialog = static_cast<CVerificationAlarmesDlg*>(w);
        // The path is put straight into the list widget, without the chooser. On OK the dialog
        // takes its files from the widget's rows.
        dialog->listBox()->addItem(QStringLiteral("/home/a/Amis.zka"));
        ModalDriver::clickOk(dialog);
    });
    QVERIFY(ReminderCommands::verifyAtStartup(nullptr, *m_settings, folder, QStringLiteral("zorvik")));
    QVERIFY(entry.exists());
    QFile file(entry.filePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY(text.startsWith("[Desktop Entry]\n"));
    // The line breaks on both sides make sure that this is a complete line of the entry, with no
    // quotes around the plain program name.
    QVERIFY(text.contains("\nExec=zorvik -AUTORUN\n"));
    QVERIFY(text.contains("\nType=Application\n"));
    file.close();

    ModalDriver::whenModal(QStringLiteral("CVerificationAlarmesDlg"), [](QWidget* w) {
        auto* dialog = static_cast<CVerificationAlarmesDlg*>(w);
        dialog->listBox()->clear();
        ModalDriver::clickOk(dialog);
    });
    // True means the dialog was accepted, not that an entry exists. Accepting an empty list also
    // returns true, and it deletes the file written by the first run.
    QVERIFY(ReminderCommands::verifyAtStartup(nullptr, *m_settings, folder, QStringLiteral("zorvik")));
    QVERIFY(!entry.exists());
    QVERIFY(AutorunList::read(*m_settings).isEmpty());
}

// The expected strings carry a second layer of C++ escaping. A space makes the path quoted. Inside
// the quotes a dollar sign or a double quote gets a backslash, so /opt/a$b"c/zorvik becomes
// "/opt/a\$b\"c/zorvik". A percent sign is doubled, because desktop entries use it to start a
// field code, and does not by itself cause quoting.
void TestReminderWindows::autostartExecQuoting_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QByteArray>("exec");
    QTest::newRow("plain") << "/usr/bin/zorvik" << QByteArray("Exec=/usr/bin/zorvik -AUTORUN\n");
    QTest::newRow("space") << "/opt/my apps/zorvik" << QByteArray("Exec=\"/opt/my apps/zorvik\" -AUTORUN\n");
    QTest::newRow("dollar and quote") << "/opt/a$b\"c/zorvik"
                                      << QByteArray("Exec=\"/opt/a\\$b\\\"c/zorvik\" -AUTORUN\n");
    QTest::newRow("percent") << "/opt/100%/zorvik" << QByteArray("Exec=/opt/100%%/zorvik -AUTORUN\n");
}

void TestReminderWindows::autostartExecQuoting()
{
    QFETCH(QString, program);
    QFETCH(QByteArray, exec);
    // Only the Exec line is compared, so other keys may change freely; on failure the whole entry
    // is printed.
    QVERIFY2(AutostartEntry::contents(program).contains(exec), AutostartEntry::contents(program).constData());
}

ZORVIK_TEST_MAIN(TestReminderWindows)
#include "tst_reminderwindows.moc"
