/*
 * Checks the language chooser, both built directly and reached through choose() and the menu
 * command. Three module files are copied once into a shared folder, and before each test
 * LanguageModule is pointed at that folder and a fresh settings file is made. A test then picks a
 * row and reads the stored file name back from the settings. Where the dialog runs modally, its
 * handler has to be registered with ModalDriver before the call that opens it, because that call
 * returns only once the dialog is closed.
 */
#include "app/SettingsStore.h"
#include "language/CLanguageDlg.h"
#include "language/LanguageModule.h"
#include "preferences/PreferencesFeature.h"

#include "FakeCommandHost.h"
#include "ModalDriver.h"

#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include "TestMain.h"

class TestLanguageDialog : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Stays without modules, so a search in it finds only the built-in French.
    QTemporaryDir m_empty;
    // Declared after m_dir and therefore destroyed before it: the folder still exists when the
    // store writes its values back.
    std::unique_ptr<SettingsStore> m_settings;

    // Makes an entry without a module file. Its four texts end in 90 to 93, so "English" has
    // "English90" as texts[0], and a window title tells which entry and which text it came from.
    static CLanguageDlg::Entry entry(const QString& name)
    {
        CLanguageDlg::Entry e;
        e.name = name;
        e.fileName = name + QStringLiteral(".so");
        e.picture = QPixmap(200, 18);
        e.picture.fill(Qt::white);
        for (int i = 0; i < 4; ++i)
            e.texts[i] = name + QString::number(90 + i);
        return e;
    }

    // Gives an empty string as long as no choice has been stored, which is how the Cancel case is
    // recognised.
    QString language() const { return m_settings->setting(QStringLiteral("LanguageDLLName"), QString()); }

