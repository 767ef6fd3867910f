/*
 * Tests writing and removing country names in an INI file on disk. Each test creates a file from
 * exact bytes or starts without one, changes it through CountryNames, then reads it again through
 * IniFile, as raw bytes, or both. Beyond the new name itself, the main concern is that the rest of
 * the file survives: other sections, remarks, quoted blanks and the text encoding.
 */
#include "telephony/CountryNames.h"
#include "text/IniFile.h"

#include <QtTest>
#include "TestMain.h"

class TestCountryNames : public QObject
{
    Q_OBJECT

private slots:
    void writeAndRemove()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("names.zkl"));
        {
            // The inner block closes the file, so its bytes are on disk before CountryNames opens
            // the same path.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[Images]\r\nHomme=Homme\r\n[Countries]\r\n250=France\r\n");
        }
        QVERIFY(CountryNames::write(path, 9000, QStringLiteral("Atlantide")));
        // 250 is already present, so this call must replace its value, whereas 9000 above is a new
        // key.
        QVERIFY(CountryNames::write(path, 250, QStringLiteral("République française")));
        IniFile names(path);
        QCOMPARE(names.value(QStringLiteral("Countries"), QStringLiteral("9000")),
                 QStringLiteral("Atlantide"));
        QCOMPARE(names.value(QStringLiteral("Countries"), QStringLiteral("250")),
                 QStringLiteral("République française"));
        QCOMPARE(names.value(QStringLiteral("Images"), QStringLiteral("Homme")), QStringLiteral("Homme"));

        QVERIFY(CountryNames::remove(path, 9000));
        // IniFile keeps what it read earlier, so it has to load the file again to see the removal.
        names.load(path);
        QVERIFY(!names.contains(QStringLiteral("Countries"), QStringLiteral("9000")));
        QVERIFY(names.contains(QStringLiteral("Countries"), QStringLiteral("250")));
    }

    // A names file of the old program (code page 1252) or one saved as UTF-8 with a byte-order
    // mark, with a remark after a section's bracket: a name written keeps every other byte, and the
    // file reads back the same way.
    void writingKeepsTheRestOfTheFile_data()
    {
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<QByteArray>("homme");
        // Both rows spell the same word, "déjà", in their own encoding, which is why one expected
        // text serves for both at the end.
        QTest::newRow("code page 1252") << QByteArray() << QByteArray("Homme d\xe9j\xe0");
        QTest::newRow("UTF-8 with its mark") << QByteArray("\xEF\xBB\xBF") << QByteArray("Homme d\xc3\xa9j\xc3\xa0");
    }
    void writingKeepsTheRestOfTheFile()
    {
        QFETCH(QByteArray, start);
        QFETCH(QByteArray, homme);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("names.zkl"));
        // The remark follows the closing bracket. The section must still be recognized as
        // Countries, and its header line must come through unchanged.
        const QByteArray header = start + "[Countries] ; noms des pays\r\n";
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(header + "250=France\r\n[Images]\r\nHomme=" + homme + "\r\n");
        }
        QVERIFY(CountryNames::write(path, 9000, QStringLiteral("Atlantide")));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray after = file.readAll();
        QVERIFY2(after.startsWith(header), after.constData());
        // Compares raw bytes: a save that converted the file to another encoding would change the
        // accented letters here, even if the text still read correctly.
        QVERIFY(after.contains("Homme=" + homme + "\r\n"));
        const IniFile names(path);
        QCOMPARE(names.value(QStringLiteral("Images"), QStringLiteral("Homme")), QStringLiteral("Homme déjà"));
        QCOMPARE(names.value(QStringLiteral("Countries"), QStringLiteral("9000")), QStringLiteral("Atlantide"));
    }

    // The pairs a save does not touch are written as they were read: a value that keeps its
    // blanks inside quotes keeps them, and a code page 1252 file whose only byte that is not
    // UTF-8 is a no-break space beside a value stays a code page 1252 file.
    void untouchedPairsReadTheSameAfterASave_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("quoted value with blanks") << QByteArray("[Images]\r\nFemme = \" Dame \" \r\nHomme=Homme\r\n");
        // The bytes c3 89 are valid UTF-8, and only the lone a0 is not. If a save trimmed that
        // blank, the whole file would pass as UTF-8 and the section name would read differently.
        QTest::newRow("code page 1252 that looks like UTF-8")
            << QByteArray("[Pays \xc3\x89tat]\r\n33 =\xa0\"France\"\r\n");
    }
    void untouchedPairsReadTheSameAfterASave()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("names.zkl"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        // Has to be read before the write, as it is the reference for the comparisons below.
        const IniFile before(path);
        QVERIFY(CountryNames::write(path, 9000, QStringLiteral("Atlantide")));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // These files have no Countries section, so the new one must be added after the existing
        // bytes, none of which may change.
        QVERIFY2(file.readAll().startsWith(bytes), qPrintable(path));
        const IniFile after(path);
        // The list is compared in order: the old sections first, then exactly one new section.
        QCOMPARE(after.sections(), before.sections() + QStringList{QStringLiteral("Countries")});
        for (const QString& section : before.sections()) {
            QCOMPARE(after.keys(section), before.keys(section));
            for (const QString& key : before.keys(section))
                QCOMPARE(after.value(section, key), before.value(section, key));
        }
    }

    void missingFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("new.zkl"));
        // Removing from a file that does not exist returns false and must not create it.
        QVERIFY(!CountryNames::remove(path, 1));
        QVERIFY(!QFileInfo::exists(path));
        // Writing, by contrast, creates the missing file and its section.
        QVERIFY(CountryNames::write(path, 9001, QStringLiteral("Utopie")));
        QCOMPARE(IniFile(path).value(QStringLiteral("Countries"), QStringLiteral("9001")),
                 QStringLiteral("Utopie"));
        // Only the file is created, not the folders above it, so a path in a missing folder fails.
        QVERIFY(
            !CountryNames::write(dir.filePath(QStringLiteral("no/such/folder.zkl")), 1, QStringLiteral("x")));
    }
};

ZORVIK_TEST_GUILESS_MAIN(TestCountryNames)
#include "tst_countrynames.moc"
