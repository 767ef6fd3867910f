/*
 * Drives a DocumentSession the way a user would: changing, saving, opening, reopening and closing
 * documents, and reading one in the background. FakePrompts takes the place of the dialogs: a test
 * queues answers and paths in it, calls a session command, then compares the outcome, the title,
 * the document and the recorded question and message ids. Input files are built in memory, written
 * to a temporary folder and, where the saved content matters, read back through ContactFile. A
 * session given a SettingsStore keeps its recent files there, while one given nullptr runs without
 * stored settings. Background reads deliver their result only once the event loop runs.
 */
#include "FakePrompts_helper.h"

#include "app/SettingsStore.h"
#include "data/ArchiveWriter.h"
#include "data/ContactFile.h"
#include "document/DocumentSession.h"
#include "data/OldCountries.h"
#include "telephony/CCountry.h"

#include "ContactBuilder.h"
#include "TestFiles.h"
#include "TestMain.h"
#include "TestWait.h"
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Icon = DocumentPrompts::Icon;
using Answer = DocumentPrompts::Answer;
using Outcome = DocumentSession::Outcome;

// One list and two contacts in the format ContactFile writes today. Tests recognise a complete
// load by these sizes, and chop bytes off the end to get a damaged file.
QByteArray twoContactFile()
{
    ContactDocument doc;
    doc.lists.append(CListe{QStringLiteral("Amis"), 1});
    doc.contacts = {ContactBuilder(QStringLiteral("Dupont")), ContactBuilder(QStringLiteral("Martin"))};
    return ContactFile::write(doc);
}

// A version 2.9 file: the civility is a string, phone countries are names.
QByteArray version29File()
{
    // The fields are written by hand because ContactFile::write() produces the current format, not
    // this one. The order and width of the calls are the format itself: adding one, dropping one
    // or turning a word into a dword shifts everything the reader takes after it.
    ArchiveWriter ar;
    ar.writeString(u"ZORVIK2.9 - Nordalune Software System - ZKA");
    ar.writeDword(1);
    CListe{QStringLiteral("Famille"), 4}.Serialize(ar);
    ar.writeDword(1);
    // Eleven strings in fixed positions, so the empty ones have to be written too. The first is
    // the civility, expected back as "Mme".
    for (const char16_t* s : {u"Mme", u"Durand", u"Alice", u"", u"", u"", u"", u"", u"", u"", u""})
        ar.writeString(s);
    ar.writeDword(0);          // reserved
    ar.writeWord(1);           // print flag
    // The same bit as the list "Famille" written above, which makes the contact a member of it.
    ar.writeDword(4);          // lists mask, low
    ar.writeDword(0);          // high
    ar.writeDword(0);          // no photo
    ar.writeDword(0);          // no voice
    ar.writeDword(1);          // one phone
    ar.writeWord(1);
    ar.writeString(u"0102030405");
    // Becomes country 33 only through a conversion table. With no table the whole file is refused
    // with message 1154, which openFailures() relies on.
    ar.writeString(u"France Metropolitaine");
    ar.writeString(u"");
    ar.writeString(u"Maison");
    ar.writeString(u"");
    ar.writeDword(0);
    ar.writeWord(0);
    ar.writeWord(1);
    // Four counts of zero, one dword each, end the contact.
    for (int i = 0; i < 4; ++i)
        ar.writeDword(0);      // addresses, dates, alarms, keys
    return ar.take();
}

} // namespace

class TestDocumentSession : public QObject
{
    Q_OBJECT
private:
    // One folder serves every test and data row of the class, so files left by one are still there
    // for the next. A test therefore uses its own file names or removes the old file first; those
    // that check the stored recent list make a folder of their own.
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }

private slots:
    // The star in the title is the visible form of the modified flag. One change of the flag gives
    // one titleChanged, whose argument must already be the new title.
    void titleFollowsTheModifiedFlag()
    {
        FakePrompts prompts;
        DocumentSession session(prompts, nullptr);
        QCOMPARE(session.title(), QStringLiteral("Zorvik - Sans-Nom.zka"));
        QSignalSpy spy(&session, &DocumentSession::titleChanged);
        session.setModified(true);
        QCOMPARE(session.title(), QStringLiteral("Zorvik - Sans-Nom.zka *"));
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.first().first().toString(), session.title());
    }

    // goOn is the return value of askToSave(): true lets the caller drop or replace the document.
    // modifiedAfter tells whether changes are still unsaved afterwards.
    void askToSave_data()
    {
        QTest::addColumn<bool>("modified");
        QTest::addColumn<bool>("named");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("goOn");
        QTest::addColumn<bool>("modifiedAfter");
        // Cancel is queued on purpose: if the question were asked for an unmodified document, the
        // result would be false instead of true.
        QTest::newRow("nothing to save") << false << false << int(Answer::Cancel) << true << false;
        // No lets the caller go on but leaves the flag set, since nothing was saved. Clearing it
        // is left to whatever replaces the document.
        QTest::newRow("no") << true << true << int(Answer::No) << true << true;
        QTest::newRow("cancel") << true << true << int(Answer::Cancel) << false << true;
        QTest::newRow("yes, saved") << true << true << int(Answer::Yes) << true << false;
        // The document has no path, so Yes leads to the save dialog, for which no path is queued.
        // Giving up there must count as Cancel, otherwise the caller would go on and lose the
        // changes.
        QTest::newRow("yes, save as cancelled") << true << false << int(Answer::Yes) << false << true;
    }

    void askToSave()
    {
        QFETCH(bool, modified);
        QFETCH(bool, named);
        QFETCH(int, answer);
        QFETCH(bool, goOn);
        QFETCH(bool, modifiedAfter);
        FakePrompts prompts;
        DocumentSession session(prompts, nullptr);
        if (named)
            session.document().path = path(QStringLiteral("ask.zka"));
        session.setModified(modified);
        prompts.answers = {static_cast<Answer>(answer)};
        QCOMPARE(session.askToSave(), goOn);
        QCOMPARE(session.isModified(), modifiedAfter);
        // Exactly one question, id 1027, and only when there is something to save.
        QCOMPARE(prompts.questions, modified ? QList<int>{1027} : QList<int>{});
    }

    // The extension is added only when the typed name has none: "Amis" becomes "Amis.zka", but
    // "Amis.txt" is kept as typed and not turned into "Amis.txt.zka".
    void saveAsAddsTheExtension_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("saved");
        QTest::newRow("no extension") << QStringLiteral("Amis") << QStringLiteral("Amis.zka");
        QTest::newRow("other extension") << QStringLiteral("Amis.txt") << QStringLiteral("Amis.txt");
    }

    void saveAsAddsTheExtension()
    {
        QFETCH(QString, typed);
        QFETCH(QString, saved);
        QTemporaryDir dir;
        SettingsStore settings(dir.filePath(QStringLiteral("s.ini")));
        // The dialog has to start in this folder, which lastStartFolder confirms after the save.
        settings.setSetting(QStringLiteral("DataFilesDefaultDir"), dir.path());
        FakePrompts prompts;
        DocumentSession session(prompts, &settings);
        session.document().contacts.append(ContactBuilder(QStringLiteral("Dupont")));
        session.setModified(true);
        prompts.savePaths = {dir.filePath(typed)};
        // With no path yet, save() asks for one. The path chosen then becomes the document's path,
        // its title and the first recent file, in memory and under File1 in the settings.
        QCOMPARE(session.save(), Outcome::Done);
        QCOMPARE(prompts.lastStartFolder, dir.path());
        QCOMPARE(session.document().path, dir.filePath(saved));
        QCOMPARE(session.title(), QStringLiteral("Zorvik - ") + saved);
        QCOMPARE(session.recentFiles(), QStringList{dir.filePath(saved)});
        QCOMPARE(settings.readString(QStringLiteral("Recent File List"), QStringLiteral("File1")), dir.filePath(saved));
        ContactDocument back;
        QCOMPARE(ContactFile::load(dir.filePath(saved), back), ContactFile::Result::Ok);
        QCOMPARE(back.contacts.size(), 1);
        // Back to zero means each start of the busy state was matched by an end, so no wait cursor
        // would be left behind.
        QCOMPARE(prompts.busyDepth, 0);
    }

    // The parent folders do not exist, so writing fails. The flag must survive the failure, or a
    // later close would drop the changes without asking.
    void saveFailureKeepsTheFlag()
    {
        FakePrompts prompts;
        DocumentSession session(prompts, nullptr);
        session.document().path = path(QStringLiteral("no/such/folder/x.zka"));
        session.setModified(true);
        QCOMPARE(session.save(), Outcome::Failed);
        QVERIFY(session.isModified());
        QCOMPARE(prompts.messages, (QList<QPair<int, Icon>>{{1022, Icon::Warning}}));
    }

    // The unchanged column separates two kinds of failure. A file that cannot be opened leaves the
    // current document alone; one that opens but has unusable content leaves an empty, unnamed
    // document.
    void openFailures_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<int>("message");
        QTest::addColumn<bool>("unchanged");
        QTest::newRow("cannot open") << QByteArray() << false << 1028 << true;
        QTest::newRow("bad magic") << QByteArray("\x05hello", 6) << true << 1029 << false;
        // The bytes are a valid old file; it fails here because openFailures() sets no conversion
        // provider.
        QTest::newRow("old without OldCountries") << version29File() << true << 1154 << false;
        QTest::newRow("damaged") << twoContactFile().chopped(3) << true << 1028 << false;
    }

    void openFailures()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, exists);
        QFETCH(int, message);
        QFETCH(bool, unchanged);
        const QString file = path(QStringLiteral("failure.zka"));
        // The rows share this name, so a file written by another row must go before the row that
        // needs it to be absent.
        QFile::remove(file);
        if (exists)
            QVERIFY(TestFiles::writeAll(file, bytes));
        FakePrompts prompts;
        DocumentSession session(prompts, nullptr);
        session.document().contacts.append(ContactBuilder(QStringLiteral("Ancien")));
        session.document().path = path(QStringLiteral("before.zka"));
        session.document().displayName = QStringLiteral("before.zka");
        session.setModified(true);
        QCOMPARE(session.openFile(file, false), Outcome::Failed);
        QCOMPARE(prompts.messages, (QList<QPair<int, Icon>>{{message, Icon::Warning}}));
        if (unchanged) {
            QCOMPARE(session.document().contacts.size(), 1);
            QCOMPARE(session.title(), QStringLiteral("Zorvik - before.zka *"));
        } else {
            QVERIFY(session.document().contacts.isEmpty());
            QVERIFY(session.document().path.isEmpty());
            // No star here: the modified flag set before the call was cleared along with the old
            // contents.
            QCOMPARE(session.title(), QStringLiteral("Zorvik - Sans-Nom.zka"));
        }
        QVERIFY(session.recentFiles().isEmpty());
    }

    // The first call stops at the question and opens nothing. The second answers No, then gives
    // the path "Deux" without extension, which must still find Deux.zka. leftViews is 1 after both
    // calls, so only one of them left the views.
    void openCommandAsksThenLoads()
    {
        const QString file = path(QStringLiteral("Deux.zka"));
        QVERIFY(TestFiles::writeAll(file, twoContactFile()));
        FakePrompts prompts;
        DocumentSession session(prompts, nullptr);
        session.setModified(true);
        prompts.answers = {Answer::Cancel};
        QCOMPARE(session.openCommand(), Outcome::Cancelled);
        prompts.answers = {Answer::No};
        prompts.openPaths = {path(QStringLiteral("Deux"))};
        QCOMPARE(session.openCommand(), Outcome::Done);
        QCOMPARE(session.document().contacts.size(), 2);
        QCOMPARE(session.document().lists.size(), 1);
        QCOMPARE(session.title(), QStringLiteral("Zorvik - Deux.zka"));
        QCOMPARE(prompts.leftViews, 1);
        QCOMPARE(session.recentFiles(), QStringList{file});
    }

    // In check mode opening a file leaves the recent list alone, but saving it adds it, even
    // though nothing was changed in between.
    void checkModeDoesNotAddToRecentFiles()
    {
        const QString file = path(QStringLiteral("Check.zka"));
        QVERIFY(TestFiles::writeAll(file, twoContactFile()));
        FakePrompts prompts;
        DocumentSession session(prompts, nullptr);
        session.setStartMode(DocumentSession::StartCheck);
        QCOMPARE(session.openFile(file, true), Outcome::Done);
        QVERIFY(session.recentFiles().isEmpty());
        QCOMPARE(session.save(), Outcome::Done);
        QCOMPARE(session.recentFiles(), QStringList{file});
    }

    // Follows the list through its limit of nine. Opening f1 to f10 pushes f1 out and leaves f10
    // down to f2; opening f4 again moves it to the front without a duplicate, giving f4, f10, f9,
    // f8, f7, f6, f5, f3, f2.
    void recentFileList()
    {
        QTemporaryDir dir;
        SettingsStore settings(dir.filePath(QStringLiteral("s.ini")));
        FakePrompts prompts;
        {
            // This session ends with the block, so the next one can only know the list from the
            // settings. The settings are declared before both and outlive them.
            DocumentSession session(prompts, &settings);
            for (int i = 1; i <= 10; ++i) {
                const QString file = dir.filePath(QStringLiteral("f%1.zka").arg(i));
                QVERIFY(TestFiles::writeAll(file, twoContactFile()));
                QCOMPARE(session.openFile(file, false), Outcome::Done);
            }
            QCOMPARE(session.openFile(dir.filePath(QStringLiteral("f4.zka")), false), Outcome::Done);
            QCOMPARE(session.recentFiles().size(), 9);
            QCOMPARE(session.recentFiles().first(), dir.filePath(QStringLiteral("f4.zka")));
            QCOMPARE(session.recentFiles().at(1), dir.filePath(QStringLiteral("f10.zka")));
            QVERIFY(!session.recentFiles().contains(dir.filePath(QStringLiteral("f1.zka"))));
        }
        // A new session reads the same list; an entry that fails to open goes.
        DocumentSession session(prompts, &settings);
        QCOMPARE(session.recentFiles().size(), 9);
        QCOMPARE(settings.readString(QStringLiteral("Recent File List"), QStringLiteral("File9")),
                 dir.filePath(QStringLiteral("f2.zka")));
        QFile::remove(dir.filePath(QStringLiteral("f10.zka")));
        QCOMPARE(session.openRecent(dir.filePath(QStringLiteral("f10.zka"))), Outcome::Failed);
        QCOMPARE(session.recentFiles().size(), 8);
        // With eight entries left the ninth key must be deleted, otherwise the next session would
        // read f2 twice, from File8 and from the stale File9.
        QVERIFY(!settings.contains(QStringLiteral("Recent File List"), QStringLiteral("File9")));
        QCOMPARE(session.reopenLastFile(), Outcome::Done);
        QCOMPARE(session.document().path, dir.filePath(QStringLiteral("f4.zka")));
        DocumentSession empty(prompts, nullptr);
        // Having no last file is not an error: the outcome is Cancelled and no message is shown.
        QCOMPARE(empty.reopenLastFile(), Outcome::Cancelled);
        QCOMPARE(prompts.messages.size(), 1); // only the 1028 of f10
    }

    void oldVersionOpenedChangedAndSavedAsCurrent()
    {
        const QString oldFile = path(QStringLiteral("Ancien.zka"));
        QVERIFY(TestFiles::writeAll(oldFile, version29File()));
        const QString oldCountries = path(QStringLiteral("OldCountries.zkl"));
        // The table spells the country in capitals and the file in mixed case, so the match must
        // ignore case for the phone to get id 33.
        QVERIFY(TestFiles::writeAll(oldCountries, "[Countries]\r\n33=FRANCE METROPOLITAINE\r\n"));
        FakePrompts prompts;
        DocumentSession session(prompts, nullptr);
        CCountry france;
        france.ID = 33;
        france.Name = QStringLiteral("France");
        session.setConversionProvider(OldCountries::provider({france}, oldCountries));
        QCOMPARE(session.openFile(oldFile, false), Outcome::Done);
        QCOMPARE(session.document().contacts.size(), 1);
        QCOMPARE(session.document().contacts[0].civility, QStringLiteral("Mme"));
        QCOMPARE(session.document().contacts[0].phones[0].countryId, 33);

        session.document().contacts[0].firstName = QStringLiteral("Alicia");
        session.setModified(true);
        // The document keeps the old file's path, so saving overwrites it in the current format,
        // version 528. The country is then stored as an id and the file reads back without any
        // conversion table.
        QCOMPARE(session.save(), Outcome::Done);
        const QByteArray saved = TestFiles::read(oldFile);
        QCOMPARE(ContactFile::version(saved), 528);
        ContactDocument back;
        QCOMPARE(ContactFile::read(saved, back), ContactFile::Result::Ok);
        QCOMPARE(back.contacts[0].firstName, QStringLiteral("Alicia"));
        QCOMPARE(back.contacts[0].phones[0].countryId, 33);
        QCOMPARE(back.lists, (QList<CListe>{CListe{QStringLiteral("Famille"), 4}}));
    }

    void newDocumentAndClosing()
    {
        FakePrompts prompts;
        DocumentSession session(prompts, nullptr);
        session.document().contacts.append(ContactBuilder(QStringLiteral("Dupont")));
        session.setModified(true);
        // Answers are used in order: Cancel goes to newDocument(), which keeps the contact, and No
        // goes to queryClose().
        prompts.answers = {Answer::Cancel, Answer::No};
        QCOMPARE(session.newDocument(), Outcome::Cancelled);
        QCOMPARE(session.document().contacts.size(), 1);
        QVERIFY(session.queryClose());
        // queryClose() answered with No allows closing but keeps the flag, so the newDocument()
        // below asks again and needs its own answer. queryEndSession() differs: after No it also
        // clears the flag.
        QVERIFY(session.isModified());
        prompts.answers = {Answer::No};
        QCOMPARE(session.newDocument(), Outcome::Done);
        QVERIFY(session.document().contacts.isEmpty());
        QCOMPARE(session.title(), QStringLiteral("Zorvik - Sans-Nom.zka"));
        session.setModified(true);
        prompts.answers = {Answer::No};
        QVERIFY(session.queryEndSession());
        QVERIFY(!session.isModified());
    }

    // The start's file read in the background: the same results and messages as openFile(), the
    // document replaced only once the file is read whole.
    void backgroundOpen_data()
    {
        // A message of 0 means none is expected. keptInRecent is false only where a read fails and
        // fromRecent is true: a failed last file leaves the recent list, while a failure on a file
        // given another way leaves the list as it was.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("fromRecent");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("message");
        QTest::addColumn<bool>("keptInRecent");
        QTest::newRow("read") << twoContactFile() << true << false << int(Outcome::Done) << 0 << true;
        QTest::newRow("read, last file") << twoContactFile() << true << true << int(Outcome::Done) << 0 << true;
        QTest::newRow("missing") << QByteArray() << false << false << int(Outcome::Failed) << 1028 << true;
        QTest::newRow("missing last file") << QByteArray() << false << true << int(Outcome::Failed) << 1028 << false;
        QTest::newRow("bad magic") << QByteArray("\x05hello", 6) << true << false << int(Outcome::Failed) << 1029 << true;
        QTest::newRow("damaged") << twoContactFile().chopped(3) << true << true << int(Outcome::Failed) << 1028 << false;
    }

    void backgroundOpen()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, exists);
        QFETCH(bool, fromRecent);
        QFETCH(int, outcome);
        QFETCH(int, message);
        QFETCH(bool, keptInRecent);
        QTemporaryDir dir;
        SettingsStore settings(dir.filePath(QStringLiteral("s.ini")));
        const QString file = dir.filePath(QStringLiteral("Fond.zka"));
        if (exists)
            QVERIFY(TestFiles::writeAll(file, bytes));
        FakePrompts prompts;
        DocumentSession session(prompts, &settings);
        // Put in the list beforehand so that the last check can tell a removed entry from one that
        // was never there.
        session.addToRecentFiles(file);
        QSignalSpy opened(&session, &DocumentSession::openedInBackground);
        session.openInBackground(file, fromRecent);
        QVERIFY(session.isOpeningInBackground());
        // Nothing changes before the window's thread takes the result.
        QVERIFY(session.document().contacts.isEmpty());
        // wait() runs the event loop, which is what lets the finished read reach the session. The
        // spy is created before the read starts so that the signal cannot be missed.
        QVERIFY(opened.wait(TestWait::DoneMs));
        QVERIFY(!session.isOpeningInBackground());
        QCOMPARE(opened.first().first().value<Outcome>(), Outcome(outcome));
        QCOMPARE(prompts.messageIds(), message ? QList<int>{message} : QList<int>{});
        QCOMPARE(prompts.questions, QList<int>{});
        if (outcome == int(Outcome::Done)) {
            QCOMPARE(session.document().contacts.size(), 2);
            QCOMPARE(session.document().lists.size(), 1);
            QCOMPARE(session.title(), QStringLiteral("Zorvik - Fond.zka"));
        } else {
            QVERIFY(session.document().contacts.isEmpty());
            QVERIFY(session.document().path.isEmpty());
            QCOMPARE(session.title(), QStringLiteral("Zorvik - Sans-Nom.zka"));
        }
        QCOMPARE(session.recentFiles().contains(file), keptInRecent);
    }

    // A document changed or opened while the file was being read is never replaced by it.
    void backgroundOpenGivesWayToTheUser_data()
    {
        // Two ways for the user to get ahead of the read: editing the empty document, or opening
        // another file.
        QTest::addColumn<bool>("openAnother");
        QTest::newRow("contact typed") << false;
        QTest::newRow("other file opened") << true;
    }

    void backgroundOpenGivesWayToTheUser()
    {
        QFETCH(bool, openAnother);
        const QString file = path(QStringLiteral("Lent.zka"));
        QVERIFY(TestFiles::writeAll(file, twoContactFile()));
        ContactDocument one;
        one.contacts = {ContactBuilder(QStringLiteral("Seul"))};
        const QString other = path(QStringLiteral("Autre.zka"));
        QCOMPARE(ContactFile::save(other, one), ContactFile::Result::Ok);
        FakePrompts prompts;
        DocumentSession session(prompts, nullptr);
        QSignalSpy opened(&session, &DocumentSession::openedInBackground);
        session.openInBackground(file, false);
        if (openAnother) {
            QCOMPARE(session.openFile(other, false), Outcome::Done);
        } else {
            session.document().contacts.append(ContactBuilder(QStringLiteral("Nouveau")));
            session.setModified(true);
        }
        // The read still ends with its signal, but as Cancelled and without a message. One contact
        // instead of two shows that the contents of Lent.zka were dropped.
        QVERIFY(opened.wait(TestWait::DoneMs));
        QCOMPARE(opened.first().first().value<Outcome>(), Outcome::Cancelled);
        QCOMPARE(session.document().contacts.size(), 1);
        QCOMPARE(session.document().contacts.first().name,
                 openAnother ? QStringLiteral("Seul") : QStringLiteral("Nouveau"));
        // The flag belongs to the user's action: set for the typed contact, clear for the file
        // just opened.
        QCOMPARE(session.isModified(), !openAnother);
        QVERIFY(prompts.messages.isEmpty());
    }

    // Destroys the session right after the read starts. The prompts outlive it, and events still
    // queued are then processed, so a late result has its chance to arrive and must neither use
    // the destroyed session nor show a message.
    void sessionEndsWhileReading()
    {
        const QString file = path(QStringLiteral("Fin.zka"));
        QVERIFY(TestFiles::writeAll(file, twoContactFile()));
        FakePrompts prompts;
        {
            DocumentSession session(prompts, nullptr);
            session.openInBackground(file, false);
        }
        QCoreApplication::processEvents();
        QVERIFY(prompts.messages.isEmpty());
    }
};

// The .moc include below has to stay after the class: Q_OBJECT is used in a .cpp file, so moc's
// output is compiled here and needs the full class definition.
ZORVIK_TEST_GUILESS_MAIN(TestDocumentSession)
#include "tst_documentsession.moc"
