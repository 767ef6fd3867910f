/*
 * Checks how a start is recognised as the first one after an installation, and how the date format
 * is read from the settings. Two stores work together: the machine store holds the installation's
 * folder, date and time, the user store holds the moment of that user's first start.
 * FirstStart::check compares the two, and on a first start it stamps the user store and drops the
 * saved column layouts. The tests pass the current time in as an argument and keep their stores in
 * temporary folders, so they depend neither on the real clock nor on real settings.
 */
#include "app/DateText.h"
#include "app/FirstStart.h"
#include "app/SettingsStore.h"
#include "app/StringTable.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include "TestMain.h"

namespace {

const QString kSettings = QStringLiteral("Settings");

// Local time, because the install date and time are stored as plain numbers without a zone and
// installTime reads them as local. With another time specification the comparisons would depend on
// the zone of the machine running the tests.
QDateTime at(int year, int month, int day, int hour = 12)
{
    return QDateTime(QDate(year, month, day), QTime(hour, 0), Qt::LocalTime);
}

// Fills the layouts that a first start has to throw away. Each list gets its own section under
// GfxLists, so the checks can tell whether the whole branch went and not just one entry.
void addColumnLayouts(SettingsStore& user)
{
    for (const char* list : {"TelephoneList", "AdresseList", "DatesNaissancesList", "AlarmesList", "AbonneList"})
        user.writeString(QStringLiteral("GfxLists/") + QLatin1StringView(list), QStringLiteral("Columns"),
                         QStringLiteral("0,1,2"));
}

} // namespace

class TestFirstStart : public QObject
{
    Q_OBJECT
private slots:
    void appDirectoryWrittenWithATrailingSeparator()
    {
        QTemporaryDir dir;
        SettingsStore machine(dir.filePath(QStringLiteral("machine.ini")));
        FirstStart::recordAppDirectory(machine, QStringLiteral("/usr/share/zorvik"));
        QCOMPARE(machine.readString({}, QStringLiteral("AppDirectory")), QStringLiteral("/usr/share/zorvik/"));
        // A folder that already ends in a slash must not get a second one.
        FirstStart::recordAppDirectory(machine, QStringLiteral("/opt/zorvik/"));
        QCOMPARE(machine.readString({}, QStringLiteral("AppDirectory")), QStringLiteral("/opt/zorvik/"));
    }

    // The installation's record makes the next start of each user a first start, once.
    void installationRecord()
    {
        QTemporaryDir dir;
        SettingsStore machine(dir.filePath(QStringLiteral("machine.ini")));
        const QDateTime installed = at(2026, 3, 10, 8);
        FirstStart::recordInstallation(machine, QStringLiteral("/usr/share/zorvik"), installed);
        QCOMPARE(machine.readString({}, QStringLiteral("AppDirectory")), QStringLiteral("/usr/share/zorvik/"));
        // The date is written month first, 03-10-2026 for 10 March, and installTime below has to
        // read it in that same order.
        QCOMPARE(machine.readString({}, QStringLiteral("InstallDate")), QStringLiteral("03-10-2026"));
        QCOMPARE(machine.readString({}, QStringLiteral("InstallTime")), QStringLiteral("08:00:00"));
        QCOMPARE(FirstStart::installTime(machine), installed);
        // Each user has a separate store, so one user's first start does not use up the other's.
        // The second call says no because the first one stamped that user's store with a time
        // later than the installation.
        for (const char* name : {"anne.ini", "paul.ini"}) {
            SettingsStore user(dir.filePath(QString::fromLatin1(name)));
            QVERIFY(FirstStart::check(user, machine, installed.addDays(1)));
            QVERIFY(!FirstStart::check(user, machine, installed.addDays(2)));
        }
    }

