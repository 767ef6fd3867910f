#include "telephony/CountryNames.h"
#include "text/IniFile.h"

#include <QtTest>

class TestCountryNames : public QObject
{
    Q_OBJECT

private slots:
    void writeAndRemove()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("names.zkl"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[Images]\r\nHomme=Homme\r\n[Countries]\r\n250=France\r\n");
        }
        QVERIFY(CountryNames::write(path, 9000, QStringLiteral("Atlantide")));
        QVERIFY(CountryNames::write(path, 250, QStringLiteral("République française")));
        IniFile names(path);
        QCOMPARE(names.value(QStringLiteral("Countries"), QStringLiteral("9000")),
                 QStringLiteral("Atlantide"));
        QCOMPARE(names.value(QStringLiteral("Countries"), QStringLiteral("250")),
                 QStringLiteral("République française"));
        QCOMPARE(names.value(QStringLiteral("Images"), QStringLiteral("Homme")), QStringLiteral("Homme"));

        QVERIFY(CountryNames::remove(path, 9000));
        names.load(path);
        QVERIFY(!names.contains(QStringLiteral("Countries"), QStringLiteral("9000")));
        QVERIFY(names.contains(QStringLiteral("Countries"), QStringLiteral("250")));
    }

    void missingFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("new.zkl"));
        QVERIFY(!CountryNames::remove(path, 1));
        QVERIFY(!QFileInfo::exists(path));
        QVERIFY(CountryNames::write(path, 9001, QStringLiteral("Utopie")));
        QCOMPARE(IniFile(path).value(QStringLiteral("Countries"), QStringLiteral("9001")),
                 QStringLiteral("Utopie"));
        QVERIFY(
            !CountryNames::write(dir.filePath(QStringLiteral("no/such/folder.zkl")), 1, QStringLiteral("x")));
    }
};

QTEST_GUILESS_MAIN(TestCountryNames)
#include "tst_countrynames.moc"
