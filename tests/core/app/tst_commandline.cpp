/*
 * Checks how a list of start arguments is turned into a file name, a start mode and an autorun
 * flag. The rows built in parse_data feed parse, which QTest runs once per row, so a new case is
 * one more row. In these rows mode 1 goes with a file to open, 2 with the /p or -p flag, and 0
 * with the rest.
 */
#include "app/CommandLine.h"

#include <QTest>
#include "TestMain.h"

class TestCommandLine : public QObject
{
    Q_OBJECT
private slots:
    void parse_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<int>("startMode");
        QTest::addColumn<bool>("autorun");
        const QString file = QStringLiteral("/home/anne/Mes contacts.zka");
        QTest::newRow("nothing") << QStringList{} << QString() << 0 << false;
        QTest::newRow("file") << QStringList{file} << file << 1 << false;
        QTest::newRow("relative file") << QStringList{QStringLiteral("carnet.zka")} << QStringLiteral("carnet.zka") << 1
                                       << false;
        QTest::newRow("file /p") << QStringList{file, QStringLiteral("/p")} << file << 2 << false;
        QTest::newRow("-p file") << QStringList{QStringLiteral("-p"), file} << file << 2 << false;
        QTest::newRow("/p alone") << QStringList{QStringLiteral("/p")} << QString() << 2 << false;
        // The p flag counts in lower case only: /P after the file leaves the mode at 1, where /p
        // gives 2.
        QTest::newRow("/P is not /p") << QStringList{file, QStringLiteral("/P")} << file << 1 << false;
        QTest::newRow("-P is not -p") << QStringList{file, QStringLiteral("-P")} << file << 1 << false;
        QTest::newRow("/AUTORUN") << QStringList{QStringLiteral("/AUTORUN")} << QString() << 0 << true;
        QTest::newRow("-autorun") << QStringList{QStringLiteral("-autorun")} << QString() << 0 << true;
        QTest::newRow("/AutoRun") << QStringList{QStringLiteral("/AutoRun")} << QString() << 0 << true;
        // Autorun matches in any of the cases tried above, but needs its / or -; the bare word is
        // taken as a file name and gives mode 1.
        QTest::newRow("autorun without prefix is a file")
            << QStringList{QStringLiteral("AUTORUN")} << QStringLiteral("AUTORUN") << 1 << false;
        QTest::newRow("-autorunx") << QStringList{QStringLiteral("-autorunx")} << QString() << 0 << false;
        // With /pt the file name is still read, yet the mode stays 0 instead of 1; -Embedding
        // below behaves alike.
        QTest::newRow("print to") << QStringList{QStringLiteral("/pt"), file} << file << 0 << false;
        QTest::newRow("dde") << QStringList{QStringLiteral("-dde")} << QString() << 0 << false;
        QTest::newRow("embedding") << QStringList{QStringLiteral("-Embedding"), file} << file << 0 << false;
        QTest::newRow("second file ignored")
            << QStringList{file, QStringLiteral("autre.zka")} << file << 1 << false;
        QTest::newRow("unknown dash flag ignored") << QStringList{QStringLiteral("-x"), file} << file << 1 << false;
        // A leading slash alone does not make a flag, since a path from the root starts the same
        // way.
        QTest::newRow("root path") << QStringList{QStringLiteral("/x.zka")} << QStringLiteral("/x.zka") << 1 << false;
    }

    void parse()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, fileName);
        QFETCH(int, startMode);
        QFETCH(bool, autorun);
        const CommandLine line = CommandLine::parse(arguments);
        QCOMPARE(line.fileName, fileName);
        QCOMPARE(line.startMode, startMode);
        QCOMPARE(line.autorun, autorun);
    }
};

ZORVIK_TEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
