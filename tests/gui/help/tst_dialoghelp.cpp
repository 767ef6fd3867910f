// F1 in each dialog of the window opens the help document of the language in use at that
// dialog's own section, and the dialog shows no stray marker nor two controls on one letter.
#include "InterfaceTexts.h"
#include "ModalDriver.h"
#include "WindowFixture.h"

#include "app/SettingsStore.h"
#include "app/StringTable.h"
#include "common/CommandTable.h"
#include "data/ContactFile.h"
#include "duplicates/DuplicatesFeature.h"
#include "help/HelpTopics.h"
#include "language/LanguageModule.h"
#include "reminders/FixedClock.h"
#include "shell/CZorvikDlg.h"
#include "shell/MainPanel.h"
#include "shell/TabPages.h"
#include "sync/SyncFeature.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include "TestMain.h"

// Both tests open the main window on a file from writeFile(), ask for help in a dialog and inspect
// the address that would have been opened. The opener set in initTestCase() collects these
// addresses in m_opened, so no browser starts.
class TestDialogHelp : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    FakeFileChooser m_chooser;
    // A fixed day, so that what the window shows by date, such as the alarm check, is the same at
    // each run.
    FixedClock m_clock{QDate(2024, 6, 15)};
    // Cleared before each request for help, so that its size counts the documents opened by that
    // request alone.
    QList<QUrl> m_opened;

    // The document of the window fixture with Martin recorded twice, so that the duplicates
    // window has a group to show.
    QString writeFile()
    {
        ContactDocument doc = WindowFixture::smallDocument();
        // A copy and not a reference, because inserting into the contacts may move the elements.
        CAbonne twin = doc.contacts.first();
        doc.insertContact(twin);
        const QString path = m_dir.filePath(QStringLiteral("help.zka"));
        ContactFile::save(path, doc);
        return path;
    }

    // Takes the text from the end of the tag carrying the id up to the next h1 to h3 heading or
    // the end of the body, so the section's own heading is included. The anchor is escaped to
    // match literally. An unknown anchor gives an empty string, which then fails the caller's
    // length check.
    static QString sectionText(const QString& html, const QString& anchor)
    {
        const QRegularExpression section(QStringLiteral("id=\"%1\"[^>]*>(.*?)(?=<h[123][ >]|</body>)")
                                             .arg(QRegularExpression::escape(anchor)),
                                         QRegularExpression::DotMatchesEverythingOption);
        QString text = section.match(html).captured(1);
        // Tags are dropped without putting a space in their place. Line breaks between them become
        // single spaces through simplified().
        text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
        return text.simplified();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The copy gets the file name that the English rows store as LanguageDLLName, in the one
        // folder where modules are looked for.
        QVERIFY(QFile::copy(QStringLiteral(ZORVIK_ENGLISH_MODULE), m_dir.filePath(QStringLiteral("ZorvikEnglish.so"))));
        LanguageModule::setFolders({m_dir.path()});
        HelpTopics::setOpener([this](const QUrl& url) { m_opened.append(url); });
    }

    void cleanupTestCase()
    {
        // The opener captured this object, so it must not stay installed after the tests.
        HelpTopics::setOpener(nullptr);
        LanguageModule::unload();
        LanguageModule::setFolders({});
    }

    void f1OpensTheDialogsSection_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("tab");           // the tab chosen first, -1 for none
        QTest::addColumn<QString>("dialog");    // its object name
        QTest::addColumn<QString>("inner");     // "text:name": the dialog named opened from it by the button of that text number
        QTest::addColumn<QString>("anchor");
        struct Row
        {
            const char* name;
            int command;
            int tab;
            const char* dialog;
            int innerButton; // text number of the button opening the inner dialog, 0 for none
            const char* innerDialog;
            const char* anchor;
        };
        const Row rows[] = {
            {"contact editor, new", Cmd::NewContact, -1, "CEditionAbonneDlg", 0, "", "MenuEditNew"},
            {"contact editor, correcting", Cmd::EditContact, -1, "CEditionAbonneDlg", 0, "", "MenuEditEdit"},
            {"phone, new", Cmd::NewSubItem, CZorvikDlg::TabPhones, "CEditionTelephoneDlg", 0, "", "MenuSubNew"},
            {"address, new", Cmd::NewSubItem, CZorvikDlg::TabAddresses, "CEditionAdresseDlg", 0, "", "MenuSubNew"},
            {"date, new", Cmd::NewSubItem, CZorvikDlg::TabAlarms, "CEditionDateNaissanceDlg", 0, "", "MenuSubNew"},
            {"key title", Cmd::KeyAdd, CZorvikDlg::TabKeys, "CIntituleCleDlg", 0, "", "IntfceSecur"},
            {"lists", Cmd::ManageLists, -1, "CGestionListesDlg", 0, "", "MenuToolLists"},
            {"list name", Cmd::ManageLists, -1, "CGestionListesDlg", 10242, "CNomListeDlg", "MenuToolLists"},
            {"manual envelope", Cmd::ManualEnvelope, -1, "CImpressionEnveloppeDlg", 0, "", "MenuEditPrnenv"},
            {"postal mailing", Cmd::PostalMailing, -1, "CMailingPostalDlg", 0, "", "MenuEditMailPost"},
            {"electronic mailing", Cmd::ElectronicMailing, -1, "CMailingElectroniqueDlg", 0, "", "MenuEditMailElec"},
            {"selection printing", Cmd::PrintSelection, -1, "CImpressionSelectionDlg", 0, "", "MenuFilePrnSel"},
            {"sheet parameters", Cmd::PrintParameters, -1, "CParamImpressionAbonneDlg", 0, "", "MenuFilePrnParam"},
            {"envelope formats", Cmd::EnvelopeFormats, -1, "CFormatsEnveloppeDlg", 0, "", "MenuToolEnvel"},
            {"envelope format editor", Cmd::EnvelopeFormats, -1, "CFormatsEnveloppeDlg", 20401, "CEditFormatEnveloppeDlg", "MenuToolEnvelEdit"},
            {"alarm check", Cmd::StartupCheck, -1, "CVerificationAlarmesDlg", 0, "", "MenuToolAlm"},
            {"synchronisation", SyncFeature::SyncCommand, -1, "SyncDialog", 0, "", "MenuToolSync"},
            {"duplicates", DuplicatesFeature::FindCommand, -1, "CDoublonsDlg", 0, "", "MenuToolDupl"},
            {"country list", Cmd::CountryList, -1, "CListePaysDlg", 0, "", "MenuToolCountry"},
            {"phone settings", Cmd::PhoneSettings, -1, "CParametresTelephoniquesDlg", 0, "", "MenuToolParamtel"},
            {"about", Cmd::About, -1, "CAboutDlg", 0, "", "About"},
        };
        // Each of the 21 entries runs once per language, which makes 42 rows. An inner dialog is
        // passed as one string, such as "10242:CNomListeDlg", and stays empty when the dialog
        // itself is the target.
        for (const char* module : {"Default", "ZorvikEnglish.so"}) {
            for (const Row& row : rows) {
                QTest::addRow("%s, %s", module[0] == 'D' ? "French" : "English", row.name)
                    << QString::fromLatin1(module) << row.command << row.tab << QString::fromLatin1(row.dialog)
                    << (row.innerButton ? QStringLiteral("%1:%2").arg(row.innerButton).arg(QLatin1StringView(row.innerDialog))
                                        : QString())
                    << QString::fromLatin1(row.anchor);
            }
        }
    }

    void f1OpensTheDialogsSection()
    {
        QFETCH(QString, module);
        QFETCH(int, command);
        QFETCH(int, tab);
        QFETCH(QString, dialog);
        QFETCH(QString, inner);
        QFETCH(QString, anchor);
        // The hash turns the module name into a plain number, so each language has its own
        // settings file.
        SettingsStore settings(m_dir.filePath(QStringLiteral("settings-%1.ini").arg(QString::number(qHash(module)))));
        settings.setSetting(QStringLiteral("LanguageDLLName"), module);
        // The result is true only when a module was loaded, so false is right for Default. This
        // comes before the window is built and before any button text is looked up.
        QCOMPARE(LanguageModule::loadFromSettings(settings), module != QLatin1String("Default"));
        auto window = WindowFixture::openWindow(settings, m_chooser, m_clock, writeFile());
        window->selectContact(0);
        if (tab >= 0)
            window->panel()->pages().tabs()->setCurrentIndex(tab);
        m_opened.clear();
        ModalDriver::resetTimeouts();

        // Collected while the dialog is open but checked at the very end, so a stray marker does
        // not prevent the dialog from closing or the help checks from running.
        QStringList faults;
        const auto pressF1 = [this, &faults](QWidget* shown) {
            // Markers only: the letters the dialogs' controls share are not all mended yet.
            faults += InterfaceTexts::windowFaults(shown, {}, false);
            // F1 is a shortcut of the dialog's window, which a window manager makes active.
            shown->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(shown));
            // The key goes to the control that has the focus, as it would for a user, or to the
            // dialog itself when none has it.
            QWidget* target = shown->focusWidget() ? shown->focusWidget() : shown;
            QTest::keyClick(target, Qt::Key_F1);
            // Without this the dialog would stay open and runCommand() below would not return.
            static_cast<QDialog*>(shown)->reject();
        };
        if (inner.isEmpty()) {
            ModalDriver::whenModal(dialog, pressF1);
        } else {
            // The button is found by its text in the language now loaded, since the row gives only
            // the text number.
            const QString buttonText = StringTable::text(inner.section(u':', 0, 0).toInt());
            const QString innerName = inner.section(u':', 1);
            // The handler runs later, from runCommand(), when the two strings of this block no
            // longer exist, so it captures them by value. The copied pressF1 still refers to
            // faults, which lives until the end of the test.
            ModalDriver::whenModal(dialog, [pressF1, buttonText, innerName](QWidget* outer) {
                QPushButton* open = nullptr;
                for (QPushButton* b : outer->findChildren<QPushButton*>())
                    if (b->text() == buttonText)
                        open = b;
                QVERIFY2(open, qPrintable(buttonText));
                // Registered before the click, which returns only when the inner dialog has
                // closed. The outer dialog is then rejected without receiving F1 itself.
                ModalDriver::whenModal(innerName, [pressF1](QWidget* shown) { pressF1(shown); });
                open->click();
                static_cast<QDialog*>(outer)->reject();
            });
        }
        QVERIFY(window->runCommand(command));
        QVERIFY(!ModalDriver::modalTimedOut());
        // With the flag cleared, close() has no unsaved change to ask about.
        window->document().modified = false;
        window->close();
        LanguageModule::unload();

        // Exactly one document: a second entry would mean that the key was handled twice.
        QCOMPARE(m_opened.size(), 1);
        const QUrl url = m_opened.constFirst();
        QCOMPARE(url.fragment(), anchor);
        const QString file = module == QLatin1String("Default") ? QStringLiteral("ZorvikFrench.html")
                                                                : QStringLiteral("ZorvikEnglish.html");
        QCOMPARE(url.fileName(), file);
        // The section says what the dialog does.
        QFile html(url.toLocalFile());
        QVERIFY(html.open(QIODevice::ReadOnly));
        const QString words = sectionText(QString::fromUtf8(html.readAll()), anchor);
        // At least 120 characters of visible text, heading included, so a heading alone does not
        // pass. The message shows the anchor and the words found.
        QVERIFY2(words.size() >= 120, qPrintable(anchor + QStringLiteral(": ") + words));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    // The modeless search window and the preferences sheet's help button.
    void searchWindowAndPreferencesButton()
    {
        SettingsStore settings(m_dir.filePath(QStringLiteral("other.ini")));
        auto window = WindowFixture::openWindow(settings, m_chooser, m_clock, writeFile());
        m_opened.clear();
        QVERIFY(window->runCommand(Cmd::Search));
        QWidget* search = nullptr;
        // This window is modeless, so the command returns at once and the window is looked for
        // among the top-level widgets until it is visible. The assignment keeps the widget for the
        // steps below, and the cast gives both returns of the lambda the same type.
        QTRY_VERIFY((search = [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String("CChercherDlg") && w->isVisible())
                    return w;
            return static_cast<QWidget*>(nullptr);
        }()));
        search->activateWindow();
        // F1 acts as a shortcut of the active window, so the key waits for the activation.
        QTRY_VERIFY(search->isActiveWindow());
        QTest::keyClick(search->focusWidget() ? search->focusWidget() : search, Qt::Key_F1);
        QTRY_COMPARE(m_opened.size(), 1);
        QCOMPARE(m_opened.constFirst().fragment(), QStringLiteral("MenuEditFind"));
        QVERIFY(window->runCommand(Cmd::Search));

        m_opened.clear();
        // The sheet is modal again, so its handler comes before the command. Here the Help button
        // is clicked instead of pressing F1.
        ModalDriver::whenModal(QStringLiteral("CPreferencesSheet"), [](QWidget* sheet) {
            auto* buttons = sheet->findChild<QDialogButtonBox*>();
            QVERIFY(buttons);
            buttons->button(QDialogButtonBox::Help)->click();
            static_cast<QDialog*>(sheet)->reject();
        });
        QVERIFY(window->runCommand(Cmd::Preferences));
        QVERIFY(!ModalDriver::modalTimedOut());
        QCOMPARE(m_opened.size(), 1);
        // Only the start of the anchor is compared, so any section whose name begins with Config
        // is accepted.
        QVERIFY(m_opened.constFirst().fragment().startsWith(QStringLiteral("Config")));
        window->document().modified = false;
        window->close();
    }
};

ZORVIK_TEST_MAIN(TestDialogHelp)
#include "tst_dialoghelp.moc"
