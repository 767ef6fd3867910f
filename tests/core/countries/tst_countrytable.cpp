/*
 * Checks that a CountryTable turns into bytes and back, and that its lookups and error codes hold.
 * The tests build tables with country(), take the bytes from write() and feed them, whole, cut or
 * with a forged header(), to read() together with an IniFile that supplies the names, because
 * names are not part of the binary file. The file tests do the same through save() and load() in a
 * temporary folder. A further group covers id lookup, the choice of a free id and the paths
 * DataFiles derives from the settings.
 */
#include "app/DataFiles.h"
#include "app/DataFolder.h"
#include "app/SettingsStore.h"
#include "data/ArchiveWriter.h"
#include "telephony/CountryTable.h"
#include "text/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include "TestMain.h"

namespace {

// Name stays empty here, so a name seen after a read came from the names file. With no code the
// international rule becomes "&S&Z&L" and the record takes 29 bytes.
CCountry country(qint32 id, const QString& code = {})
{
    CCountry c;
    c.ID = id;
    c.ExitPrefix = QStringLiteral("00");
    c.IntlCode = code;
    c.IntlSubCode = QStringLiteral("sub");
    c.RuleLocal = QStringLiteral("&L");
    c.RuleLongDistance = QStringLiteral("&N&Z&L");
    c.RuleInternational = QStringLiteral("&S%1&Z&L").arg(code);
    return c;
}

IniFile names(const QByteArray& text)
{
    IniFile ini;
    ini.parse(text);
    return ini;
}

// Takes version and count as arguments so that tests can forge headers write() would not produce.
// With a magic of 43 characters the size is 1 + 43 + 4 + 4 = 52 bytes, the offset at which the
// first record starts.
QByteArray header(const QByteArray& magic, qint32 version, quint32 count)
{
    ArchiveWriter ar;
    ar.writeString(QString::fromLatin1(magic));
    ar.writeInt32(version);
    ar.writeDword(count);
    return ar.take();
}

} // namespace

class TestCountryTable : public QObject
{
    Q_OBJECT
private slots:
    void writesTheLayoutByteForByte()
    {
        CountryTable table;
        CCountry c = country(33, QStringLiteral("33"));
        c.Name = QStringLiteral("France"); // never written
        table.countries = {c};
        const QByteArray bytes = table.write();
        QByteArray expected = header(CountryTable::Magic, 528, 1);
        // The literals are split after each length byte because a hex escape takes in the hex
        // digits that follow: "\x0200" in one piece would not be a 2 followed by two zeros.
        // 21000000 is 33 as a little-endian 32-bit number.
        expected += QByteArray::fromHex("21000000") + "\x02" "00" "\x02" "33" "\x03" "sub" "\x02" "&L"
            "\x06" "&N&Z&L" "\x08" "&S33&Z&L";
        QCOMPARE(bytes, expected);
        // 52 bytes of header, then id, exit prefix, code, sub-code and the three rules, each
        // string with one length byte: 52 + 33 = 85.
        QCOMPARE(bytes.size(), 52 + 4 + 3 + 3 + 4 + 3 + 7 + 9);
    }

    void readsNamesFromTheNamesFile()
    {
        CountryTable table;
        table.countries = {country(33, QStringLiteral("33")), country(44, QStringLiteral("44")),
                           country(9001), country(49)};
        const QByteArray bytes = table.write();
        const QString longName(100, u'x');
        // Four cases in one file: a plain name, a second one to show that ids are matched
        // separately, a name longer than the limit, and a key with an empty value.
        const IniFile ini = names("[Countries]\r\n33=France\r\n44=Royaume-Uni\r\n9001=" + longName.toLatin1()
                                  + "\r\n49=\r\n");
        CountryTable loaded;
        QCOMPARE(loaded.read(bytes, ini), CountryTable::Result::Ok);
        QCOMPARE(loaded.countries.size(), 4);
        QCOMPARE(loaded.countries[0].Name, QStringLiteral("France"));
        QCOMPARE(loaded.countries[1].Name, QStringLiteral("Royaume-Uni"));
        // Names are cut at 79 characters, so 100 letters x come back as 79.
        QCOMPARE(loaded.countries[2].Name, longName.left(79));
        QCOMPARE(loaded.countries[3].Name, QString()); // present but empty: not "unknown"
        QCOMPARE(loaded.countries[0].RuleInternational, QStringLiteral("&S33&Z&L"));
        // The loaded table now has names and still gives the same bytes, so names do not leak into
        // the file.
        QCOMPARE(loaded.write(), bytes);
    }

