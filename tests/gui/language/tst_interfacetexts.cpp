// The texts of the main window in each language: no marker shown for what it is ("\t", "&"),
// and no letter that two menus, labels or buttons answer to at once.
#include "InterfaceTexts.h"
#include "WindowFixture.h"

#include "app/SettingsStore.h"
#include "language/LanguageModule.h"
#include "reminders/FixedClock.h"
#include "shell/CZorvikDlg.h"
#include "shell/MainPanel.h"
#include "shell/TabPages.h"

#include <QAction>
#include <QFile>
#include <QMenuBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include "TestMain.h"

// Opens the window once per language on a small file, shows each tab page in turn and gathers the
// faults that InterfaceTexts reports as strings. The test fails only at the end, with the whole
// list, so one run shows every fault found in that language. The loaded language is shared by the
// process, so each row loads its own before the window is built and unloads it after closing.
class TestInterfaceTexts : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    FakeFileChooser m_chooser;
    FixedClock m_clock{QDate(2024, 6, 15)};

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QFile::copy(QStringLiteral(ZORVIK_ENGLISH_MODULE), m_dir.filePath(QStringLiteral("ZorvikEnglish.so"))));
        LanguageModule::setFolders({m_dir.path()});
    }

    void cleanupTestCase()
    {
        LanguageModule::unload();
        LanguageModule::setFolders({});
    }

    void mainWindow_data()
    {
        QTest::addColumn<QString>("module");
        QTest::newRow("French") << QStringLiteral("Default");
        QTest::newRow("English") << QStringLiteral("ZorvikEnglish.so");
    }

    void mainWindow()
    {
        QFETCH(QString, module);
        // Each row has its own file, such as Default.ini, so neither language starts from settings
        // left by the other.
        SettingsStore settings(m_dir.filePath(module + QStringLiteral(".ini")));
        settings.setSetting(QStringLiteral("LanguageDLLName"), module);
        QCOMPARE(LanguageModule::loadFromSettings(settings), module != QLatin1String("Default"));
        const QString file = WindowFixture::writeSmallFile(m_dir.filePath(QStringLiteral("texts.zka")));
        auto window = WindowFixture::openWindow(settings, m_chooser, m_clock, file);
        window->selectContact(0);

        QStringList faults = InterfaceTexts::menuBarFaults(window->menuBar());
        QList<QPair<QChar, QString>> menuLetters;
        // The letter travels with a description of its menu, so that a clash found in the window
        // can be traced to it.
        for (QAction* action : window->menuBar()->actions())
            menuLetters.append({InterfaceTexts::mnemonic(action->text()), QStringLiteral("menu \"%1\"").arg(action->text())});
        // Each tab page is seen with the rest of the window: its labels share the window's letters.
        QTabWidget* tabs = window->panel()->pages().tabs();
        for (int tab = 0; tab < tabs->count(); ++tab) {
            tabs->setCurrentIndex(tab);
            // Lets the events caused by the page change be handled before the window is examined.
            QCoreApplication::processEvents();
            // The whole window is examined again for each tab, so a fault outside the pages comes
            // back every time and is kept once.
            for (const QString& fault : InterfaceTexts::windowFaults(window.get(), menuLetters))
                if (!faults.contains(fault))
                    faults.append(fault);
        }
        window->document().modified = false;
        window->close();
        // Closing and unloading come before the check because a failed QVERIFY2 returns at once
        // and would skip them, leaving the module loaded for the next row.
        LanguageModule::unload();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }
};

ZORVIK_TEST_MAIN(TestInterfaceTexts)
#include "tst_interfacetexts.moc"
