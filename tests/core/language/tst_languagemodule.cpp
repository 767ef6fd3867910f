/*
 * Runs the language loader against real shared objects in a temporary folder. initTestCase fills
 * that folder, points LanguageModule at it and creates the settings store. The loading tests then
 * go through loadWith, which stores a module name and has the loader act on it, and they check the
 * outcome in StringTable. The loaded module and the texts in use are shared by the whole process,
 * so cleanup unloads after every test. Other tests read modules without loading them, or compare
 * the French and English data.
 */
#include "app/SettingsStore.h"
#include "app/StringTable.h"
#include "language/LanguageModule.h"
#include "text/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include "TestMain.h"

// The loader with real modules: the English module of the project and two modules it must
// refuse or hide, copied into a folder of the test's own.
class TestLanguageModule : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Created in initTestCase and kept for the whole run, so a module name stored by one test is
    // still there for the next. Each test that loads therefore sets or removes the name itself.
    std::unique_ptr<SettingsStore> m_settings;

    // A failed check returns only from this helper, but QtTest records the failure, and one
    // recorded during initTestCase keeps the test functions from running.
    void copyModule(const QString& from, const QString& name)
    {
        const QString to = m_dir.filePath(name);
        // QFile::copy does not overwrite an existing file, so an old copy has to go first.
        QFile::remove(to);
        QVERIFY2(QFile::copy(from, to), qPrintable(from));
    }

    // Takes the same route as a program start: the name goes into the settings and the loader
    // reads it from there. Returns true only when the loader accepted a module.
    bool loadWith(const QString& name)
    {
        m_settings->setSetting(QStringLiteral("LanguageDLLName"), name);
        return LanguageModule::loadFromSettings(*m_settings);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        copyModule(QStringLiteral(ZORVIK_ENGLISH_MODULE), QStringLiteral("ZorvikEnglish.so"));
        const QString tests = QStringLiteral(ZORVIK_TEST_MODULES_DIR);
        copyModule(tests + QStringLiteral("/ZorvikTestWrongKey.so"), QStringLiteral("ZorvikTestWrongKey.so"));
        copyModule(tests + QStringLiteral("/ZorvikTestNoLanguage.so"),
                   QStringLiteral("ZorvikTestNoLanguage.so"));
        // Not a library at all.
        QFile junk(m_dir.filePath(QStringLiteral("default")));
        // The file is named exactly like the lower case "default" row below, so that row meets an
        // existing file that is no library, not a missing one.
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("not a module");
        // Closing writes out the buffered bytes; copying earlier could give an empty Junk.so.
        junk.close();
        // The same bytes under a module's file name, so that candidates lists the file although it
        // cannot be loaded.
        QFile::copy(m_dir.filePath(QStringLiteral("default")), m_dir.filePath(QStringLiteral("Junk.so")));
        LanguageModule::setFolders({m_dir.path()});
        m_settings = std::make_unique<SettingsStore>(m_dir.filePath(QStringLiteral("settings.ini")));
    }

    // QtTest calls this after each test function and after each data row, so no row starts with
    // the texts of the one before.
    void cleanup() { LanguageModule::unload(); }
    // The temporary folder is deleted with the test object, so the loader must not keep pointing
    // at it.
    void cleanupTestCase() { LanguageModule::setFolders({}); }

    void englishModuleReplacesTheTexts()
    {
        QVERIFY(loadWith(QStringLiteral("ZorvikEnglish.so")));
        QCOMPARE(LanguageModule::current(), QStringLiteral("ZorvikEnglish.so"));
        QCOMPARE(StringTable::text(1056), QStringLiteral("Zorvik Preferences"));
        QCOMPARE(StringTable::text(50), QStringLiteral("ZorvikEnglish.html"));
        QCOMPARE(StringTable::text(51), QStringLiteral("ZorvikEnglish.zkl"));
        QCOMPARE(StringTable::text(52), QStringLiteral("english"));
        // builtInText stays French while a module is loaded; only text follows the module.
        QCOMPARE(StringTable::builtInText(1056), QStringLiteral("Préférences de Zorvik"));
        // Missing or undecodable picture data gives a null image of size 0 x 0, so the size check
        // covers that case too.
        const QImage picture = QImage::fromData(LanguageModule::currentPicture());
        QCOMPARE(picture.size(), QSize(LanguageModule::PictureWidth, LanguageModule::PictureHeight));

        // cleanup calls unload again after this, so unload must accept having nothing loaded.
        LanguageModule::unload();
        QCOMPARE(StringTable::text(1056), QStringLiteral("Préférences de Zorvik"));
        QVERIFY(LanguageModule::current().isEmpty());
    }

    // Every name but "Default" exactly is a module to load; what cannot be loaded leaves French.
    void refusedModulesLeaveFrench_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("built-in") << QStringLiteral("Default");
        QTest::newRow("lower case default") << QStringLiteral("default");
        QTest::newRow("key of another version") << QStringLiteral("ZorvikTestWrongKey.so");
        QTest::newRow("not a library") << QStringLiteral("Junk.so");
        QTest::newRow("missing") << QStringLiteral("Nowhere.so");
        // ZorvikEnglish.so does exist inside the folder, so a loader that merely cut the path down
        // to its file name would load it and fail this row.
        QTest::newRow("a path out of the folder") << QStringLiteral("../ZorvikEnglish.so");
        QTest::newRow("empty") << QString();
    }

    // English is loaded first, so a refused name must bring the French texts back and clear the
    // current module, not just leave the state alone.
    void refusedModulesLeaveFrench()
    {
        QFETCH(QString, name);
        QVERIFY(loadWith(QStringLiteral("ZorvikEnglish.so")));
        QVERIFY(!loadWith(name));
        QVERIFY(LanguageModule::current().isEmpty());
        QCOMPARE(StringTable::text(1056), QStringLiteral("Préférences de Zorvik"));
        QCOMPARE(StringTable::text(52), QStringLiteral("french"));
    }

    // The "empty" row above stores an empty name; here the key itself is removed.
    void missingSettingIsTheBuiltInLanguage()
    {
        m_settings->removeValue(QStringLiteral("Settings"), QStringLiteral("LanguageDLLName"));
        QVERIFY(!LanguageModule::loadFromSettings(*m_settings));
        QCOMPARE(StringTable::text(90), QStringLiteral("Langue"));
    }

    // A module without GetLanguage is loaded at start (its key is right) but offers no name.
    void moduleWithoutLanguageName()
    {
        QVERIFY(loadWith(QStringLiteral("ZorvikTestNoLanguage.so")));
        QCOMPARE(StringTable::text(1056), QStringLiteral("Nameless preferences"));
        // read takes a full path, while the setting holds a bare file name looked up in the
        // folders.
        const auto info = LanguageModule::read(m_dir.filePath(QStringLiteral("ZorvikTestNoLanguage.so")));
        QVERIFY(info);
        QVERIFY(info->language.isEmpty());
    }

    void readGivesNameTextsAndPicture()
    {
        const auto english = LanguageModule::read(m_dir.filePath(QStringLiteral("ZorvikEnglish.so")));
        QVERIFY(english);
        QCOMPARE(english->language, QStringLiteral("English"));
        QCOMPARE(english->fileName, QStringLiteral("ZorvikEnglish.so"));
        QCOMPARE(english->texts.value(90), QStringLiteral("Language"));
        QVERIFY(!english->picture.isEmpty());
        // Reading does not change the language in use.
        QCOMPARE(StringTable::text(90), QStringLiteral("Langue"));
        QVERIFY(!LanguageModule::read(m_dir.filePath(QStringLiteral("ZorvikTestWrongKey.so"))));
        QVERIFY(!LanguageModule::read(m_dir.filePath(QStringLiteral("Junk.so"))));
    }

    // Junk.so and the module with the wrong key are listed, so candidates does not check contents.
    // The files "default" and settings.ini, in the same folder, are left out.
    void candidatesAreTheModuleFiles()
    {
        QStringList names;
        for (const QString& path : LanguageModule::candidates())
            names.append(QFileInfo(path).fileName());
        // Sorted so that the test does not depend on the order in which the folder is read.
        names.sort();
        QCOMPARE(names, (QStringList{QStringLiteral("Junk.so"), QStringLiteral("ZorvikEnglish.so"),
                                     QStringLiteral("ZorvikTestNoLanguage.so"),
                                     QStringLiteral("ZorvikTestWrongKey.so")}));
    }

    // The English names file names every picture and country the French one does.
    void englishNamesFileMatchesTheFrenchOne_data()
    {
        QTest::addColumn<QString>("section");
        QTest::newRow("pictures") << QStringLiteral("Images");
        QTest::newRow("countries") << QStringLiteral("Countries");
    }

    void englishNamesFileMatchesTheFrenchOne()
    {
        QFETCH(QString, section);
        const QString data = QStringLiteral(ZORVIK_SOURCE_DATA_DIR);
        const IniFile french(data + QStringLiteral("/ZorvikFrench.zkl"));
        const IniFile english(data + QStringLiteral("/ZorvikEnglish.zkl"));
        QVERIFY(french.exists() && english.exists());
        const QStringList keys = french.keys(section);
        // Two missing sections would give equal empty lists and pass the comparison below.
        QVERIFY(!keys.isEmpty());
        // The lists must match in order as well as in content.
        QCOMPARE(english.keys(section), keys);
        for (const QString& key : keys)
            QVERIFY2(!english.value(section, key).isEmpty(), qPrintable(key));
        // The keys stay the same in both files and only the values are translated: "Femme" is the
        // key for "Woman".
        QCOMPARE(english.value(QStringLiteral("Countries"), QStringLiteral("250")), QStringLiteral("France"));
        QCOMPARE(english.value(QStringLiteral("Images"), QStringLiteral("Femme")), QStringLiteral("Woman"));
    }

    // The English module carries every text of the program, and keeps the placeholders of each.
    void englishCoversEveryText()
    {
        const auto english = LanguageModule::read(m_dir.filePath(QStringLiteral("ZorvikEnglish.so")));
        QVERIFY(english);
        // Ids are gathered in lists and checked after the loop, so one run reports every faulty
        // text instead of stopping at the first.
        QStringList missing;
        QStringList placeholders;
        // Matches % followed by one digit, s or d, and the bar character.
        static const QRegularExpression marks(QStringLiteral("%[0-9sd]|\\|"));
        for (int id : StringTable::builtInIds()) {
            if (!english->texts.contains(id)) {
                missing.append(QString::number(id));
                continue;
            }
            // Returns the marks of a text in sorted order, because a translation may move them.
            // "%1 sur %2" and "%2 of %1" both give %1, %2 and agree, while dropping or repeating a
            // mark makes the lists differ.
            const auto count = [](const QString& text) {
                QStringList found;
                auto it = marks.globalMatch(text);
                while (it.hasNext())
                    found.append(it.next().captured());
                found.sort();
                return found;
            };
            if (count(StringTable::builtInText(id)) != count(english->texts.value(id)))
                placeholders.append(QString::number(id));
        }
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("untranslated: ") + missing.join(u' ')));
        QVERIFY2(placeholders.isEmpty(),
                 qPrintable(QStringLiteral("placeholders differ: ") + placeholders.join(u' ')));
    }
};

ZORVIK_TEST_GUILESS_MAIN(TestLanguageModule)
#include "tst_languagemodule.moc"
