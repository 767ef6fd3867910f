/*
 * Checks how a command line is cut into arguments and that the program is started with them
 * directly. The splitting test compares strings only, while the last test really runs touch and
 * judges the call by the files that appear.
 */
#include "telephony/CommandPhone.h"

#include <QtTest>
#include "TestMain.h"

class TestCommandPhone : public QObject
{
    Q_OBJECT

private slots:
    void split_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("blank") << "   " << QStringList{};
        QTest::newRow("program alone") << "pidgin" << QStringList{"pidgin"};
        QTest::newRow("quoted argument")
            << R"(icq --to "Jean Dupont" 12345)" << QStringList{"icq", "--to", "Jean Dupont", "12345"};
        QTest::newRow("shell signs are plain text")
            << "echo a;rm -rf x|cat $(id)" << QStringList{"echo", "a;rm", "-rf", "x|cat", "$(id)"};
    }

    void split()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, expected);
        QCOMPARE(CommandPhone::split(line), expected);
    }

    void emptyDoesNothing()
    {
        // An empty line, a blank line and a program that does not exist must all be reported as
        // false.
        QVERIFY(!CommandPhone::start(QString()));
        QVERIFY(!CommandPhone::start(QStringLiteral("  ")));
        QVERIFY(!CommandPhone::start(QStringLiteral("/nonexistent/zorvik-program")));
    }

    void startsWithoutShell()
    {
        const QString touch = QStandardPaths::findExecutable(QStringLiteral("touch"));
        if (touch.isEmpty())
            QSKIP("no touch program");
        QTemporaryDir dir;
        const QString plain = dir.filePath(QStringLiteral("made by call"));
        const QString tricky = dir.filePath(QStringLiteral("x;touch"));
        const QString injected = dir.filePath(QStringLiteral("injected"));
        // Only the name with spaces is quoted. The others, temporary folder included, must contain
        // no blanks, or they would be split.
        QVERIFY(CommandPhone::start(QStringLiteral("%1 \"%2\" %3 %4").arg(touch, plain, tricky, injected)));
        // start() does not wait for the program to end, so the files are polled for.
        QTRY_VERIFY(QFileInfo::exists(plain));
        QTRY_VERIFY(QFileInfo::exists(tricky));
        // "x;touch" was one argument: no shell ran a second command.
        QTRY_VERIFY(QFileInfo::exists(injected));
        // A shell would have ended the first command at the semicolon and created "x".
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("x"))));
    }
};

ZORVIK_TEST_GUILESS_MAIN(TestCommandPhone)
#include "tst_commandphone.moc"
