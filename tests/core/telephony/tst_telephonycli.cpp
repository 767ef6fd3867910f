/*
 * Runs the command-line program as a separate process and checks its output, messages and exit
 * codes. The compose tests build a number from arguments or from stored settings; the dial tests
 * send one to a pseudo-terminal standing in for the modem, or to a port that does not exist. Each
 * run is given its own settings file from a temporary folder, so the settings of the user running
 * the tests play no part.
 */
#include "CliRunner.h"
#include "PseudoTerminal.h"

#include <QtTest>
#include "TestMain.h"
#include "TestWait.h"

namespace {

const QString kCli = QStringLiteral(ZORVIK_CLI_PATH);
const QString kData = QStringLiteral(ZORVIK_SOURCE_DATA_DIR);

} // namespace

class TestTelephonyCli : public QObject
{
    Q_OBJECT

private:
    // Holds the settings files for the whole test object and is deleted with it.
    QTemporaryDir m_dir;

    // Writes a settings file and returns its path, also when the file could not be opened. Using a
    // name again is fine, as WriteOnly empties the old content.
    QString settingsFile(const QString& name, const QString& content)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(content.toUtf8());
        // The QFile is closed when the function returns, so the content is on disk before a child
        // process reads it.
        return path;
    }

private slots:
    void compose_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("expected");
        // These arguments are common to the rows; each row adds the number and the two locations.
        const QStringList files{QStringLiteral("--countries"), kData + QStringLiteral("/Pays.zkp"),
                                QStringLiteral("--names"), kData + QStringLiteral("/ZorvikFrench.zkl")};
        // Countries may be given by name, in French because of the names file. The lower-case
        // "france" still has to find "France", and no caller zone is needed from abroad.
        QTest::newRow("from Germany by name")
            << (files + QStringList{"--number", "23456789", "--zone", "01", "--country", "france",
                                    "--from-country", "Allemagne"})
            << "0033123456789";
        QTest::newRow("from the USA by ID")
            << (files + QStringList{"--number", "23456789", "--zone", "01", "--country", "250",
                                    "--from-country", "840", "--from-zone", "212"})
            << "01133123456789";
        // The local prefix goes in front of the composed number as it is: "0," then 0123456789.
        QTest::newRow("same zone with outside line")
            << (files + QStringList{"--number", "23456789", "--zone", "01", "--country", "250",
                                    "--from-country", "250", "--from-zone", "01", "--prefix-local", "0,"})
            << "0,0123456789";
        // Rule 1 leaves the number as typed, with its space and without the zone.
        QTest::newRow("rule 1") << (files + QStringList{"--number", "23 45", "--zone", "01", "--country",
                                                        "250", "--rule", "1"})
                                << "23 45";
    }

    void compose()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, expected);
        // Empty settings, so the caller's location comes from the row's arguments alone.
        const QString ini = settingsFile(QStringLiteral("empty.ini"), QString());
        const CliRun run =
            runCli(QStringList{QStringLiteral("compose"), QStringLiteral("--settings"), ini} + args);
        // Checked before the exit code, because the first failing comparison ends the test and the
        // message says more than a number.
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, expected + u'\n');
    }

    void composeReadsTheStore()
    {
        // The caller's country, zone and international prefix come from this file, as the command
        // line below gives none of them. The result is "0," then 00, 33, 1 and 23456789.
        const QString ini = settingsFile(QStringLiteral("caller.ini"),
                                         QStringLiteral("[Settings]\nParamsTelPays=276\nParamsTelZone=030\n"
                                                        "ParamsTelInternational=\"0,\"\n"));
        const CliRun run =
            runCli({QStringLiteral("compose"), QStringLiteral("--settings"), ini,
                    QStringLiteral("--countries"), kData + QStringLiteral("/Pays.zkp"),
                    QStringLiteral("--number"), QStringLiteral("23456789"), QStringLiteral("--zone"),
                    QStringLiteral("01"), QStringLiteral("--country"), QStringLiteral("250")});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QStringLiteral("0,0033123456789\n"));
    }

    void composeErrors()
    {
        const QString ini = settingsFile(QStringLiteral("empty.ini"), QString());
        CliRun run =
            runCli({QStringLiteral("compose"), QStringLiteral("--settings"), ini, QStringLiteral("--number"),
                    QStringLiteral("1"), QStringLiteral("--country"), QStringLiteral("Atlantide")});
        // Exit code 2 stands for an argument that makes no sense, here an unknown country; a
        // failure while doing the work, such as the missing file below, gives 1.
        QCOMPARE(run.exitCode, 2);
        run = runCli({QStringLiteral("compose"), QStringLiteral("--settings"), ini,
                      QStringLiteral("--countries"), m_dir.filePath(QStringLiteral("missing.zkp")),
                      QStringLiteral("--number"), QStringLiteral("1")});
        QCOMPARE(run.exitCode, 1);
        // Looks for the message inside the error output, so text around it does not matter.
        QVERIFY(run.err.contains(QStringLiteral("Erreur au chargement de la liste des pays.")));
    }

    void dialOnPseudoTerminal()
    {
        // The program opens the slave end as its serial port while the test reads what arrives at
        // the other end.
        PseudoTerminal modem;
        if (!modem.isValid())
            QSKIP("no pseudo-terminal on this system");
        const QString slave = modem.slave();
        // Short delays keep the countdown to a few ticks.
        const QString ini =
            settingsFile(QStringLiteral("dial.ini"),
                         QStringLiteral("[Settings]\nDialHangDelayBefore=100\nDialHangDelayNumber=0\n"
                                        "DialHangDelayPause=0\nDialHangDelayAfter=100\n"
                                        "DialModemCancel=ATH0}\n"));
        // Started directly, not through runCli, because the modem end has to be read while the
        // program is still running.
        QProcess process;
        process.start(kCli,
                      {QStringLiteral("dial"), QStringLiteral("--settings"), ini, QStringLiteral("--port"),
                       slave, QStringLiteral("--speed"), QStringLiteral("9600"), QStringLiteral("01 23,4")});
        // 15 is the length of both commands together: 10 bytes for the dial command and 5 for the
        // hang-up, each with its carriage return.
        const QByteArray received = modem.read(15, 5000);
        QVERIFY(process.waitForFinished(TestWait::DoneMs));
        // The space in "01 23,4" is dropped and the comma kept for the modem. The } at the end of
        // DialModemCancel is sent as a carriage return.
        QCOMPARE(received, QByteArray("ATD0123,4\rATH0\r"));
        QCOMPARE(process.exitCode(), 0);
    }

    void dialErrors()
    {
        const QString ini = settingsFile(QStringLiteral("empty.ini"), QString());
        // The port cannot be opened, so the arguments are valid but the call fails, hence exit
        // code 1.
        CliRun run = runCli({QStringLiteral("dial"), QStringLiteral("--settings"), ini, QStringLiteral("--port"),
                          QStringLiteral("/nonexistent/modem"), QStringLiteral("1")});
        QCOMPARE(run.exitCode, 1);
        QVERIFY(run.err.contains(QStringLiteral("L'appel a échoué")));
        // Neither a port nor a number is given, which is a usage error.
        run = runCli({QStringLiteral("dial"), QStringLiteral("--settings"), ini});
        QCOMPARE(run.exitCode, 2);
    }
};

ZORVIK_TEST_GUILESS_MAIN(TestTelephonyCli)
#include "tst_telephonycli.moc"
