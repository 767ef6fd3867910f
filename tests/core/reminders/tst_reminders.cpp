/*
 * Checks the rules that decide whether a contact is due on a given day, and what follows from the
 * answer: the icon, the alert after opening, the outcome of the check mode. A status is a set of
 * bits: 1 for today, 2 for soon, 4 for an alarm, 8 for a date just past. The day is passed in or
 * comes from a FixedClock, so results do not depend on when the tests run. The last two tests
 * cover the stored list of files and the launcher that starts a check for them.
 */
#include "app/SettingsStore.h"
#include "data/ContactDocument.h"
#include "reminders/AutorunLauncher.h"
#include "reminders/AutorunList.h"
#include "reminders/FixedClock.h"
#include "reminders/ReminderCheck.h"
#include "reminders/ReminderStatus.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include "TestMain.h"

using namespace ReminderStatus;

namespace {

CDateNaissance warned(int day, int month, int year, int before, int after, bool warn = true)
{
    CDateNaissance d;
    d.date = Dates::make(day, month, year);
    d.warnFlag = warn ? 1 : 0;
    d.daysBefore = static_cast<quint16>(before);
    d.daysAfter = static_cast<quint16>(after);
    return d;
}

CAbonne contactWith(const QList<CDateNaissance>& dates, const QList<CAlarme>& alarms = {})
{
    CAbonne c;
    c.name = QStringLiteral("Dupont");
    c.dates = dates;
    c.alarms = alarms;
    return c;
}

} // namespace

class TestReminders : public QObject
{
    Q_OBJECT
private slots:
    void dateStatus_data()
    {
        QTest::addColumn<int>("day");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::addColumn<bool>("warn");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("status");

        QTest::newRow("today") << 14 << 7 << 0 << 0 << true << QDate(2026, 7, 14) << 1;
        QTest::newRow("today, year not used") << 14 << 7 << 3 << 3 << true << QDate(2031, 7, 14) << 1;
        QTest::newRow("today, warn off") << 14 << 7 << 5 << 5 << false << QDate(2026, 7, 14) << 0;
        // Both ends of a window count. With 3 days before 14 July, 11 July is the first day to
        // give 2 and 10 July still gives 0; with 3 days after, 17 July is the last to give 8.
        QTest::newRow("soon, first day") << 14 << 7 << 3 << 0 << true << QDate(2026, 7, 11) << 2;
        QTest::newRow("soon, day before") << 14 << 7 << 3 << 0 << true << QDate(2026, 7, 13) << 2;
        QTest::newRow("before the window") << 14 << 7 << 3 << 0 << true << QDate(2026, 7, 10) << 0;
        QTest::newRow("no days before") << 14 << 7 << 0 << 5 << true << QDate(2026, 7, 13) << 0;
        QTest::newRow("past, last day") << 14 << 7 << 0 << 3 << true << QDate(2026, 7, 17) << 8;
        QTest::newRow("after the window") << 14 << 7 << 0 << 3 << true << QDate(2026, 7, 18) << 0;
        QTest::newRow("no days after") << 14 << 7 << 5 << 0 << true << QDate(2026, 7, 15) << 0;
        // The window before crosses the year end.
        QTest::newRow("3 Jan -5, 28 Dec") << 3 << 1 << 5 << 0 << true << QDate(2026, 12, 28) << 0;
        QTest::newRow("3 Jan -5, 29 Dec") << 3 << 1 << 5 << 0 << true << QDate(2026, 12, 29) << 2;
        QTest::newRow("3 Jan -5, 31 Dec") << 3 << 1 << 5 << 0 << true << QDate(2026, 12, 31) << 2;
        QTest::newRow("3 Jan -5, 1 Jan") << 3 << 1 << 5 << 0 << true << QDate(2027, 1, 1) << 2;
        QTest::newRow("3 Jan -5, 2 Jan") << 3 << 1 << 5 << 0 << true << QDate(2027, 1, 2) << 2;
        QTest::newRow("3 Jan -5, 3 Jan") << 3 << 1 << 5 << 0 << true << QDate(2027, 1, 3) << 1;
        // The window after does not.
        QTest::newRow("30 Dec +3, 31 Dec") << 30 << 12 << 0 << 3 << true << QDate(2026, 12, 31) << 8;
        QTest::newRow("30 Dec +3, 1 Jan") << 30 << 12 << 0 << 3 << true << QDate(2027, 1, 1) << 0;
        QTest::newRow("30 Dec +3, 2 Jan") << 30 << 12 << 0 << 3 << true << QDate(2027, 1, 2) << 0;
        // 29 February reminds on 28 February in a common year.
        QTest::newRow("29 Feb, common year") << 29 << 2 << 0 << 0 << true << QDate(2027, 2, 28) << 1;
        // In 2027 the reminder day is 28 February, so 1 March is one day after it and within the
        // window. In 2028 the 29th exists, and the 28th is merely soon.
        QTest::newRow("29 Feb, 1 Mar of common year") << 29 << 2 << 0 << 1 << true << QDate(2027, 3, 1) << 8;
        QTest::newRow("29 Feb, leap year 28") << 29 << 2 << 1 << 0 << true << QDate(2028, 2, 28) << 2;
        QTest::newRow("29 Feb, leap year 29") << 29 << 2 << 0 << 0 << true << QDate(2028, 2, 29) << 1;
        QTest::newRow("29 Feb soon, from a common year") << 29 << 2 << 2 << 0 << true << QDate(2027, 2, 27) << 2;
    }

