/*
 * Runs one set of checks per language: the choice is written to the settings, LanguageModule loads
 * it, and only then are the window and the preferences sheet built and their texts compared with
 * the row. The language is reached through static calls and so shared by the whole process, which
 * is why the folder is set once before the rows and reset after them.
 */
#include "app/SettingsStore.h"
#include "app/StringTable.h"
#include "language/LanguageModule.h"
#include "preferences/CPreferencesSheet.h"
#include "shell/CZorvikDlg.h"

#include <QFile>
#include <QMenuBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include "TestMain.h"

// The program with the English module loaded: its menus, its sheets and its country names
// speak English, and going back to the built-in language brings French back.
class TestEnglishModule : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Titles keep their ampersand, so the rows must spell them as "&File" and not "File".
    QStringList menuTitles(CZorvikDlg& window)
    {
        QStringList titles;
        for (QAction* action : window.menuBar()->actions())
            titles.append(action->text());
        return titles;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The copy takes the very file name that the English row puts in the settings, in the
        // folder searched below.
        QVERIFY(QFile::copy(QStringLiteral(ZORVIK_ENGLISH_MODULE),
                            m_dir.filePath(QStringLiteral("ZorvikEnglish.so"))));
        LanguageModule::setFolders({m_dir.path()});
    }

    void cleanupTestCase()
    {
        LanguageModule::unload();
        LanguageModule::setFolders({});
    }

    void windowFollowsTheLanguage_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("germany");
        QTest::addColumn<QString>("sheetTitle");
        QTest::addColumn<QString>("defaultsTab");
        QTest::newRow("English") << QStringLiteral("ZorvikEnglish.so") << QStringLiteral("&File")
                                 << QStringLiteral("Germany") << QStringLiteral("Zorvik Preferences")
                                 << QStringLiteral("Defaults");
        // Rows run in the order they are added and nothing is unloaded between them, so this one
        // starts with English loaded and checks the way back to French.
        QTest::newRow("French") << QStringLiteral("Default") << QStringLiteral("&Fichier")
                                << QStringLiteral("Allemagne") << QStringLiteral("Préférences de Zorvik")
                                << QStringLiteral("Défauts");
    }

    void windowFollowsTheLanguage()
    {
        QFETCH(QString, module);
        QFETCH(QString, file);
        QFETCH(QString, germany);
        QFETCH(QString, sheetTitle);
        QFETCH(QString, defaultsTab);
        SettingsStore settings(m_dir.filePath(QStringLiteral("settings.ini")));
        settings.setSetting(QStringLiteral("LanguageDLLName"), module);
        // False is the expected answer for "Default", where there is no module to load; it does
        // not mean a failure here.
        QCOMPARE(LanguageModule::loadFromSettings(settings), module != QStringLiteral("Default"));

        CZorvikDlg window(settings);
        QVERIFY(window.initialise(0, QString()));
        QVERIFY(menuTitles(window).contains(file));
        // The same country number gives "Germany" or "Allemagne", depending on the row.
        QCOMPARE(window.countries().GetCountryName(276), germany);

        CPreferencesSheet sheet(settings, window.countries(), WindowPreferences());
        QCOMPARE(sheet.windowTitle(), sheetTitle);
        QCOMPARE(sheet.tabs()->tabText(CPreferencesSheet::Defauts), defaultsTab);
        window.document().modified = false;
    }
};

ZORVIK_TEST_MAIN(TestEnglishModule)
#include "tst_englishmodule.moc"