private slots:
    // Runs once for all tests. The two test modules get new file names here, so a module has to be
    // turned down for its content and not for what its file is called.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid() && m_empty.isValid());
        const QString tests = QStringLiteral(ZORVIK_TEST_MODULES_DIR);
        QVERIFY(QFile::copy(QStringLiteral(ZORVIK_ENGLISH_MODULE),
                            m_dir.filePath(QStringLiteral("ZorvikEnglish.so"))));
        QVERIFY(QFile::copy(tests + QStringLiteral("/ZorvikTestWrongKey.so"),
                            m_dir.filePath(QStringLiteral("Old.so"))));
        QVERIFY(QFile::copy(tests + QStringLiteral("/ZorvikTestNoLanguage.so"),
                            m_dir.filePath(QStringLiteral("Nameless.so"))));
    }

    void init()
    {
        // Set again before each test because the folders are shared by the whole program and one
        // test replaces them with the empty folder.
        LanguageModule::setFolders({m_dir.path()});
        // The store of the previous test writes its values back when it goes.
        m_settings.reset();
        // Has to come after the reset: removed earlier, the file would be written again by the old
        // store and its language would leak into the next test.
        QFile::remove(m_dir.filePath(QStringLiteral("settings.ini")));
        m_settings = std::make_unique<SettingsStore>(m_dir.filePath(QStringLiteral("settings.ini")));
        ModalDriver::resetTimeouts();
    }

    void cleanupTestCase() { LanguageModule::setFolders({}); }

    // French first, then the modules with the key and a name; another version's module and a
    // module without GetLanguage are not offered.
    void languagesOffered()
    {
        const QList<CLanguageDlg::Entry> entries = CLanguageDlg::findLanguages();
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries[0].name, QStringLiteral("Français"));
        QCOMPARE(entries[0].fileName, QStringLiteral("Default"));
        QCOMPARE(entries[0].texts[0], QStringLiteral("Langue"));
        QCOMPARE(entries[1].name, QStringLiteral("English"));
        QCOMPARE(entries[1].fileName, QStringLiteral("ZorvikEnglish.so"));
        QCOMPARE(entries[1].texts[3],
                 QStringLiteral("The change will take effect the next time the program starts."));
        // The built-in picture and the module's have the same size, which entry() also uses for
        // its own.
        for (const auto& e : entries)
            QCOMPARE(e.picture.size(), QSize(200, 18));
    }

    // Relies on French being row 0 and English row 1. Before anything is selected the title is
    // already the French one, but OK stays disabled.
    void selectionShowsThatLanguagesTexts()
    {
        CLanguageDlg dialog(CLanguageDlg::findLanguages(), CLanguageDlg::Mode::Menu, *m_settings);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Langue"));
        QVERIFY(!dialog.okButton()->isEnabled());
        dialog.list()->setCurrentRow(1);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Language"));
        QCOMPARE(dialog.okButton()->text(), QStringLiteral("OK"));
        QCOMPARE(dialog.cancelButton()->text(), QStringLiteral("Cancel"));
        QCOMPARE(dialog.notice()->text(),
                 QStringLiteral("The change will take effect the next time the program starts."));
        QVERIFY(dialog.okButton()->isEnabled());
        dialog.list()->setCurrentRow(0);
        QCOMPARE(dialog.cancelButton()->text(), QStringLiteral("Annuler"));
        QCOMPARE(
            dialog.notice()->text(),
            QStringLiteral("La modification sera prise en compte lors du prochain démarrage du programme."));
        // Clearing the selection leaves the current row in place, so this shows that OK follows
        // the selection and not the current row.
        dialog.list()->clearSelection();
        QVERIFY(!dialog.okButton()->isEnabled());
    }

    // The rows are 0 français, 1 English, 2 Español, 3 Deutsch. "eee" goes to 1, then 2, then back
    // to 1; "dz" goes to 3 and stays there, as no name starts with z.
    void letterMovesToTheNextMatchingName_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("row");
        QTest::newRow("first E") << QStringLiteral("e") << 1;
        QTest::newRow("second E") << QStringLiteral("ee") << 2;
        QTest::newRow("wraps round") << QStringLiteral("eee") << 1;
        QTest::newRow("capital letter") << QStringLiteral("D") << 3;
        QTest::newRow("accented name by its capital") << QStringLiteral("ef") << 0;
        QTest::newRow("no name with it") << QStringLiteral("dz") << 3;
    }

    void letterMovesToTheNextMatchingName()
    {
        QFETCH(QString, keys);
        QFETCH(int, row);
        QList<CLanguageDlg::Entry> entries = {
            entry(QStringLiteral("français")), entry(QStringLiteral("English")),
            entry(QStringLiteral("Español")), entry(QStringLiteral("Deutsch"))};
        CLanguageDlg dialog(entries, CLanguageDlg::Mode::Menu, *m_settings);
        // The letters come without a pause, yet each counts as a search of its own: "ef" goes to
        // English and then to français, and does not look for a name starting with "ef".
        for (QChar c : keys)
            QTest::keyClicks(dialog.list(), QString(c));
        QCOMPARE(dialog.list()->currentRow(), row);
        // The title follows too, so a move by letter has the same effect as a selection.
        QCOMPARE(dialog.windowTitle(), entries[row].texts[0]);
    }

    // The selected row is inverted but for the flag's area.
    void selectionInvertsAllButTheFlag()
    {
        QList<CLanguageDlg::Entry> entries = {entry(QStringLiteral("A"))};
        entries[0].picture.fill(QColor(10, 200, 30));
        CLanguageDlg dialog(entries, CLanguageDlg::Mode::Menu, *m_settings);
        // Shown before the rectangles are read and the pictures taken, so that the list is laid
        // out at its real size.
        dialog.show();
        QListWidget* list = dialog.list();
        const QRect row = list->visualItemRect(list->item(0));
        QImage before = list->viewport()->grab().toImage();
        list->setCurrentRow(0);
        QImage after = list->viewport()->grab().toImage();
        const QPoint flag = row.topLeft() + QPoint(10, 8);
        const QPoint name = row.topLeft() + QPoint(100, 8);
        QCOMPARE(QColor(before.pixel(name)), QColor(10, 200, 30));
        // Each channel is 255 minus the original: 10, 200, 30 become 245, 55, 225. The point lies
        // 100 pixels into the row, the flag's point only 10.
        QCOMPARE(QColor(after.pixel(name)), QColor(245, 55, 225));
        QCOMPARE(QColor(after.pixel(flag)), QColor(10, 200, 30));
    }

    void okStoresTheChoice()
    {
        CLanguageDlg dialog(CLanguageDlg::findLanguages(), CLanguageDlg::Mode::Menu, *m_settings);
        dialog.list()->setCurrentRow(1);
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(language(), QStringLiteral("ZorvikEnglish.so"));
        // The second dialog works on the same store, so going back to French must replace the
        // stored module name with "Default" and not merely leave it.
        CLanguageDlg again(CLanguageDlg::findLanguages(), CLanguageDlg::Mode::Menu, *m_settings);
        again.list()->setCurrentRow(0);
        again.accept();
        QCOMPARE(language(), QStringLiteral("Default"));
    }

    // No handler is registered, since no dialog may open: with one language there is nothing to
    // choose, yet choose() returns true and stores "Default".
    void firstStartWithFrenchAloneShowsNothing()
    {
        LanguageModule::setFolders({m_empty.path()});
        QVERIFY(CLanguageDlg::choose(*m_settings, CLanguageDlg::Mode::FirstStart, nullptr));
        QCOMPARE(language(), QStringLiteral("Default"));
    }

    void firstStartHidesNoticeAndCancel()
    {
        ModalDriver::whenModal(QStringLiteral("CLanguageDlg"), [](QWidget* w) {
            auto* dialog = qobject_cast<CLanguageDlg*>(w);
            QVERIFY(dialog);
            QVERIFY(!dialog->notice()->isVisible());
            QVERIFY(!dialog->cancelButton()->isVisible());
            dialog->list()->setCurrentRow(1);
            ModalDriver::clickOk(dialog);
        });
        QVERIFY(CLanguageDlg::choose(*m_settings, CLanguageDlg::Mode::FirstStart, nullptr));
        QVERIFY(!ModalDriver::modalTimedOut());
        QCOMPARE(language(), QStringLiteral("ZorvikEnglish.so"));
    }

    // From the menu, a confirmed choice makes the window forget its column layouts at close.
    void menuCommandTellsTheWindow_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }

    void menuCommandTellsTheWindow()
    {
        QFETCH(bool, ok);
        FakeCommandHost host(*m_settings);
        PreferencesFeature::registerCommands(host.registry());
        int told = 0;
        // The callback is static and refers to the local counter, so it must not outlive this
        // test.
        PreferencesFeature::languageChanged = [&told] { ++told; };
        ModalDriver::whenModal(QStringLiteral("CLanguageDlg"), [ok](QWidget* w) {
            auto* dialog = qobject_cast<CLanguageDlg*>(w);
            QVERIFY(dialog->notice()->isVisible());
            QVERIFY(dialog->cancelButton()->isVisible());
            dialog->list()->setCurrentRow(1);
            if (ok)
                ModalDriver::clickOk(dialog);
            else
                ModalDriver::clickCancel(dialog);
        });
        // True for Cancel as well: the result does not tell what the user chose, only the counter
        // and the setting do.
        QVERIFY(host.run(Cmd::Language));
        QVERIFY(!ModalDriver::modalTimedOut());
        PreferencesFeature::languageChanged = nullptr;
        QCOMPARE(told, ok ? 1 : 0);
        QCOMPARE(language(), ok ? QStringLiteral("ZorvikEnglish.so") : QString());
    }
};

ZORVIK_TEST_MAIN(TestLanguageDialog)
#include "tst_languagedialog.moc"