    void dateStatus()
    {
        QFETCH(int, day);
        QFETCH(int, month);
        QFETCH(int, before);
        QFETCH(int, after);
        QFETCH(bool, warn);
        QFETCH(QDate, today);
        QFETCH(int, status);
        // Birth years of a leap year, so that 29 February can be built.
        QCOMPARE(DateStatus(warned(day, month, 1988, before, after, warn), today), status);
    }

    // A date left at its default gives 0 although its flag and a window of ten days are set.
    void dateWithoutNumberIsNeverDue()
    {
        CDateNaissance d;
        d.warnFlag = 1;
        d.daysBefore = 10;
        QCOMPARE(DateStatus(d, QDate(2026, 1, 1)), 0);
    }

    void alarmDue_data()
    {
        QTest::addColumn<QDate>("alarm");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("due");
        // An alarm is due from 0:00 of its day and stays due: the second row looks two days and a
        // change of year later. One minute before its day begins is still too early.
        QTest::newRow("today at midnight") << QDate(2026, 12, 31) << QDateTime(QDate(2026, 12, 31), QTime(0, 0)) << true;
        QTest::newRow("yesterday") << QDate(2026, 12, 30) << QDateTime(QDate(2027, 1, 1), QTime(8, 0)) << true;
        QTest::newRow("tomorrow") << QDate(2027, 1, 1) << QDateTime(QDate(2026, 12, 31), QTime(23, 59)) << false;
    }

    void alarmDue()
    {
        QFETCH(QDate, alarm);
        QFETCH(QDateTime, now);
        QFETCH(bool, due);
        QCOMPARE(AlarmDue(CAlarme{Dates::fromQDate(alarm), QStringLiteral("Appeler")}, now), due);
        QVERIFY(!AlarmDue(CAlarme{0, {}}, now));
    }

    void contactStatusCombinesBits()
    {
        const FixedClock clock(QDate(2026, 7, 14));
        // On 14 July the first date gives 1, the second has had its window open since 10 July and
        // gives 2, and the alarm of 1 July is still due and gives 4.
        const CAbonne c = contactWith({warned(14, 7, 1980, 0, 0), warned(20, 7, 1980, 10, 0)},
                                      {CAlarme{Dates::make(1, 7, 2026), QStringLiteral("Relancer")}});
        QCOMPARE(ContactStatus(c, clock), StatusToday | StatusSoon | StatusAlarm);
        QCOMPARE(ContactStatus(contactWith({warned(14, 7, 1980, 0, 0)}, {CAlarme{Dates::make(14, 7, 2026), {}}}), clock),
                 5);
        QCOMPARE(ContactStatus(contactWith({}), clock), 0);
    }