    void machineWithoutInstallDate()
    {
        QTemporaryDir dir;
        SettingsStore user(dir.filePath(QStringLiteral("user.ini")));
        SettingsStore machine(dir.filePath(QStringLiteral("machine.ini")));
        addColumnLayouts(user);
        user.setSetting(QStringLiteral("Keep"), 5);
        const QDateTime now = at(2026, 12, 15);

        // Without an install date the user store alone decides: it holds no first-use stamp yet,
        // so this is a first start.
        QVERIFY(FirstStart::check(user, machine, now));
        // A start writes nothing machine-wide.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("machine.ini"))));
        QVERIFY(!FirstStart::installTime(machine).isValid());
        // The stamp is kept as seconds since 1970 in an int; for this date that is about 1.8
        // thousand million, below the limit of 2147483647.
        QCOMPARE(user.readInt(kSettings, QStringLiteral("FirstTimeUse")), int(now.toSecsSinceEpoch()));
        QVERIFY(!user.hasSection(QStringLiteral("GfxLists")));
        // The section list is looked at as well as hasSection, so a removed branch may not linger
        // as an empty name. Settings has to be there because the stamp was just written into it.
        QVERIFY(user.subSections(QString()).contains(kSettings));
        QVERIFY(!user.subSections(QString()).contains(QStringLiteral("GfxLists")));
        // Only the layouts go: an unrelated setting of the user survives the first start.
        QCOMPARE(user.setting(QStringLiteral("Keep"), 0), 5);

        // The second start is not a first start, and keeps the layouts saved since.
        addColumnLayouts(user);
        QVERIFY(!FirstStart::check(user, machine, now.addSecs(60)));
        QVERIFY(user.hasSection(QStringLiteral("GfxLists/AbonneList")));
        // Still the time of the first start and not that of the second, 60 seconds later: a later
        // start does not move the stamp.
        QCOMPARE(user.readInt(kSettings, QStringLiteral("FirstTimeUse")), int(now.toSecsSinceEpoch()));

        // Another user of the same machine has a first start of their own.
        SettingsStore other(dir.filePath(QStringLiteral("other.ini")));
        QVERIFY(FirstStart::check(other, machine, now.addDays(3)));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("machine.ini"))));
    }

    void machineStoreThatCannotBeWritten()
    {
        QTemporaryDir dir;
        SettingsStore user(dir.filePath(QStringLiteral("user.ini")));
        // Not even the superuser creates a file there: the stamp is dropped at every start.
        const QString machinePath = QStringLiteral("/proc/zorvik-no-such-folder/machine.ini");
        const QDateTime now = at(2026, 12, 15);
        {
            SettingsStore machine(machinePath);
            QVERIFY(FirstStart::check(user, machine, now));
        }
        // The next start reads the machine store again: still without a stamp.
        SettingsStore machine(machinePath);
        QVERIFY(!FirstStart::installTime(machine).isValid());
        addColumnLayouts(user);
        // The user's own stamp is enough to recognise the second start, even though nothing could
        // be kept for the machine.
        QVERIFY(!FirstStart::check(user, machine, now.addDays(1)));
        QVERIFY(user.hasSection(QStringLiteral("GfxLists/AbonneList")));
    }

    void installerStampMakesAFirstStart()
    {
        QTemporaryDir dir;
        SettingsStore user(dir.filePath(QStringLiteral("user.ini")));
        SettingsStore machine(dir.filePath(QStringLiteral("machine.ini")));
        // These two calls bring the user into the ordinary state, stamped on 1 January and no
        // longer at a first start, before the installation below.
        QVERIFY(FirstStart::check(user, machine, at(2026, 1, 1)));
        QVERIFY(!FirstStart::check(user, machine, at(2026, 2, 1)));
        // A new installation on 10 March 2026 at 08:30:15.
        machine.writeString({}, QStringLiteral("InstallDate"), QStringLiteral("03-10-2026"));
        machine.writeString({}, QStringLiteral("InstallTime"), QStringLiteral("08:30:15"));
        QCOMPARE(FirstStart::installTime(machine),
                 QDateTime(QDate(2026, 3, 10), QTime(8, 30, 15), Qt::LocalTime));
        addColumnLayouts(user);
        const QDateTime now = at(2026, 3, 10, 9);
        // The install time of 10 March, 08:30:15, is later than the stamp of 1 January, so the
        // start at 09:00 is a first start again and the layouts saved just before are dropped.
        QVERIFY(FirstStart::check(user, machine, now));
        QVERIFY(!user.hasSection(QStringLiteral("GfxLists")));
        QCOMPARE(machine.readString({}, QStringLiteral("InstallDate")), QStringLiteral("03-10-2026"));
        // One second later the answer is no: the previous call renewed the stamp, which now lies
        // after the install time.
        QVERIFY(!FirstStart::check(user, machine, now.addSecs(1)));
    }

    void installTimeForms_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QDateTime>("expected");
        const QDateTime some(QDate(2003, 12, 31), QTime(23, 5, 9), Qt::LocalTime);
        QTest::newRow("dashes") << QStringLiteral("12-31-2003") << QStringLiteral("23:05:09") << some;
        QTest::newRow("slashes and dots") << QStringLiteral("12/31/2003") << QStringLiteral("23.5.9") << some;
        QTest::newRow("spaces") << QStringLiteral(" 12 31 2003 ") << QStringLiteral("23 05 09") << some;
        // Three numbers are required in the date as well as in the time; with fewer, no valid time
        // comes out.
        QTest::newRow("two numbers") << QStringLiteral("12-2003") << QStringLiteral("23:05:09") << QDateTime();
        QTest::newRow("missing time") << QStringLiteral("12-31-2003") << QString() << QDateTime();
        // The first number is the month, so 31 is out of range; the two are not swapped to rescue
        // the date.
        QTest::newRow("not a date") << QStringLiteral("31-12-2003") << QStringLiteral("23:05:09") << QDateTime();
    }

    void installTimeForms()
    {
        QFETCH(QString, date);
        QFETCH(QString, time);
        QFETCH(QDateTime, expected);
        QTemporaryDir dir;
        SettingsStore machine(dir.filePath(QStringLiteral("machine.ini")));
        machine.writeString({}, QStringLiteral("InstallDate"), date);
        // A null text leaves the key out of the store altogether, which is what the row with the
        // missing time needs.
        if (!time.isNull())
            machine.writeString({}, QStringLiteral("InstallTime"), time);
        QCOMPARE(FirstStart::installTime(machine), expected);
    }

    void unusableInstallDateIsReplaced()
    {
        QTemporaryDir dir;
        SettingsStore user(dir.filePath(QStringLiteral("user.ini")));
        SettingsStore machine(dir.filePath(QStringLiteral("machine.ini")));
        // The text contains no numbers, so no install time can be read from it and the user's
        // stamp decides alone.
        machine.writeString({}, QStringLiteral("InstallDate"), QStringLiteral("hier"));
        QVERIFY(FirstStart::check(user, machine, at(2026, 5, 1)));
        // Otherwise every later start would count as an installation.
        QVERIFY(!FirstStart::check(user, machine, at(2026, 5, 2)));
    }

    void dateSettings()
    {
        QTemporaryDir dir;
        SettingsStore user(dir.filePath(QStringLiteral("user.ini")));
        DateText defaults = DateText::fromSettings(user);
        // The default separator comes from text 53 of the string table, and text 54 gives the
        // default order, as the overrides below show.
        QCOMPARE(defaults.separator, StringTable::text(53));
        QCOMPARE(defaults.separator, QStringLiteral("/"));
        QCOMPARE(defaults.order, 0);
        user.setSetting(QStringLiteral("SeparatorDates"), QStringLiteral("-"));
        user.setSetting(QStringLiteral("FormatDates"), 2);
        const DateText read = DateText::fromSettings(user);
        QCOMPARE(read.separator, QStringLiteral("-"));
        QCOMPARE(read.order, 2);
        QCOMPARE(read.textFromDate(Dates::make(5, 3, 2003)), QStringLiteral("2003-03-05"));

        // A language may bring its own defaults.
        StringTable::setOverrides({{53, QStringLiteral(".")}, {54, QStringLiteral("1")}});
        // A new store is needed here, because the values just written to the user store would win
        // over the language's defaults.
        SettingsStore fresh(dir.filePath(QStringLiteral("fresh.ini")));
        const DateText language = DateText::fromSettings(fresh);
        // The overrides are shared by the whole process. They are removed before the comparisons,
        // since a failing QCOMPARE leaves the function at once and would carry them into later
        // tests.
        StringTable::setOverrides({});
        QCOMPARE(language.separator, QStringLiteral("."));
        QCOMPARE(language.order, 1);

        DateText::setCurrent(read);
        QCOMPARE(DateText::current().separator, QStringLiteral("-"));
        // The current format is shared too, so the default is put back.
        DateText::setCurrent(DateText());
    }
};

ZORVIK_TEST_GUILESS_MAIN(TestFirstStart)
#include "tst_firststart.moc"
