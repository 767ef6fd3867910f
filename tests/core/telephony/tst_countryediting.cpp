/*
 * Exercises the editing of the country list: validating an entry, reading its ID, moving a renamed
 * country to its sorted place and saving the list. The tables are built in memory, and
 * ScriptedPrompts takes the place of the dialogs, so the tests can see which questions and
 * messages were produced. The saving tests follow three things that have to agree: the current
 * path, which saveCountryFile may change, the CountryListFile setting and the file on disk.
 */
#include "app/SettingsStore.h"
#include "data/Collation.h"
#include "document/DocumentPrompts.h"
#include "telephony/CountryEditing.h"
#include "telephony/CountryTable.h"
#include "text/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include "TestMain.h"

namespace {

CCountry country(qint32 id, const QString& name)
{
    CCountry c;
    c.ID = id;
    c.Name = name;
    c.IntlCode = QString::number(id);
    return c;
}

// Keeps the countries in the order given, without sorting. A test that depends on sorted order
// must list them that way.
CountryTable table(std::initializer_list<CCountry> countries)
{
    CountryTable t;
    t.countries = countries;
    return t;
}

// Answers the save dialog from a script and records the messages shown.
class ScriptedPrompts : public DocumentPrompts
{
public:
    // An empty answer acts as a cancelled dialog.
    QString saveAnswer;
    FileQuestion asked;
    int saveQuestions = 0;
    QList<int> messages;

    Answer askYesNoCancel(int) override { return Answer::Cancel; }
    QString chooseFileToOpen(const FileQuestion&) override { return {}; }
    QString chooseFileToSave(const FileQuestion& question) override
    {
        ++saveQuestions;
        // Keeps the last question, so a test can check the filter and the suggested name it was
        // given.
        asked = question;
        return saveAnswer;
    }
    void showMessage(int textId, Icon) override { messages.append(textId); }
};

} // namespace

