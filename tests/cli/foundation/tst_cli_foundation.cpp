/*
 * Runs the info, dump and convert commands on contact files of several format versions and on
 * damaged ones. initTestCase() builds all inputs once from sampleContact(), in the current format
 * and in two older ones that name countries by text, together with the country files needed to
 * turn those names into ids. The tests compare printed output, JSON or converted files with that
 * same sample. They share one temporary folder, so a test must not alter the files prepared at the
 * start.
 */
#include "CliRunner.h"

#include "../../core/data/oldfile_helper.h"

#include "data/ContactFile.h"
#include "telephony/CountryTable.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include "TestFiles.h"
#include "TestMain.h"

namespace {

using Run = CliRun;

// Fills nearly every kind of field a contact can have. It is both the source of the input files
// and the expected value after a conversion, so it must give equal contents on each call.
CAbonne sampleContact()
{
    CAbonne c;
    c.civility = QStringLiteral("M.");
    c.name = QStringLiteral("Durand");
    c.firstName = QStringLiteral("Éric");
    c.notes = QStringLiteral("ligne 1\r\nligne 2");
    c.photo.SetFromDib(OldFile::smallDib());
    // dumpJson() expects the photo to be reported as transparent because of this value.
    c.photo.SetTransparency(0x80000003u);
    // dumpJson() expects these bytes to be reported as a 44-byte WAVE sound at 44100, so replacing
    // them means changing those checks too.
    c.voice = QByteArray::fromHex("524946462400000057415645666d7420100000000100010044ac000088580100020010006461746100000000");
    // This is a bit mask and not a position: it selects the list whose own mask is 2, which
    // initTestCase() names Amis and stores first.
    c.listsMask = 2;
    CTelephone t;
    t.number = QStringLiteral("01 02 03 04 05");
    t.countryId = 33;
    c.phones = {t};
    CAdresse a;
    a.text = QStringLiteral("1 rue Haute\r\nLyon");
    // The id differs from the phone's 33, so a conversion that mixed up the two countries would be
    // noticed.
    a.countryId = 49;
    c.addresses = {a};
    c.dates = {CDateNaissance{}};
    c.dates[0].date = Dates::make(5, 3, 2003);
    c.alarms = {CAlarme{Dates::make(6, 3, 2003), QStringLiteral("appel")}};
    c.keys = {CSecurite{QStringLiteral("s3cret"), QStringLiteral("Wifi")}};
    return c;
}

} // namespace

