// A save killed at any moment (SIGKILL: no handler, no clean-up) leaves on disk either the old
// file or the new one, byte for byte, and nothing beside it for the next save to trip over.
// The saves write an unnamed temporary file; at the end Qt links it under a random name beside
// the file and renames it over the file, so a kill between those two calls can leave that
// randomly named copy of the new file. It never touches the file itself and never stands in the
// way of the next save; the test counts how often it happens.
//
// Checked for the contact, country and envelope files. The test runs itself as the saving child.
// Rounds per file kind: ZORVIK_KILL_ROUNDS (default 12, which keeps the suite well under 20 s
// under the sanitizers; run it by hand with 100 or more).

#include "data/ContactDocument.h"
#include "data/ContactFile.h"
#include "data/ContactFileLock.h"
#include "printing/EnvelopeFormats.h"
#include "telephony/CountryTable.h"
#include "text/IniFile.h"

#include "TestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <cstdio>

namespace {

// Contents that differ for every generation, so that old and new never coincide.
ContactDocument contacts(int generation, int count)
{
    ContactDocument document;
    document.lists.append(CListe{QStringLiteral("Génération %1").arg(generation), 1});
    for (int i = 0; i < count; ++i) {
        CAbonne c;
        c.name = QStringLiteral("Nom%1").arg(i, 6, 10, QLatin1Char('0'));
        c.firstName = QStringLiteral("Prénom %1").arg(generation);
        c.notes = QString(40 + (i * 13 + generation) % 200, QChar(u'a' + generation % 26));
        CTelephone phone;
        phone.number = QStringLiteral("01 %1 %2").arg(generation).arg(i);
        c.phones.append(phone);
        CAdresse address;
        address.text = QStringLiteral("%1 rue du Moulin\r\n75001 Paris").arg(i);
        c.addresses.append(address);
        document.contacts.append(c);
    }
    return document;
}

CountryTable countries(int generation)
{
    CountryTable table;
    for (int i = 0; i < 1000; ++i) {
        CCountry c;
        c.ID = i + 1;
        c.ExitPrefix = QStringLiteral("00");
        c.IntlCode = QString::number(i + generation);
        c.RuleLocal = QStringLiteral("E%1").arg(generation);
        c.RuleLongDistance = QStringLiteral("0FG");
        c.RuleInternational = QStringLiteral("EFG");
        table.countries.append(c);
    }
    return table;
}

EnvelopeFormats envelopes(int generation)
{
    EnvelopeFormats formats;
    for (int i = 0; i < 400; ++i) {
        CEnveloppe format = CEnveloppe::newFormat();
        format.name = QStringLiteral("Format %1 g%2").arg(i, 4, 10, QLatin1Char('0')).arg(generation);
        format.headerText = QStringLiteral("Expéditeur %1\r\n1 rue du Moulin\r\n75001 Paris").arg(generation);
        formats.formats.append(format);
    }
    return formats;
}

constexpr int ContactCount = 6000;

// The child: builds the new generation, says it is ready, then saves over the path until killed
// (or once when told to stop after one save).
int childMain(const QString& kind, const QString& path, int generation, bool once)
{
    const ContactDocument document = kind == u"contacts" ? contacts(generation, ContactCount) : ContactDocument();
    const CountryTable table = kind == u"countries" ? countries(generation) : CountryTable();
    const EnvelopeFormats formats = kind == u"envelopes" ? envelopes(generation) : EnvelopeFormats();
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    do {
        bool ok = false;
        if (kind == u"contacts")
            ok = ContactFile::save(path, document) == ContactFile::Result::Ok;
        else if (kind == u"countries")
            ok = table.save(path) == CountryTable::Result::Ok;
        else
            ok = formats.save(path) == EnvelopeFormats::Result::Ok;
        if (!ok)
            return 2;
    } while (!once);
    return 0;
}

QByteArray bytesOf(const QString& kind, int generation)
{
    if (kind == u"contacts")
        return ContactFile::write(contacts(generation, ContactCount));
    if (kind == u"countries")
        return countries(generation).write();
    return envelopes(generation).write();
}

} // namespace

class TestKilledSave : public QObject
{
    Q_OBJECT

private slots:
    void killedAtRandomMoments_data();
    void killedAtRandomMoments();
};

void TestKilledSave::killedAtRandomMoments_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("contact file") << QStringLiteral("contacts");
    QTest::newRow("country file") << QStringLiteral("countries");
    QTest::newRow("envelope file") << QStringLiteral("envelopes");
}