class TestCountryEditing : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the other tests. The sorting rows need it: by plain character codes
    // "Égypte" would come after "France", while the locale places it between "Chine" and "France".
    void initTestCase() { Collation::setLocaleName(QStringLiteral("french")); }

    // A message of 0 means accepted. ownIndex is the position of the edited country in the table,
    // or -1 for a new one. Several rows break two rules at once to fix which message comes first.
    void checksInOrder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint32>("id");
        QTest::addColumn<bool>("adding");
        QTest::addColumn<qint32>("originalId");
        QTest::addColumn<int>("ownIndex");
        QTest::addColumn<int>("message");
        // Table: France 250, Utopie 9000, Atlantide 9002.
        QTest::newRow("new country accepted") << "Lémurie" << 9001 << true << 0 << -1 << 0;
        // 8500 is out of range too, but the empty name is reported first.
        QTest::newRow("empty name first") << "" << 8500 << true << 0 << -1 << 1053;
        QTest::newRow("new country below 9000") << "Lémurie" << 8500 << true << 0 << -1 << 1150;
        QTest::newRow("new country above 9999") << "Lémurie" << 10000 << true << 0 << -1 << 1150;
        // Text that is not a number reaches the check as ID 0 (see idBoxReadsUnsigned) and is
        // refused by the range rule.
        QTest::newRow("text read as 0") << "Lémurie" << 0 << true << 0 << -1 << 1150;
        QTest::newRow("new country, taken ID") << "Lémurie" << 9002 << true << 0 << -1 << 1151;
        // 250 lies outside 9000 to 9999, but a country that already has such an ID may be renamed
        // as long as the ID does not change.
        QTest::newRow("shipped country keeps its ID") << "France métropolitaine" << 250 << false << 250 << 0 << 0;
        // The table already contains 9000, but at ownIndex 1, which is the edited country itself,
        // so it does not count as taken.
        QTest::newRow("user country keeps its own ID") << "Utopia" << 9000 << false << 9000 << 1 << 0;
        QTest::newRow("user country takes another's ID") << "Utopia" << 9002 << false << 9000 << 1 << 1151;
        // 250 is both out of range and taken by France. Expecting 1150 shows that the range is
        // checked before duplicates.
        QTest::newRow("user country leaves the range") << "Utopia" << 250 << false << 9000 << 1 << 1150;
    }

    void checksInOrder()
    {
        QFETCH(QString, name);
        QFETCH(qint32, id);
        QFETCH(bool, adding);
        QFETCH(qint32, originalId);
        QFETCH(int, ownIndex);
        QFETCH(int, message);
        const CountryTable t = table({country(250, QStringLiteral("France")), country(9000, QStringLiteral("Utopie")),
                                      country(9002, QStringLiteral("Atlantide"))});
        QCOMPARE(CountryEditing::check(t, country(id, name), adding, originalId, ownIndex), message);
    }

    void idBoxReadsUnsigned_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint32>("id");
        QTest::newRow("number") << "9001" << 9001;
        QTest::newRow("spaces") << " 9001 " << 9001;
        QTest::newRow("letters") << "abc" << 0;
        // A minus sign makes the whole text invalid: the result is 0, not 9001.
        QTest::newRow("negative") << "-9001" << 0;
        QTest::newRow("empty") << "" << 0;
    }

    void idBoxReadsUnsigned()
    {
        QFETCH(QString, text);
        QFETCH(qint32, id);
        QCOMPARE(CountryEditing::idFromText(text), id);
    }

    // index is the position before the rename and newIndex the one after it, counted in the
    // finished list.
    void renamedCountryMovesToItsPlace_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("newName");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<int>("newIndex");
        QTest::newRow("to the front") << 2 << "Afrique" << QStringList{"Afrique", "Belgique", "Chine"} << 0;
        // The old entry no longer counts when the new place is worked out: without Belgique two
        // countries remain, so Zambie lands at 2, not 3.
        QTest::newRow("to the end") << 0 << "Zambie" << QStringList{"Chine", "France", "Zambie"} << 2;
        // "chine" lands directly after the "Chine" already in the list.
        QTest::newRow("case ignored") << 2 << "chine" << QStringList{"Belgique", "Chine", "chine"} << 2;
        QTest::newRow("accents by the locale") << 0 << "Égypte" << QStringList{"Chine", "Égypte", "France"} << 1;
    }

    void renamedCountryMovesToItsPlace()
    {
        QFETCH(int, index);
        QFETCH(QString, newName);
        QFETCH(QStringList, order);
        QFETCH(int, newIndex);
        CountryTable t = table({country(56, QStringLiteral("Belgique")), country(156, QStringLiteral("Chine")),
                                country(250, QStringLiteral("France"))});
        // Edits a copy, so the table still holds the old name when replaceInOrder is called.
        CCountry edited = t.countries.at(index);
        edited.Name = newName;
        QCOMPARE(CountryEditing::replaceInOrder(t, index, edited), newIndex);
        QStringList names;
        for (const CCountry& c : std::as_const(t.countries))
            names.append(c.Name);
        QCOMPARE(names, order);
        // The ID shows that the returned index points to the moved country itself and not merely
        // to one with the right name.
        QCOMPARE(t.countries.at(newIndex).ID, edited.ID);
    }

    void savesToTheCurrentFile()
    {
        QTemporaryDir dir;
        SettingsStore settings(dir.filePath(QStringLiteral("s.ini")));
        ScriptedPrompts prompts;
        QString current = dir.filePath(QStringLiteral("Pays.zkp"));
        const CountryTable t = table({country(250, QStringLiteral("France"))});
        QVERIFY(CountryEditing::saveCountryFile(t, current, settings, prompts));
        // With a path already known, saving must not open the dialog.
        QCOMPARE(prompts.saveQuestions, 0);
        QFile file(current);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), t.write());
    }

    void asksForANameWhenThereIsNone_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("written");
        // An empty "written" means that no file may appear and the save must return false.
        QTest::newRow("cancelled") << "" << "";
        QTest::newRow("extension added") << "mes pays" << "mes pays.zkp";
        QTest::newRow("extension kept") << "pays.dat" << "pays.dat";
    }

    void asksForANameWhenThereIsNone()
    {
        QFETCH(QString, answer);
        QFETCH(QString, written);
        QTemporaryDir dir;
        SettingsStore settings(dir.filePath(QStringLiteral("s.ini")));
        ScriptedPrompts prompts;
        // The empty answer is passed on as it is, because dir.filePath("") would give the folder
        // itself instead of a cancelled dialog.
        prompts.saveAnswer = answer.isEmpty() ? QString() : dir.filePath(answer);
        QString current;
        const bool saved = CountryEditing::saveCountryFile(table({country(250, QStringLiteral("France"))}), current,
                                                           settings, prompts);
        QCOMPARE(prompts.saveQuestions, 1);
        QCOMPARE(prompts.asked.filterTextId, 1060);
        QCOMPARE(prompts.asked.suggestedName, QStringLiteral("Pays.zkp"));
        QCOMPARE(saved, !written.isEmpty());
        if (written.isEmpty()) {
            QVERIFY(current.isEmpty());
            // The pattern leaves out s.ini, which the settings may have created, and finds any
            // country file written despite the cancel.
            QCOMPARE(QDir(dir.path()).entryList(QStringList{QStringLiteral("*.zk*")}), QStringList());
            return;
        }
        // After a successful save, the path with its added extension is both the current file and
        // the remembered setting.
        QCOMPARE(current, dir.filePath(written));
        QVERIFY(QFile::exists(current));
        QCOMPARE(settings.setting(QStringLiteral("CountryListFile"), QString()), current);
    }

    void failedSaveForgetsTheFile()
    {
        QTemporaryDir dir;
        SettingsStore settings(dir.filePath(QStringLiteral("s.ini")));
        // The setting starts with a value, so the test can tell that the failed save cleared it.
        settings.setSetting(QStringLiteral("CountryListFile"), QStringLiteral("/somewhere/Pays.zkp"));
        ScriptedPrompts prompts;
        // The parent folder does not exist, so the file cannot be created.
        QString current = dir.filePath(QStringLiteral("no such folder/Pays.zkp"));
        QVERIFY(!CountryEditing::saveCountryFile(table({country(250, QStringLiteral("France"))}), current, settings,
                                                 prompts));
        QCOMPARE(prompts.messages, QList<int>{1061});
        QVERIFY(current.isEmpty());
        // The default "x" would come back if the key were missing. Expecting an empty text shows
        // that the setting is stored empty, not removed.
        QCOMPARE(settings.setting(QStringLiteral("CountryListFile"), QStringLiteral("x")), QString());
    }
};

ZORVIK_TEST_GUILESS_MAIN(TestCountryEditing)
#include "tst_countryediting.moc"