    void missingNameIsUnknownCountry()
    {
        CountryTable table;
        table.countries = {country(77)};
        CountryTable loaded;
        // The key 77 exists, but under another section, so it must not be found. The fallback name
        // then carries the id.
        QCOMPARE(loaded.read(table.write(), names("[Other]\r\n77=Nope\r\n")), CountryTable::Result::Ok);
        QCOMPARE(loaded.countries[0].Name, QStringLiteral("#77: Pays inconnu"));
    }

    void emptyTable()
    {
        CountryTable loaded;
        // Starts with one country so that the test shows read() replacing the old content, not
        // just adding nothing to it.
        loaded.countries = {country(1)};
        QCOMPARE(loaded.read(header(CountryTable::Magic, 528, 0), IniFile()), CountryTable::Result::Ok);
        QVERIFY(loaded.countries.isEmpty());
        QCOMPARE(CountryTable().write().size(), 52);
    }

    // BadFormat covers a header that is not recognised; Truncated covers one that is recognised
    // but followed by too little data. The border is byte 48: 44 bytes hold the magic alone, 48
    // add the version and lack the count.
    void refusesBadHeaders_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("result");
        const auto bad = int(CountryTable::Result::BadFormat);
        const auto truncated = int(CountryTable::Result::Truncated);
        QTest::newRow("version 521") << header(CountryTable::Magic, 521, 0) << bad;
        QTest::newRow("version 529") << header(CountryTable::Magic, 529, 0) << bad;
        QTest::newRow("lower-case magic") << header(QByteArray(CountryTable::Magic).toLower(), 528, 0) << bad;
        QTest::newRow("contact file magic")
            << header("ZORVIKZKA - Nordalune Software System - ZKA", 528, 0) << bad;
        QTest::newRow("empty") << QByteArray() << bad;
        QTest::newRow("magic only") << header(CountryTable::Magic, 528, 0).left(44) << bad;
        QTest::newRow("no count") << header(CountryTable::Magic, 528, 0).left(48) << truncated;
        // No record follows, so the reader must find the end of the data instead of relying on the
        // count, for instance to reserve memory.
        QTest::newRow("huge count") << header(CountryTable::Magic, 528, 0xFFFFFFFFu) << truncated;
    }

    void refusesBadHeaders()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, result);
        CountryTable table;
        table.countries = {country(1)};
        QCOMPARE(int(table.read(bytes, IniFile())), result);
        // Once read() has been given bytes, a refusal empties the table. This differs from load()
        // on a file that cannot be opened, which leaves the table as it was.
        QVERIFY(table.countries.isEmpty());
        QCOMPARE(CountryTable::messageId(CountryTable::Result(result)), 1059);
    }

    void truncatedFileKeepsWhatWasRead()
    {
        CountryTable table;
        table.countries = {country(1), country(2), country(3)};
        const QByteArray bytes = table.write();
        // The records of two countries without their header, used for its length: 2 x 29 = 58
        // bytes. The cuts below therefore run from 110, where the third record has no byte at all,
        // to 138, where it lacks its last one.
        const QByteArray firstTwo = [&] {
            CountryTable two;
            two.countries = {country(1), country(2)};
            return two.write().mid(52);
        }();
        // Every cut inside the third record keeps the first two countries.
        for (qsizetype cut = 52 + firstTwo.size(); cut < bytes.size(); ++cut) {
            CountryTable loaded;
            QCOMPARE(loaded.read(bytes.left(cut), IniFile()), CountryTable::Result::Truncated);
            QCOMPARE(loaded.countries.size(), 2);
        }
    }

    void loadAndSaveFiles()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Pays.zkp"));
        CountryTable table;
        table.countries = {country(33), country(9000)};
        QCOMPARE(table.save(path), CountryTable::Result::Ok);
        CountryTable loaded;
        QCOMPARE(loaded.load(path, IniFile()), CountryTable::Result::Ok);
        QCOMPARE(loaded.countries.size(), 2);

        CountryTable missing;
        // One country put in beforehand tells "left alone" from "emptied" after the failed load.
        missing.countries = {country(5)};
        const auto result = missing.load(dir.filePath(QStringLiteral("absent.zkp")), IniFile());
        QCOMPARE(result, CountryTable::Result::CannotOpen);
        QCOMPARE(missing.countries.size(), 1); // a file that cannot be opened leaves the table
        QCOMPARE(CountryTable::messageId(result), 1058);
    }

    void failedSaveKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Pays.zkp"));
        CountryTable table;
        table.countries = {country(33)};
        QCOMPARE(table.save(path), CountryTable::Result::Ok);
        const auto result = table.save(dir.filePath(QStringLiteral("no/such/folder/Pays.zkp")));
        QCOMPARE(result, CountryTable::Result::CannotWrite);
        QCOMPARE(CountryTable::messageId(result), 1061);
        QCOMPARE(CountryTable::messageId(CountryTable::Result::Ok), 0);
        // Saving onto a folder fails too, and the file saved first is still there.
        table.countries.append(country(44));
        QCOMPARE(table.save(dir.path()), CountryTable::Result::CannotWrite);
        CountryTable loaded;
        QCOMPARE(loaded.load(path, IniFile()), CountryTable::Result::Ok);
        // The table had two countries when the second failing save ran, so a count of 2 here would
        // mean that save had reached the earlier file.
        QCOMPARE(loaded.countries.size(), 1);
    }

    void findAndName()
    {
        CountryTable table;
        // Id 33 appears twice, under different names, to fix that the first match wins: index 0
        // and "France", not "Doublon".
        table.countries = {country(33), country(44), country(33)};
        table.countries[0].Name = QStringLiteral("France");
        table.countries[2].Name = QStringLiteral("Doublon");
        QCOMPARE(table.FindCountry(33), 0);
        QCOMPARE(table.FindCountry(44), 1);
        QCOMPARE(table.FindCountry(0), -1);
        QCOMPARE(table.FindCountry(12), -1);
        QCOMPARE(table.GetCountryName(33), QStringLiteral("France"));
        QCOMPARE(table.GetCountryName(12), QString());
    }

    // New ids come from 9000 to 9999, both ends included, and the lowest free one is taken. 0
    // means that none is left.
    void newCountryId_data()
    {
        QTest::addColumn<QList<qint32>>("ids");
        QTest::addColumn<qint32>("expected");
        QTest::newRow("empty") << QList<qint32>{} << 9000;
        QTest::newRow("only system ids") << QList<qint32>{1, 33, 8999} << 9000;
        QTest::newRow("9000 taken") << QList<qint32>{9000} << 9001;
        QTest::newRow("higher ids taken") << QList<qint32>{9005, 9100} << 9000;
        // The scan restarts after every hit, so the order of the table does not matter.
        QTest::newRow("out of order") << QList<qint32>{9002, 9001, 9000, 9004} << 9003;
        // The row "all taken" keeps its own copy of the list, so removing 9999 afterwards changes
        // the last row alone.
        QList<qint32> all;
        for (qint32 id = 9000; id <= 9999; ++id)
            all.append(id);
        QTest::newRow("all taken") << all << 0;
        all.removeOne(9999);
        QTest::newRow("last one free") << all << 9999;
    }

    void newCountryId()
    {
        QFETCH(QList<qint32>, ids);
        QFETCH(qint32, expected);
        CountryTable table;
        for (qint32 id : ids)
            table.countries.append(country(id));
        // For 9002, 9001, 9000, 9004 the candidate 9000 is taken, then 9001 and 9002, and 9003 is
        // the first that no country holds.
        QCOMPARE(table.newCountryId(), expected);
    }

    void namesFilePath()
    {
        QTemporaryDir dir;
        SettingsStore store(dir.filePath(QStringLiteral("s.ini")));
        // The data folder is shared by the whole process, which is why the test sets it back to
        // empty at its end.
        DataFolder::setPath(dir.path());
        QCOMPARE(DataFiles::namesFile(store), QDir(dir.path()).filePath(QStringLiteral("ZorvikFrench.zkl")));
        QCOMPARE(DataFiles::countryFile(store), QDir(dir.path()).filePath(QStringLiteral("Pays.zkp")));
        QCOMPARE(DataFiles::oldCountriesFile(), QDir(dir.path()).filePath(QStringLiteral("OldCountries.zkl")));
        store.setSetting(QStringLiteral("LanguageFile"), QStringLiteral("/x/English.zkl"));
        store.setSetting(QStringLiteral("CountryListFile"), QStringLiteral("/x/Mine.zkp"));
        QCOMPARE(DataFiles::namesFile(store), QStringLiteral("/x/English.zkl"));
        QCOMPARE(DataFiles::countryFile(store), QStringLiteral("/x/Mine.zkp"));
        // An empty setting counts as not set: the default name in the data folder applies again.
        store.setSetting(QStringLiteral("LanguageFile"), QString());
        QCOMPARE(DataFiles::namesFile(store), QDir(dir.path()).filePath(QStringLiteral("ZorvikFrench.zkl")));
        DataFolder::setPath({});
    }
};

// The moc include that follows is needed because the Q_OBJECT class is declared in a source file
// and not in a header.
ZORVIK_TEST_GUILESS_MAIN(TestCountryTable)
#include "tst_countrytable.moc"