void TestKilledSave::killedAtRandomMoments()
{
    QFETCH(QString, kind);
    const int rounds = qEnvironmentVariableIsSet("ZORVIK_KILL_ROUNDS") ? qEnvironmentVariableIntValue("ZORVIK_KILL_ROUNDS") : 12;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = kind == u"contacts" ? QStringLiteral("carnet.zka")
        : kind == u"countries"                 ? QStringLiteral("Pays.zkp")
                                               : QStringLiteral("Enveloppes.zke");
    const QString path = dir.filePath(name);
    const QByteArray generations[2] = {bytesOf(kind, 0), bytesOf(kind, 1)};
    QVERIFY(generations[0] != generations[1]);

    const auto startChild = [&](int generation, bool once) {
        auto* child = new QProcess(this);
        child->setProgram(QCoreApplication::applicationFilePath());
        child->setArguments({QStringLiteral("--save-child"), kind, path, QString::number(generation),
                             once ? QStringLiteral("once") : QStringLiteral("loop")});
        child->start();
        return child;
    };

    // How long one save takes here, to spread the kills over it.
    QFile::remove(path);
    QProcess* timing = startChild(0, true);
    QVERIFY(timing->waitForReadyRead(60000));
    QElapsedTimer clock;
    clock.start();
    QVERIFY(timing->waitForFinished(60000));
    const qint64 saveMicros = qMax<qint64>(clock.nsecsElapsed() / 1000, 1000);
    delete timing;
    QCOMPARE(TestFiles::read(path), generations[0]);

    QRandomGenerator random(20261215);
    int endedOld = 0, endedNew = 0, leftovers = 0;
    const QRegularExpression leftover(QStringLiteral("^%1\\.[A-Za-z0-9]{6}$").arg(QRegularExpression::escape(name)));
    for (int round = 0; round < rounds; ++round) {
        const int old = round % 2;
        QProcess* child = startChild(1 - old, false);
        QVERIFY(child->waitForReadyRead(60000));
        // Anywhere in the first saves, where the new file is being written and renamed.
        QThread::usleep(random.bounded(static_cast<quint64>(saveMicros * 2)));
        ::kill(static_cast<pid_t>(child->processId()), SIGKILL);
        QVERIFY(child->waitForFinished(60000));
        QCOMPARE(child->exitStatus(), QProcess::CrashExit);
        delete child;

        const QByteArray onDisk = TestFiles::read(path);
        QVERIFY2(onDisk == generations[0] || onDisk == generations[1],
                 qPrintable(QStringLiteral("round %1: %2 bytes that are neither file").arg(round).arg(onDisk.size())));
        (onDisk == generations[old] ? endedOld : endedNew) += 1;
        QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        QVERIFY(files.removeAll(name) == 1);
        // The contact file's lock, left by the killed save: the next save finds its program
        // gone and takes it over (the restore below, and the last save, which removes it).
        files.removeAll(QFileInfo(ContactFileLock::lockPathFor(path)).fileName());
        for (const QString& file : std::as_const(files)) {
            QVERIFY2(leftover.match(file).hasMatch(), qPrintable(file));
            QCOMPARE(TestFiles::read(dir.filePath(file)), generations[1 - old]); // a whole new file, never a part
            ++leftovers;
            QFile::remove(dir.filePath(file));
        }
        // Put the expected old generation back for the next round, through the same save.
        if (onDisk != generations[1 - old]) {
            QProcess* restore = startChild(1 - old, true);
            QVERIFY(restore->waitForFinished(60000));
            QCOMPARE(restore->exitCode(), 0);
            delete restore;
        }
    }
    // The next save after all that works and leaves one file.
    QProcess* last = startChild(0, true);
    QVERIFY(last->waitForFinished(60000));
    QCOMPARE(last->exitCode(), 0);
    delete last;
    QCOMPARE(TestFiles::read(path), generations[0]);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{name});
    qInfo("%s: %d rounds, one save %lld us; killed with the old file on disk %d times, the new one %d times; "
          "a renamed-to-be copy beside it %d times",
          qPrintable(kind), rounds, saveMicros, endedOld, endedNew, leftovers);
}

int main(int argc, char** argv)
{
    if (argc == 6 && qstrcmp(argv[1], "--save-child") == 0) {
        QCoreApplication app(argc, argv);
        return childMain(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), std::atoi(argv[4]),
                         qstrcmp(argv[5], "once") == 0);
    }
    QCoreApplication app(argc, argv);
    TestKilledSave test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_killedsave.moc"
