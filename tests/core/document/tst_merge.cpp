/*
 * Checks how contacts from another file are merged into a document, either from a current file
 * (ContactFileInclusion) or from a version 1.0 file (Version10Import). Most tests hand bytes
 * straight to those functions and compare the result, the contacts and the message id. Others go
 * through the DocumentSession commands with FakePrompts, and the last runs the zorvik-cli program
 * on real files. Throughout, a merge has to respect the limit on the number of contacts, and
 * included or imported contacts belong to the list chosen by the caller, not to those in their
 * file.
 */
#include "FakePrompts_helper.h"
#include "Version10File_helper.h"

#include "data/ContactFile.h"
#include "data/Limits.h"
#include "document/ContactFileInclusion.h"
#include "document/DocumentSession.h"
#include "document/Version10Import.h"

#include "ContactBuilder.h"
#include "TestFiles.h"
#include "TestMain.h"
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Outcome = DocumentSession::Outcome;
using Icon = DocumentPrompts::Icon;

// Names are padded to three digits, "Inclus 007" for i = 7, so alphabetical order is also numeric
// order. Each contact has mask 0xFF, which makes it visible whether an inclusion replaces the mask
// or keeps it.
QByteArray fileWith(int count)
{
    ContactDocument doc;
    doc.lists.append(CListe{QStringLiteral("Autre"), 1});
    for (int i = 0; i < count; ++i)
        doc.contacts.append(
            ContactBuilder(QStringLiteral("Inclus %1").arg(i, 3, 10, QLatin1Char('0'))).lists(0xFF));
    return ContactFile::write(doc);
}

Version10File::Record sampleRecord()
{
    Version10File::Record r;
    r.name = "Durand";
    r.firstName = "Am\xE9lie"; // code page 1252
    r.annotation = "Cousine";
    r.birthDate = Dates::make(3, 1, 1970);
    // Category 2 has to give both the civility "Mme" and the default photo "Femme".
    r.category = 2;
    // Used for a number that has no zone of its own: the first phone gets "01", while the third
    // keeps its own "33".
    r.sharedZone = "01";
    r.numbers[0] = "11 22 33 44";
    r.phoneAnnotations[0] = "Maison";
    r.numbers[2] = "06 00 00 00";
    r.ownZones[2] = "33";
    r.ownZones[1] = "99"; // a zone without a number gives no phone
    r.envelope = "DL";
    r.flags = 1 | 2 | 4 | 32; // alarm, warn, print, phone 3 as entered
    r.daysBefore = 5;
    r.alarmDate = Dates::make(1, 2, 2026);
    r.alarmReason = "Appeler";
    // The length is explicit because of the zero byte inside: 12 + 2 + 5 characters, the zero,
    // then 7 more make 27. The importer must stop at the zero and keep only the first 19.
    r.address = QByteArray("12 rue Haute\r\nParis\0garbage", 27);
    r.dossier = "Dossier";
    r.skipped = "xxxx";
    r.notes = "Notes";
    return r;
}

} // namespace

class TestMerge : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }

private slots:
    // The three included contacts lose their mask 0xFF for the chosen 2, and the list "Autre" of
    // their file is not taken over. They go in by name among those present, giving Inclus 000,
    // 001, 001, 002.
    void includeGivesTheSelectedListOnly()
    {
        ContactDocument doc;
        doc.lists.append(CListe{QStringLiteral("Famille"), 2});
        doc.contacts.append(ContactBuilder(QStringLiteral("Inclus 001")).lists(2));
        const auto outcome = ContactFileInclusion::include(doc, fileWith(3), 2);
        QCOMPARE(outcome.result, ContactFileInclusion::Result::Ok);
        QCOMPARE(outcome.added, 3);
        QCOMPARE(doc.lists.size(), 1);
        QCOMPARE(doc.contacts.size(), 4);
        for (const CAbonne& c : doc.contacts)
            QCOMPARE(c.listsMask, quint64(2));
        QCOMPARE(doc.contacts[1].name, QStringLiteral("Inclus 001")); // the existing one first
        // A mask of 0 means no list. The new contact lands at index 1, behind the equal name, so
        // index 0 keeps its mask of 2.
        ContactFileInclusion::include(doc, fileWith(1), 0);
        // "Inclus 000" again: after the equal contact already there, and in no list.
        QCOMPARE(doc.contacts[0].listsMask, quint64(2));
        QCOMPARE(doc.contacts[1].listsMask, quint64(0));
    }

    // The total has to stay below 20000, counting existing and included contacts together.
    void includeLimit_data()
    {
        QTest::addColumn<int>("existing");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("19899 + 100 = 19999") << 19899 << true;
        QTest::newRow("19900 + 100 = 20000") << 19900 << false;
    }

    void includeLimit()
    {
        QFETCH(int, existing);
        QFETCH(bool, accepted);
        ContactDocument doc;
        doc.contacts.resize(existing);
        const auto outcome = ContactFileInclusion::include(doc, fileWith(100), 0);
        QCOMPARE(outcome.result, accepted ? ContactFileInclusion::Result::Ok : ContactFileInclusion::Result::TooMany);
        // All or nothing: when the total is too high, not even the 99 contacts that would still
        // fit are added.
        QCOMPARE(doc.contacts.size(), existing + (accepted ? 100 : 0));
        if (!accepted)
            QCOMPARE(ContactFileInclusion::messageId(outcome.result), 1025);
    }

    void includeRefusals_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("message");
        // The literal is split because a, b and c are hexadecimal digits and would otherwise be
        // read as part of the \x03 escape.
        QTest::newRow("bad magic") << QByteArray("\x03""abc") << 1029;
        QTest::newRow("damaged") << fileWith(5).chopped(10) << 1028;
        // With no contacts the file ends in its count, a dword of zero. Replacing it with FF FF FF
        // 7F, low byte first, announces 2147483647 contacts. The answer must be 1025, too many,
        // and not 1028, so the count is judged before any contact is read.
        QTest::newRow("huge count") << fileWith(0).chopped(4).append("\xFF\xFF\xFF\x7F", 4) << 1025;
    }

    void includeRefusals()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, message);
        ContactDocument doc;
        doc.contacts.append(ContactBuilder(QStringLiteral("Seul")));
        const auto outcome = ContactFileInclusion::include(doc, bytes, 0);
        QCOMPARE(ContactFileInclusion::messageId(outcome.result), message);
        // A refused file leaves the document exactly as it was.
        QCOMPARE(doc.contacts.size(), 1);
    }

    void includeCommand()
    {
        const QString file = path(QStringLiteral("Trois.zka"));
        QVERIFY(TestFiles::writeAll(file, fileWith(3)));
        FakePrompts prompts;
        DocumentSession session(prompts, nullptr);
        // An empty path is what a cancelled file dialog returns.
        prompts.openPaths = {QString()};
        QCOMPARE(session.includeFileCommand(0), Outcome::Cancelled);
        prompts.openPaths = {file};
        QCOMPARE(session.includeFileCommand(4), Outcome::Done);
        QCOMPARE(session.document().contacts.size(), 3);
        QVERIFY(session.isModified());
        // Two notices for two calls, although the first was cancelled: 1085 is shown whether or
        // not a file is then chosen.
        QCOMPARE(prompts.messages, (QList<QPair<int, Icon>>{{1085, Icon::Information}, {1085, Icon::Information}}));
        prompts.openPaths = {path(QStringLiteral("absent.zka"))};
        QCOMPARE(session.includeFileCommand(4), Outcome::Failed);
        QCOMPARE(prompts.messages.last(), (QPair<int, Icon>{1028, Icon::Warning}));
    }

    void version10Record()
    {
        const QString voice = path(QStringLiteral("voix.wav"));
        // The record holds only the path of the sound. The importer has to read the file itself,
        // which the 20 bytes in voice confirm; the length is given because the data contains zero
        // bytes.
        QVERIFY(TestFiles::writeAll(voice, QByteArray("RIFF\x10\0\0\0WAVEfmt \0\0\0\0", 20)));
        Version10File::Record r = sampleRecord();
        r.voicePath = voice.toLocal8Bit();
        // The second argument is the number of contacts already in the document, needed only for
        // the limit.
        const auto outcome = Version10Import::read(Version10File::header(1) + Version10File::record(r), 0);
        QCOMPARE(outcome.result, Version10Import::Result::Ok);
        QCOMPARE(outcome.contacts.size(), 1);
        const CAbonne& c = outcome.contacts[0];
        QCOMPARE(c.name, QStringLiteral("Durand"));
        QCOMPARE(c.firstName, QStringLiteral("Amélie"));
        QCOMPARE(c.civility, QStringLiteral("Mme"));
        QCOMPARE(c.defaultPhoto, QStringLiteral("Femme"));
        QCOMPARE(c.printFlag, quint16(1));
        QCOMPARE(c.voice.size(), 20);
        QCOMPARE(c.dates.size(), 1);
        QCOMPARE(c.dates[0].date, Dates::make(3, 1, 1970));
        QCOMPARE(c.dates[0].warnFlag, quint16(1));
        QCOMPARE(c.dates[0].daysBefore, quint16(5));
        QCOMPARE(c.alarms, (QList<CAlarme>{CAlarme{Dates::make(1, 2, 2026), QStringLiteral("Appeler")}}));
        QCOMPARE(c.addresses.size(), 1);
        // The record has no such line; it is put together from the name and first name.
        QCOMPARE(c.addresses[0].firstLine, QStringLiteral("Durand Amélie"));
        QCOMPARE(c.addresses[0].text, QStringLiteral("12 rue Haute\r\nParis"));
        QCOMPARE(c.addresses[0].envelopeFormat, QStringLiteral("DL"));
        QCOMPARE(c.addresses[0].printFlag, quint16(1));
        QCOMPARE(c.dossier, QStringLiteral("Dossier"));
        QCOMPARE(c.notes, QStringLiteral("Notes"));
        // Three phone slots give two phones, because the second has a zone but no number. The
        // third slot therefore becomes phones[1], the one with numbering rule 1 from flag 32.
        QCOMPARE(c.phones.size(), 2);
        QCOMPARE(c.phones[0].zone, QStringLiteral("01"));
        QCOMPARE(c.phones[0].annotation, QStringLiteral("Maison"));
        QCOMPARE(c.phones[0].numberingRule, quint16(0));
        QCOMPARE(c.phones[1].number, QStringLiteral("06 00 00 00"));
        QCOMPARE(c.phones[1].zone, QStringLiteral("33"));
        QCOMPARE(c.phones[1].numberingRule, quint16(1));
    }

    // Category 1 gives a civility and a photo, 4 and 16 a photo only. Both 0 and a value above 16
    // give neither, and 17 is accepted without an error.
    void version10Categories_data()
    {
        QTest::addColumn<int>("category");
        QTest::addColumn<QString>("civility");
        QTest::addColumn<QString>("photo");
        QTest::newRow("none") << 0 << QString() << QString();
        QTest::newRow("man") << 1 << QStringLiteral("M.") << QStringLiteral("Homme");
        QTest::newRow("bank") << 4 << QString() << QStringLiteral("Banque");
        QTest::newRow("last") << 16 << QString() << QStringLiteral("Administration");
        QTest::newRow("above 16") << 17 << QString() << QString();
    }

    void version10Categories()
    {
        QFETCH(int, category);
        QFETCH(QString, civility);
        QFETCH(QString, photo);
        Version10File::Record r;
        r.name = "X";
        r.category = static_cast<quint16>(category);
        const auto outcome = Version10Import::read(Version10File::header(1) + Version10File::record(r), 0);
        QCOMPARE(outcome.contacts.size(), 1);
        QCOMPARE(outcome.contacts[0].civility, civility);
        QCOMPARE(outcome.contacts[0].defaultPhoto, photo);
        // Fields left empty in the record must not turn into blank phones, addresses or dates.
        QVERIFY(outcome.contacts[0].phones.isEmpty());
        QVERIFY(outcome.contacts[0].addresses.isEmpty());
        QVERIFY(outcome.contacts[0].dates.isEmpty());
    }

    void version10Limits_data()
    {
        QTest::addColumn<int>("existing");
        QTest::addColumn<int>("result");
        QTest::newRow("19997 + 2 = 19999") << 19997 << int(Version10Import::Result::Ok);
        QTest::newRow("19998 + 2 = 20000") << 19998 << int(Version10Import::Result::TooMany);
    }

    void version10Limits()
    {
        QFETCH(int, existing);
        QFETCH(int, result);
        Version10File::Record r;
        r.name = "X";
        const QByteArray bytes = Version10File::header(2) + Version10File::record(r) + Version10File::record(r);
        const auto outcome = Version10Import::read(bytes, existing);
        QCOMPARE(int(outcome.result), result);
        // Unlike a truncated file, one that exceeds the limit gives no contacts at all, not even
        // the first that would fit.
        QCOMPARE(outcome.contacts.size(), result == int(Version10Import::Result::Ok) ? 2 : 0);
    }

    // The header announces three records, but only the first is complete. The importer returns
    // Truncated together with that one contact instead of throwing it away.
    void version10TruncatedKeepsWhatWasBuilt()
    {
        Version10File::Record r = sampleRecord();
        const QByteArray whole = Version10File::header(3) + Version10File::record(r) + Version10File::record(r);
        // The second record ends inside its notes block; the third is missing.
        const auto outcome = Version10Import::read(whole.chopped(2), 0);
        QCOMPARE(outcome.result, Version10Import::Result::Truncated);
        QCOMPARE(outcome.contacts.size(), 1);

        const QString file = path(QStringLiteral("court.dat"));
        QVERIFY(TestFiles::writeAll(file, whole.chopped(2)));
        FakePrompts prompts;
        DocumentSession session(prompts, nullptr);
        prompts.openPaths = {file};
        // Failed does not mean unchanged here: the complete contact is added with list mask 8 and
        // the document becomes modified, so the user is asked to save it. The notice 1086 comes
        // first, the warning 1028 after it.
        QCOMPARE(session.importVersion10Command(8), Outcome::Failed);
        QCOMPARE(session.document().contacts.size(), 1);
        QCOMPARE(session.document().contacts[0].listsMask, quint64(8));
        QVERIFY(session.isModified());
        QCOMPARE(prompts.messageIds(), (QList<int>{1086, 1028}));
    }

    void version10Refusals()
    {
        QCOMPARE(Version10Import::read("ZORVIK 1.0 ABONNES", 0).result, Version10Import::Result::BadFormat);
        QByteArray wrong = Version10File::header(1);
        // One changed byte in an otherwise valid header is enough for a refusal with 1029. A
        // header announcing zero records, on the other hand, is a valid empty file.
        wrong[19] = 'x';
        QCOMPARE(Version10Import::messageId(Version10Import::read(wrong, 0).result), 1029);
        const auto empty = Version10Import::read(Version10File::header(0), 0);
        QCOMPARE(empty.result, Version10Import::Result::Ok);
        QVERIFY(empty.contacts.isEmpty());
    }

    void commandLine()
    {
        const QString cli = QStringLiteral(ZORVIK_CLI_PATH);
        if (!QFile::exists(cli))
            QSKIP("zorvik-cli is not built");
        ContactDocument doc;
        doc.lists.append(CListe{QStringLiteral("Famille"), 1});
        CAbonne c = ContactBuilder(QStringLiteral("Dupont"));
        CDateNaissance birthday;
        birthday.date = Dates::make(3, 1, 1980);
        birthday.warnFlag = 1;
        birthday.daysBefore = 5;
        c.dates.append(birthday);
        doc.contacts.append(c);
        const QString into = path(QStringLiteral("cli.zka"));
        QVERIFY(ContactFile::save(into, doc) == ContactFile::Result::Ok);

        // Runs the tool to its end, for at most 20 seconds, and returns its exit code; standard
        // output is collected only when a caller asks for it.
        const auto run = [&](const QStringList& args, QString* output = nullptr) {
            QProcess p;
            p.start(cli, args);
            p.waitForFinished(20000);
            if (output)
                *output = QString::fromUtf8(p.readAllStandardOutput());
            return p.exitCode();
        };
        QString out;
        // The birthday is 3 January with 5 days' notice. From 30 December it is 4 days away,
        // across the year's end, so it is reported with exit code 5; from 27 December it is 7 days
        // away and the code is 0.
        QCOMPARE(run({QStringLiteral("reminders"), into, QStringLiteral("--today"), QStringLiteral("2026-12-30")}, &out), 5);
        QVERIFY2(out.contains(QStringLiteral("Dupont")), qPrintable(out));
        QCOMPARE(run({QStringLiteral("reminders"), into, QStringLiteral("--today"), QStringLiteral("2026-12-27")}), 0);

        const QString from = path(QStringLiteral("from.zka"));
        QVERIFY(TestFiles::writeAll(from, fileWith(2)));
        // The list is called "Famille" in the file, so the name on the command line is matched
        // without regard to case.
        QCOMPARE(run({QStringLiteral("include"), into, from, QStringLiteral("--list"), QStringLiteral("famille")}), 0);
        const QString v10 = path(QStringLiteral("old.dat"));
        Version10File::Record r;
        r.name = "Ancien";
        QVERIFY(TestFiles::writeAll(v10, Version10File::header(1) + Version10File::record(r)));
        QCOMPARE(run({QStringLiteral("import-v10"), into, v10}), 0);
        ContactDocument back;
        QCOMPARE(ContactFile::load(into, back), ContactFile::Result::Ok);
        // Dupont, two included and one imported make 4, in name order: Ancien, Dupont, Inclus 000,
        // Inclus 001. Ancien was imported without a list and has mask 0; index 2 is an included
        // contact and has Famille's mask 1.
        QCOMPARE(back.contacts.size(), 4);
        QCOMPARE(back.contacts[0].name, QStringLiteral("Ancien"));
        QCOMPARE(back.contacts[0].listsMask, quint64(0));
        QCOMPARE(back.contacts[2].listsMask, quint64(1));
        // An unknown list name must fail, not quietly include the contacts in no list.
        QVERIFY(run({QStringLiteral("include"), into, from, QStringLiteral("--list"), QStringLiteral("Inconnue")}) != 0);
    }
};

ZORVIK_TEST_GUILESS_MAIN(TestMerge)
#include "tst_merge.moc"