class TestCliFoundation : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // With no folder given, the shared temporary folder acts as the data folder, and commands find
    // Pays.zkp, ZorvikFrench.zkl and OldCountries.zkl there without any option.
    Run run(const QStringList& args, const QString& dataDir = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZORVIK_DATA_DIR"), dataDir.isEmpty() ? m_dir.path() : dataDir);
        return runCli(args, env);
    }

    // Names the three country files explicitly. Their contents equal those of the default files,
    // so a conversion must give the same result with these options or without them.
    QStringList countryOptions() const
    {
        return {QStringLiteral("--countries"), path(QStringLiteral("mine.zkp")), QStringLiteral("--names"),
                path(QStringLiteral("mine.zkl")), QStringLiteral("--old-countries"), path(QStringLiteral("old.zkl"))};
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        CountryTable table;
        CCountry france;
        france.ID = 33;
        CCountry germany;
        germany.ID = 49;
        table.countries = {france, germany};
        QCOMPARE(table.save(path(QStringLiteral("mine.zkp"))), CountryTable::Result::Ok);
        TestFiles::write(path(QStringLiteral("mine.zkl")), "[Countries]\r\n33=France\r\n49=Allemagne\r\n");
        // Only the outdated name of country 49 is listed here, while the current names are in
        // mine.zkl. An old file that uses both kinds of name needs both tables.
        TestFiles::write(path(QStringLiteral("old.zkl")), "[Countries]\r\n49=R.F.A.\r\n");
        // The same files under their default names, for the data-folder defaults.
        QCOMPARE(table.save(path(QStringLiteral("Pays.zkp"))), CountryTable::Result::Ok);
        TestFiles::write(path(QStringLiteral("ZorvikFrench.zkl")), TestFiles::read(path(QStringLiteral("mine.zkl"))));
        TestFiles::write(path(QStringLiteral("OldCountries.zkl")), TestFiles::read(path(QStringLiteral("old.zkl"))));

        ContactDocument doc;
        // Amis has mask 2 and Club mask 1, so position and mask disagree on purpose of the checks:
        // confusing them would show Club for the sample contact.
        doc.lists = {CListe{QStringLiteral("Amis"), 2}, CListe{QStringLiteral("Club"), 1}};
        CAbonne other;
        other.name = QStringLiteral("Petit");
        doc.contacts = {sampleContact(), other};
        TestFiles::write(path(QStringLiteral("current.zka")), ContactFile::write(doc));

        OldFile::Extras x;
        x.civilityIndex = 3;
        // The spelling differs in case from the tables, FRANCE against France and r.f.a. against
        // R.F.A., and must still lead to ids 33 and 49. The first is found among the current
        // names, the second only among the old ones.
        x.phoneCountries = {QStringLiteral("FRANCE")};
        x.addressCountries = {QStringLiteral("r.f.a.")};
        CAbonne old = sampleContact();
        // The 2.0 sample has no lists of dates and alarms; a single birth date and a single alarm
        // are given through the extras instead. convertOldVersions() expects each to come back as
        // a list of one entry.
        old.dates.clear();
        old.alarms.clear();
        x.oldBirthDate = Dates::make(5, 3, 2003);
        x.oldAlarmActive = 1;
        x.oldAlarmDate = Dates::make(6, 3, 2003);
        x.oldAlarmReason = QStringLiteral("appel");
        TestFiles::write(path(QStringLiteral("v20.zka")), OldFile::file(512, doc.lists, {{old, x}, {other, {}}}));
        // The same extras accompany a contact that still has its own date and alarm, and the
        // conversion must again end with one of each, not two.
        TestFiles::write(path(QStringLiteral("v29.zka")), OldFile::file(521, doc.lists, {{sampleContact(), x}, {other, {}}}));
        TestFiles::write(path(QStringLiteral("garbage.zka")), "not a contact file at all");
        // Seven bytes are cut from the end, so the beginning is still that of a valid file. The
        // damage is met only while reading on, which gives another message than garbage.zka does.
        TestFiles::write(path(QStringLiteral("truncated.zka")), ContactFile::write(doc).chopped(7));
    }

    void info()
    {
        const Run r = run({QStringLiteral("info"), path(QStringLiteral("current.zka"))});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.contains(QStringLiteral("version: 528")), qPrintable(r.out));
        QVERIFY(r.out.contains(QStringLiteral("listes: 2")));
        QVERIFY(r.out.contains(QStringLiteral("\"Amis\" 0x0000000000000002")));
        QVERIFY(r.out.contains(QStringLiteral("abonnés: 2")));
        QVERIFY(r.err.isEmpty());

        // No country option is passed: the old file's country names are resolved with the default
        // files of the data folder.
        const Run old = run({QStringLiteral("info"), path(QStringLiteral("v20.zka"))});
        QCOMPARE(old.exitCode, 0);
        QVERIFY2(old.out.contains(QStringLiteral("version: 512 (2.0)")), qPrintable(old.out + old.err));
    }

    // Parses the whole standard output as JSON, so a stray line printed around the document would
    // make the test fail.
    void dumpJson()
    {
        QStringList args{QStringLiteral("dump"), path(QStringLiteral("current.zka")), QStringLiteral("--json")};
        const Run r = run(args + countryOptions());
        QCOMPARE(r.exitCode, 0);
        // A failed parse gives an empty object, whose lookups all return defaults; checking the
        // error first reports the real cause instead of a version of 0.
        QJsonParseError error{};
        const QJsonObject root = QJsonDocument::fromJson(r.out.toUtf8(), &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(root[QStringLiteral("version")].toInt(), 528);
        QCOMPARE(root[QStringLiteral("lists")].toArray().size(), 2);
        const QJsonObject c = root[QStringLiteral("contacts")].toArray().at(0).toObject();
        QCOMPARE(c[QStringLiteral("firstName")].toString(), QStringLiteral("Éric"));
        QCOMPARE(c[QStringLiteral("notes")].toString(), QStringLiteral("ligne 1\r\nligne 2"));
        QCOMPARE(c[QStringLiteral("lists")].toArray().at(0).toString(), QStringLiteral("Amis"));
        const QJsonObject phone = c[QStringLiteral("phones")].toArray().at(0).toObject();
        QCOMPARE(phone[QStringLiteral("country")].toObject()[QStringLiteral("id")].toInt(), 33);
        // The contact file stores only the id 33; the name is looked up in the table passed with
        // --names.
        QCOMPARE(phone[QStringLiteral("country")].toObject()[QStringLiteral("name")].toString(), QStringLiteral("France"));
        QCOMPARE(c[QStringLiteral("dates")].toArray().at(0).toObject()[QStringLiteral("date")].toString(),
                 QStringLiteral("2003-03-05"));
        QCOMPARE(c[QStringLiteral("keys")].toArray().at(0).toObject()[QStringLiteral("secret")].toString(),
                 QStringLiteral("s3cret"));
        const QJsonObject photo = c[QStringLiteral("photo")].toObject();
        // The size fits a 40-byte header and two rows of two 24-bit pixels, each row taking 6
        // bytes padded to 8: 40 + 2 x 8 = 56.
        QCOMPARE(photo[QStringLiteral("size")].toInt(), 56);
        QCOMPARE(photo[QStringLiteral("width")].toInt(), 2);
        QCOMPARE(photo[QStringLiteral("bitCount")].toInt(), 24);
        QCOMPARE(photo[QStringLiteral("transparent")].toBool(), true);
        const QJsonObject voice = c[QStringLiteral("voice")].toObject();
        QCOMPARE(voice[QStringLiteral("format")].toString(), QStringLiteral("WAVE"));
        QCOMPARE(voice[QStringLiteral("sampleRate")].toInt(), 44100);
        QCOMPARE(voice[QStringLiteral("size")].toInt(), 44);
        const QJsonObject other = root[QStringLiteral("contacts")].toArray().at(1).toObject();
        // A missing key would give an undefined value, for which isNull() is false, so this
        // requires the key to be present with an explicit null.
        QVERIFY(other[QStringLiteral("photo")].isNull());
        QVERIFY(other[QStringLiteral("voice")].isNull());
    }

    void dumpText()
    {
        const Run r = run({QStringLiteral("dump"), path(QStringLiteral("current.zka"))});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.contains(QStringLiteral("name: \"Durand\"")), qPrintable(r.out));
        // Line breaks must appear as the visible characters \r\n, which keeps each field on one
        // line of the dump.
        QVERIFY(r.out.contains(QStringLiteral("notes: \"ligne 1\\r\\nligne 2\"")));
        QVERIFY(r.out.contains(QStringLiteral("name: \"Allemagne\""))); // names from the data folder
        // The sound must be described without its raw bytes being copied into the text.
        QVERIFY(!r.out.contains(QStringLiteral("RIFF")));
    }

    void convertOldVersions_data()
    {
        QTest::addColumn<QString>("file");
        // When true, the country options are left out and the command has to find its tables in
        // the data folder.
        QTest::addColumn<bool>("defaults");
        QTest::newRow("2.0 with options") << QStringLiteral("v20.zka") << false;
        QTest::newRow("2.0 from the data folder") << QStringLiteral("v20.zka") << true;
        QTest::newRow("2.9") << QStringLiteral("v29.zka") << false;
        QTest::newRow("current") << QStringLiteral("current.zka") << false;
    }

    void convertOldVersions()
    {
        QFETCH(QString, file);
        QFETCH(bool, defaults);
        // Both 2.0 rows write to the same output name, so the second one also replaces an existing
        // file.
        const QString out = path(QStringLiteral("out-") + file);
        QStringList args{QStringLiteral("convert"), path(file), out};
        const Run r = run(defaults ? args : args + countryOptions());
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));

        const QByteArray converted = TestFiles::read(out);
        // Whatever version was read, the output is in the current format, 528.
        QCOMPARE(ContactFile::version(converted), 528);
        ContactDocument doc;
        QCOMPARE(ContactFile::read(converted, doc), ContactFile::Result::Ok);
        QCOMPARE(doc.contacts.size(), 2);
        const CAbonne& c = doc.contacts[0];
        QCOMPARE(c.civility, QStringLiteral("M."));
        QCOMPARE(c.phones[0].countryId, 33);
        QCOMPARE(c.addresses[0].countryId, 49);
        QCOMPARE(c.dates.size(), 1);
        QCOMPARE(c.alarms.size(), 1);
        QVERIFY(c.photo == sampleContact().photo);
        QCOMPARE(c.voice, sampleContact().voice);

        // Converting the result again changes nothing.
        const QString again = out + QStringLiteral(".again");
        // The comparison is byte for byte, so writing must not depend on anything but the
        // contents, and reading the current format must lose nothing.
        QCOMPARE(run({QStringLiteral("convert"), out, again}).exitCode, 0);
        QCOMPARE(TestFiles::read(again), converted);
    }

    void badFiles_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        // This output is shared by the rows whose conversion must fail, and badFiles() checks
        // after each row that it was not created.
        const QString out = path(QStringLiteral("never.zka"));
        QTest::newRow("missing file") << QStringList{QStringLiteral("info"), path(QStringLiteral("absent.zka"))} << 1
                                      << QStringLiteral("Erreur au chargement du fichier d'abonnés");
        QTest::newRow("garbage") << QStringList{QStringLiteral("dump"), path(QStringLiteral("garbage.zka"))} << 1
                                 << QStringLiteral("pas au bon format");
        QTest::newRow("truncated") << QStringList{QStringLiteral("convert"), path(QStringLiteral("truncated.zka")), out}
                                   << 1 << QStringLiteral("truncated or damaged");
        // Only the old names are pointed at a missing file; the other two tables still come from
        // the data folder, so the message must be about OldCountries.zkl.
        QTest::newRow("old file without OldCountries.zkl")
            << QStringList{QStringLiteral("convert"), path(QStringLiteral("v29.zka")), out, QStringLiteral("--old-countries"),
                           path(QStringLiteral("none.zkl"))}
            << 1 << QStringLiteral("OldCountries.zkl doit être");
        // Even info, which writes no file, needs the country list for an old format, because the
        // country names are turned into ids while reading.
        QTest::newRow("old file without country file")
            << QStringList{QStringLiteral("info"), path(QStringLiteral("v29.zka")), QStringLiteral("--countries"),
                           path(QStringLiteral("none.zkp"))}
            << 1 << QStringLiteral("liste des pays");
        QTest::newRow("cannot write") << QStringList{QStringLiteral("convert"), path(QStringLiteral("current.zka")),
                                                     path(QStringLiteral("no/folder/x.zka"))}
                                      << 1 << QStringLiteral("Erreur lors de la sauvegarde");
        // From here on the arguments themselves are wrong, and the status is 2 instead of 1.
        QTest::newRow("missing argument") << QStringList{QStringLiteral("convert"), path(QStringLiteral("current.zka"))}
                                          << 2 << QStringLiteral("arguments");
        QTest::newRow("unknown option") << QStringList{QStringLiteral("info"), path(QStringLiteral("current.zka")),
                                                       QStringLiteral("--frobnicate")}
                                        << 2 << QStringLiteral("--frobnicate");
    }

    void badFiles()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        const Run r = run(args);
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
        QVERIFY(!QFile::exists(path(QStringLiteral("never.zka"))));
    }

    // Without options, the country files are those the settings name, as in the window; the data
    // folder here holds only the old country names.
    void countryFilesFromTheSettings_data()
    {
        QTest::addColumn<bool>("configured");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("named by the settings") << true << 0;
        QTest::newRow("neither configured nor in the data folder") << false << 1;
    }

    void countryFilesFromTheSettings()
    {
        QFETCH(bool, configured);
        QFETCH(int, exitCode);
        // Both folders are new for each row, so neither a settings file nor an output from the
        // previous row can influence this one.
        QTemporaryDir home;
        QTemporaryDir dataDir;
        QVERIFY(home.isValid() && dataDir.isValid());
        TestFiles::write(dataDir.filePath(QStringLiteral("OldCountries.zkl")), TestFiles::read(path(QStringLiteral("old.zkl"))));
        if (configured) {
            QVERIFY(QDir(home.path()).mkpath(QStringLiteral("Nordalune Software System")));
            // The path follows the Unix layout of QSettings, a folder for the organisation and a
            // .conf file for the application, below the folder given as XDG_CONFIG_HOME.
            TestFiles::write(home.filePath(QStringLiteral("Nordalune Software System/Zorvik.conf")), "[Settings]\nCountryListFile=" + path(QStringLiteral("mine.zkp")).toUtf8() +
                          "\nLanguageFile=" + path(QStringLiteral("mine.zkl")).toUtf8() + '\n');
        }
        // The environment is built here instead of in run(), which does not redirect the settings
        // folder.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZORVIK_DATA_DIR"), dataDir.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
        const QString out = dataDir.filePath(QStringLiteral("out.zka"));
        const Run r = runCli({QStringLiteral("convert"), path(QStringLiteral("v29.zka")), out}, env);
        QCOMPARE(r.exitCode, exitCode);
        // Without a country list the old file cannot be read, and the command must stop before
        // creating any output.
        if (!configured) {
            QVERIFY2(r.err.contains(QStringLiteral("liste des pays")), qPrintable(r.err));
            QVERIFY(!QFile::exists(out));
            return;
        }
        ContactDocument doc;
        QCOMPARE(ContactFile::load(out, doc), ContactFile::Result::Ok);
        // Ids 33 and 49 can only come from the tables named in the settings together with the old
        // names, since the input holds country names.
        QCOMPARE(doc.contacts[0].phones[0].countryId, 33);
        QCOMPARE(doc.contacts[0].addresses[0].countryId, 49);
    }

    // The target begins as a copy of a valid file. The source is damaged, so the conversion must
    // fail without having emptied or partly overwritten that target.
    void convertOverAnExistingFileKeepsItOnFailure()
    {
        const QString target = path(QStringLiteral("keep.zka"));
        TestFiles::write(target, TestFiles::read(path(QStringLiteral("current.zka"))));
        const Run r = run({QStringLiteral("convert"), path(QStringLiteral("truncated.zka")), target});
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(TestFiles::read(target), TestFiles::read(path(QStringLiteral("current.zka"))));
    }
};

ZORVIK_TEST_GUILESS_MAIN(TestCliFoundation)
#include "tst_cli_foundation.moc"