    void iconIndexMap()
    {
        // One entry per combination of the four bits, indexed by status. The single bits 1, 2, 4
        // and 8 give 3, 4, 2 and 9; from 8 up the index is the status plus one. No status gives 1.
        const int expected[16] = {0, 3, 4, 7, 2, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16};
        for (int s = 0; s < 16; ++s)
            QCOMPARE(iconIndex(s), expected[s]);
    }

    void checkAfterOpenAndCheckMode()
    {
        const FixedClock clock(QDate(2026, 7, 14));
        ContactDocument doc;
        // Neither contact counts on 14 July: one date is in January with no window, the other
        // falls today with its flag off. The contact added further down is due and has index 2.
        doc.contacts = {contactWith({warned(1, 1, 1980, 0, 0)}), contactWith({warned(14, 7, 1980, 0, 0, false)})};
        QVERIFY(!ReminderCheck::alertAfterOpen(doc, clock));
        QCOMPARE(ReminderCheck::checkMode(true, doc, clock), ReminderCheck::CheckModeOutcome::EndSilently);
        doc.contacts.append(contactWith({warned(14, 7, 1980, 0, 0)}));
        QVERIFY(ReminderCheck::alertAfterOpen(doc, clock));
        QCOMPARE(firstContactWithStatus(doc.contacts, clock.now()), 2);
        QCOMPARE(ReminderCheck::checkMode(true, doc, clock), ReminderCheck::CheckModeOutcome::ShowWithAlarms);
        // With false as the first argument the outcome is EndSilently even though a contact is
        // due.
        QCOMPARE(ReminderCheck::checkMode(false, doc, clock), ReminderCheck::CheckModeOutcome::EndSilently);
    }

    void autorunListRoundTrip()
    {
        QTemporaryDir dir;
        SettingsStore store(dir.filePath(QStringLiteral("s.ini")));
        QVERIFY(AutorunList::read(store).isEmpty());
        // Entries are numbered from 0, so File1 is the second path, and a path given twice is kept
        // twice. The shorter list written afterwards must also remove File2.
        AutorunList::write(store, {QStringLiteral("/a.zka"), QStringLiteral("/b.zka"), QStringLiteral("/a.zka")});
        QCOMPARE(store.readInt(QStringLiteral("Autorun"), QStringLiteral("Count")), 3);
        QCOMPARE(store.readString(QStringLiteral("Autorun"), QStringLiteral("File1")), QStringLiteral("/b.zka"));
        AutorunList::write(store, {QStringLiteral("/c.zka")});
        QCOMPARE(AutorunList::read(store), QStringList{QStringLiteral("/c.zka")});
        QVERIFY(!store.contains(QStringLiteral("Autorun"), QStringLiteral("File2")));
    }

    void launcherStartsOneCheckPerReadableFile()
    {
        QTemporaryDir dir;
        const QString present = dir.filePath(QStringLiteral("Amis \"2\".zka"));
        QFile file(present);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QList<QStringList> started;
        // The launcher is handed the function that starts a process, so the test can record the
        // command and run nothing.
        AutorunLauncher launcher([&](const QString& program, const QStringList& args) {
            started.append(QStringList{program} + args);
            return true;
        });
        // A missing file and a folder are passed over; an empty file is enough to count. The
        // quotes in its name reach the program unchanged, because arguments go as a list and not
        // as one command line.
        const int count = launcher.launch({dir.filePath(QStringLiteral("missing.zka")), present, dir.path()},
                                          QStringLiteral("/usr/bin/zorvik"));
        QCOMPARE(count, 1);
        QCOMPARE(started.size(), 1);
        QCOMPARE(started[0], (QStringList{QStringLiteral("/usr/bin/zorvik"), present, QStringLiteral("/p")}));
    }
};

ZORVIK_TEST_GUILESS_MAIN(TestReminders)
#include "tst_reminders.moc"
