/*
 * Drives the preferences sheet as a user would, through the command on a fake host, and checks
 * what ends up in the settings, in the window's options and in the current date format. runSheet()
 * carries the flow: it arms a handler that acts on the open sheet and clicks OK or Cancel, then
 * runs the command, and the test looks at the results once the sheet is gone. Pages to be saved
 * are reached with showPage(), because OK writes only pages that were shown. The window options
 * hook, the file picker, the data folder and the date format outlive a test, so init() and
 * cleanup() put them back.
 */
#include "app/DataFiles.h"
#include "app/DataFolder.h"
#include "app/DateText.h"
#include "app/SettingsStore.h"
#include "app/WindowPreferences.h"
#include "data/Collation.h"
#include "help/HelpTopics.h"
#include "preferences/CDefautsPropPage.h"
#include "preferences/CDiversPropPage.h"
#include "preferences/CFichiersPropPage.h"
#include "preferences/CInternetPropPage.h"
#include "preferences/CNumerotationPropPage.h"
#include "preferences/CPreferencesSheet.h"
#include "preferences/CVoixPropPage.h"
#include "preferences/PreferencesFeature.h"
#include "telephony/CountryTable.h"

#include "FakeCommandHost.h"
#include "ModalDriver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include "TestMain.h"

namespace {

// setting() and setSetting() are given a key alone, while contains() and keys() also want the
// section; the tests look here for the same values.
const QString kSection = QStringLiteral("Settings");

// The items in list order, without the text being edited, so that a whole list can be compared at
// once.
QStringList itemTexts(const QComboBox* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts.append(list->itemText(i));
    return texts;
}

// Only the ID and the name are filled in: the pages show the name and the settings keep the ID.
CCountry country(qint32 id, const QString& name)
{
    CCountry c;
    c.ID = id;
    c.Name = name;
    return c;
}

} // namespace

class TestPreferences : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The host is built on this store, so the store has to outlive it; init() resets them in that
    // order.
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<FakeCommandHost> m_host;
    // Stands in for the main window's options. The sheet gets its address through the hook set in
    // init(), so a test sees the changes directly in this member.
    WindowPreferences m_window;
    // Addresses the help would have opened, caught by the opener of initTestCase().
    QList<QUrl> m_helpOpened;
    // The picker found at the start, which cleanup() puts back after a test has replaced it.
    PreferencePage::FilePicker m_pickFile;

    // Runs F2 and, once the sheet is up, the action; then OK or Cancel.
    bool runSheet(const std::function<void(CPreferencesSheet*)>& action, bool ok = true)
    {
        ModalDriver::whenModal(QStringLiteral("CPreferencesSheet"), [&](QWidget* w) {
            auto* sheet = qobject_cast<CPreferencesSheet*>(w);
            QVERIFY(sheet);
            // A check that fails inside the action returns from the action only, so the click
            // below still closes the sheet and lets the command return.
            action(sheet);
            if (ok)
                ModalDriver::clickOk(sheet);
            else
                ModalDriver::clickCancel(sheet);
        });
        // The handler runs during this call, so the locals it captured by reference are still
        // alive.
        const bool ran = m_host->run(Cmd::Preferences);
        // False also when the sheet never came up, in which case the checks of the action did not
        // run at all.
        return ran && !ModalDriver::modalTimedOut();
    }

    // Makes the page current, which is what counts as opening it. With sheet->page() alone a test
    // could change the fields, but OK would not write a page that was never shown.
    template <typename T> static T* showPage(CPreferencesSheet* sheet)
    {
        T* page = sheet->page<T>();
        sheet->tabs()->setCurrentWidget(page);
        return page;
    }

    // WriteOnly empties an existing file, so data rows that write the same names again start from
    // the same bytes.
    void writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile file(m_dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

private slots:
    void initTestCase()
    {
        Collation::setLocaleName(QStringLiteral("french"));
        m_pickFile = PreferencePage::pickFile;
        // Set once for the whole run, since it only records the address; init() empties the list
        // before each test.
        HelpTopics::setOpener([this](const QUrl& url) { m_helpOpened.append(url); });
    }

    void init()
    {
        QVERIFY(m_dir.isValid());
        // The store of the previous test writes its values back when it goes.
        m_host.reset();
        m_settings.reset();
        // Deleting the file any earlier would be undone by that write, and the new store would
        // start with the values of the last test.
        QFile::remove(m_dir.filePath(QStringLiteral("settings.ini")));
        m_settings = std::make_unique<SettingsStore>(m_dir.filePath(QStringLiteral("settings.ini")));
        m_host = std::make_unique<FakeCommandHost>(*m_settings);
        // The IDs are what the defaults page stores: 250 for France and 56 for Belgique, used by
        // defaultsPage().
        m_host->countryTable().countries = {country(250, QStringLiteral("France")),
                                            country(56, QStringLiteral("Belgique"))};
        PreferencesFeature::registerCommands(m_host->registry());
        // Assigned in place, so the options go back to their defaults while the address given to
        // the sheet stays the same.
        m_window = WindowPreferences();
        PreferencesFeature::windowOptions = [this] { return &m_window; };
        // The date format is shared by the whole program and an accepted sheet changes it, so
        // without this newDateFormatAppliesAtOnce() would affect the tests after it.
        DateText::setCurrent(DateText());
        m_helpOpened.clear();
        ModalDriver::resetTimeouts();
    }

    void cleanup()
    {
        // The hook captured this object, so it is not left set between tests.
        PreferencesFeature::windowOptions = nullptr;
        PreferencePage::pickFile = m_pickFile;
        // Undoes the temporary folder that the default photo test puts in place.
        DataFolder::setPath(QString());
    }

    // The sheet is cancelled, as only its title and the order of its tabs are looked at. Other
    // tests rely on this order, such as the help test, which picks pages by index.
    void sheetHasSixPagesInOrder()
    {
        QVERIFY(runSheet(
            [](CPreferencesSheet* sheet) {
                QCOMPARE(sheet->windowTitle(), QStringLiteral("Préférences de Zorvik"));
                QCOMPARE(sheet->tabs()->count(), 6);
                const QStringList captions = {QStringLiteral("Internet"), QStringLiteral("Numérotation"),
                                              QStringLiteral("Défauts"),  QStringLiteral("Fichiers"),
                                              QStringLiteral("Voix"),     QStringLiteral("Divers")};
                for (int i = 0; i < 6; ++i)
                    QCOMPARE(sheet->tabs()->tabText(i), captions[i]);
            },
            false));
    }

    // OK writes only the pages the user opened, reloads the countries and shows the contact
    // again without marking the document modified.
    void okWritesOpenedPagesOnly()
    {
        // The action does nothing, so the only page opened is the one the sheet shows by itself.
        QVERIFY(runSheet([](CPreferencesSheet*) {}));
        QVERIFY(m_settings->contains(kSection, QStringLiteral("MailCommandLine"))); // the first page is shown
        // One key for each of the five other pages: its absence shows that the page was not
        // written.
        QVERIFY(!m_settings->contains(kSection, QStringLiteral("DialUseDevice")));
        QVERIFY(!m_settings->contains(kSection, QStringLiteral("DefaultZoneTel")));
        QVERIFY(!m_settings->contains(kSection, QStringLiteral("CountryListFile")));
        QVERIFY(!m_settings->contains(kSection, QStringLiteral("VoixNewPrg")));
        QVERIFY(!m_settings->contains(kSection, QStringLiteral("FormatDates")));
        QCOMPARE(m_host->countryReloads, 1);
        QCOMPARE(m_host->changes.size(), 1);
        QCOMPARE(m_host->changes.last().what, CommandHost::Change::Contacts);
        QVERIFY(!m_host->changes.last().modified);
    }

    void cancelWritesNothing()
    {
        m_settings->setSetting(QStringLiteral("DefaultZoneTel"), QStringLiteral("01"));
        m_settings->sync();
        // Only the key names are kept for comparison; the one value that was set beforehand is
        // checked separately.
        const QStringList before = m_settings->keys(kSection);
        QVERIFY(runSheet(
            [](CPreferencesSheet* sheet) {
                // Every page is opened, so each would be written on OK. Without this the unchanged
                // settings would prove little, as unopened pages are skipped anyway.
                for (int i = 0; i < sheet->tabs()->count(); ++i)
                    sheet->tabs()->setCurrentIndex(i);
                showPage<CDefautsPropPage>(sheet)->zone()->setText(QStringLiteral("99"));
                showPage<CDiversPropPage>(sheet)->option(0)->setChecked(false);
                sheet->page<CDiversPropPage>()->dateOrder()->setCurrentIndex(2);
            },
            false));
        QCOMPARE(m_settings->keys(kSection), before);
        QCOMPARE(m_settings->setting(QStringLiteral("DefaultZoneTel"), QString()), QStringLiteral("01"));
        // option(0) was unchecked in the sheet, but the window's own field still has its default
        // of 1.
        QCOMPARE(m_window.symboliseCRInAddress, 1);
        QCOMPARE(DateText::current().order, int(DateText::DayMonthYear));
        QCOMPARE(m_host->countryReloads, 0);
        QVERIFY(m_host->changes.isEmpty());
    }

    void internetTemplates()
    {
        m_settings->setSetting(QStringLiteral("NbrMailCmdLines"), 3);
        // arg() replaces %1 and leaves %e alone, so the stored templates are "t0 %e", "t1 %e" and
        // "t2 %e".
        for (int i = 0; i < 3; ++i)
            m_settings->setSetting(QStringLiteral("StringMailCmd%1").arg(i), QStringLiteral("t%1 %e").arg(i));
        m_settings->setSetting(QStringLiteral("MaxEmailAddresses"), 7);
        QVERIFY(runSheet([](CPreferencesSheet* sheet) {
            auto* page = showPage<CInternetPropPage>(sheet);
            QComboBox* one = page->oneAddress();
            QCOMPARE(itemTexts(one), (QStringList{QStringLiteral("t0 %e"), QStringLiteral("t1 %e"),
                                                  QStringLiteral("t2 %e")}));
            // The text in use comes from its own setting, not from the list: no MailCommandLine is
            // stored here, so the default shows although it is not among the three items.
            QCOMPARE(one->currentText(), QStringLiteral("mailto:%e")); // the default template
            QCOMPARE(page->maxAddresses()->value(), 7);
            one->setEditText(QStringLiteral("T1 %E")); // the same item in other case: not added
            CInternetPropPage::addTemplate(one);
            QCOMPARE(one->count(), 3);
            one->setEditText(QStringLiteral("T0 %E")); // "-" ignores case and keeps the text
            CInternetPropPage::removeTemplate(one);
            QCOMPARE(itemTexts(one), (QStringList{QStringLiteral("t1 %e"), QStringLiteral("t2 %e")}));
            QCOMPARE(one->currentText(), QStringLiteral("T0 %E"));
            page->severalAddresses()->setEditText(QStringLiteral("mailto:%w"));
            CInternetPropPage::addTemplate(page->severalAddresses());
            page->webNavigator()->setText(QStringLiteral("firefox"));
        }));
        // The remaining templates are numbered again from 0: "t1 %e" moves from 1 to 0 and "t2 %e"
        // from 2 to 1. The key numbered 2 has to go, or a template would stay behind beyond the
        // count.
        QCOMPARE(m_settings->setting(QStringLiteral("NbrMailCmdLines"), -1), 2);
        QCOMPARE(m_settings->setting(QStringLiteral("StringMailCmd0"), QString()), QStringLiteral("t1 %e"));
        QCOMPARE(m_settings->setting(QStringLiteral("StringMailCmd1"), QString()), QStringLiteral("t2 %e"));
        QVERIFY(!m_settings->contains(kSection, QStringLiteral("StringMailCmd2")));
        // The edited text is stored as it stands, even though its item was just removed from the
        // list.
        QCOMPARE(m_settings->setting(QStringLiteral("MailCommandLine"), QString()), QStringLiteral("T0 %E"));
        // No template for several addresses was stored before, so the added one is alone and has
        // number 0.
        QCOMPARE(m_settings->setting(QStringLiteral("NbrMailMultiCmdLines"), -1), 1);
        QCOMPARE(m_settings->setting(QStringLiteral("StringMailMultiCmd0"), QString()),
                 QStringLiteral("mailto:%w"));
        QCOMPARE(m_settings->setting(QStringLiteral("MailMultiCommandLine"), QString()),
                 QStringLiteral("mailto:%w"));
        QCOMPARE(m_settings->setting(QStringLiteral("WebNavigator"), QString()), QStringLiteral("firefox"));
        // Not touched by the test: an opened page writes all its fields, defaults included.
        QCOMPARE(m_settings->setting(QStringLiteral("WebCommandLine"), QString()), QStringLiteral("%w"));
    }

    void dialingDevice()
    {
        // A device that no machine is likely to have, so that the combo box must show a port
        // missing from its own list.
        m_settings->setSetting(QStringLiteral("DialModemPort"), QStringLiteral("/dev/ttyWhatever"));
        QVERIFY(runSheet([](CPreferencesSheet* sheet) {
            auto* page = showPage<CNumerotationPropPage>(sheet);
            QVERIFY(page->deviceButton(2)->isChecked()); // "Aucune numérotation" by default
            QCOMPARE(page->prefix()->text(), QStringLiteral("ATD"));
            QCOMPARE(page->speed()->currentText(), QStringLiteral("1200"));
            QVERIFY(page->speed()->currentIndex() >= 0);
            QCOMPARE(page->port()->currentText(),
                     QStringLiteral("/dev/ttyWhatever")); // shown though not listed
            QCOMPARE(page->delay(0)->value(), 2000);
            QCOMPARE(page->suffix()->maxLength(), 16);
            page->deviceButton(0)->setChecked(true);
            page->prefix()->setText(QStringLiteral("ATDT"));
            page->speed()->setEditText(QStringLiteral("9600"));
            page->delay(1)->setValue(300);
        }));
        // The number of the checked button is the stored value: 2 was the default and button 0
        // gives 0.
        QCOMPARE(m_settings->setting(QStringLiteral("DialUseDevice"), -1), 0);
        QCOMPARE(m_settings->setting(QStringLiteral("DialModemPrefix"), QString()), QStringLiteral("ATDT"));
        QCOMPARE(m_settings->setting(QStringLiteral("DialModemSpeed"), QString()), QStringLiteral("9600"));
        QCOMPARE(m_settings->setting(QStringLiteral("DialModemPort"), QString()),
                 QStringLiteral("/dev/ttyWhatever"));
        // The second delay, delay(1), is the one kept under this key.
        QCOMPARE(m_settings->setting(QStringLiteral("DialHangDelayNumber"), -1), 300);
    }

    // Each row gives the text typed in the photo field and the value expected in the settings. A
    // displayed name is turned back into the base name of its file whatever its case; a text that
    // matches no picture is kept as typed.
    void defaultPhotoStoredAsTypedOrAsBaseName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("displayed name") << QStringLiteral("Un homme") << QStringLiteral("Homme");
        QTest::newRow("displayed name, other case") << QStringLiteral("UN HOMME") << QStringLiteral("Homme");
        QTest::newRow("no such picture") << QStringLiteral("Mon chat") << QStringLiteral("Mon chat");
        QTest::newRow("emptied") << QString() << QString();
    }

    void defaultPhotoStoredAsTypedOrAsBaseName()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        writeFile(QStringLiteral("Homme.img"), "x");
        writeFile(QStringLiteral("Femme.img"), "x");
        // Gives a displayed name to Homme only. Femme has no entry, so the list shows it under its
        // base name, and the list comes out as Femme, Un homme.
        writeFile(QStringLiteral("names.zkl"), "[Images]\r\nHomme=Un homme\r\n");
        DataFolder::setPath(m_dir.path());
        m_settings->setSetting(QStringLiteral("LanguageFile"), m_dir.filePath(QStringLiteral("names.zkl")));
        m_settings->setSetting(QStringLiteral("DefaultPhotoAbonne"), QStringLiteral("Homme"));
        QVERIFY(runSheet([&](CPreferencesSheet* sheet) {
            auto* page = showPage<CDefautsPropPage>(sheet);
            QCOMPARE(itemTexts(page->photo()),
                     (QStringList{QStringLiteral("Femme"), QStringLiteral("Un homme")}));
            // The setting holds the base name Homme and the field shows its displayed name; saving
            // goes the other way, so "UN HOMME" is stored as Homme.
            QCOMPARE(page->photo()->currentText(), QStringLiteral("Un homme"));
            page->photo()->setEditText(typed);
        }));
        // The "?" would come back if the key were missing, so the emptied row also proves that an
        // empty value was really written.
        QCOMPARE(m_settings->setting(QStringLiteral("DefaultPhotoAbonne"), QStringLiteral("?")), stored);
    }

    void defaultsPage()
    {
        m_settings->setSetting(QStringLiteral("DefaultPaysTel"), 56);
        m_settings->setSetting(QStringLiteral("DefaultPaysAdr"), 4242); // no such country
        m_settings->setSetting(QStringLiteral("DefaultEnveloppeAdr"), QStringLiteral("Mon format"));
        m_settings->setSetting(QStringLiteral("RegleNumerotation"), 2);
        QVERIFY(runSheet([](CPreferencesSheet* sheet) {
            auto* page = showPage<CDefautsPropPage>(sheet);
            QCOMPARE(page->phoneCountry()->currentText(), QStringLiteral("Belgique"));
            // The first row is blank and carries ID 0, which leaves a way to choose no country.
            QCOMPARE(page->phoneCountry()->itemData(0).toInt(), 0);
            QCOMPARE(page->phoneCountry()->itemText(0), QString());
            // 4242 matches no row, so nothing is selected, not even the blank row with ID 0.
            QCOMPARE(page->addressCountry()->currentIndex(), -1);
            QCOMPARE(page->envelope()->currentText(), QStringLiteral("Mon format")); // shown in any case
            QCOMPARE(page->numbering()->currentIndex(), 2);
            QCOMPARE(page->countryAtEnd()->count(), 3);
            page->zone()->setText(QStringLiteral("02"));
            // Found by ID, so the test does not depend on how the countries are sorted.
            page->addressCountry()->setCurrentIndex(page->addressCountry()->findData(250));
            page->countryAtEnd()->setCurrentIndex(2);
            page->html()->setChecked(true);
            page->civilities()->setText(QStringLiteral("Pr;Mgr;"));
        }));
        QCOMPARE(m_settings->setting(QStringLiteral("DefaultZoneTel"), QString()), QStringLiteral("02"));
        // Shown but left alone by the test: the stored ID 56 has to survive the trip through the
        // list.
        QCOMPARE(m_settings->setting(QStringLiteral("DefaultPaysTel"), -1), 56);
        QCOMPARE(m_settings->setting(QStringLiteral("DefaultPaysAdr"), -1), 250);
        QCOMPARE(m_settings->setting(QStringLiteral("RegleNumerotation"), -1), 2);
        QCOMPARE(m_settings->setting(QStringLiteral("DefaultAddPaysAdr"), -1), 2);
        QCOMPARE(m_settings->setting(QStringLiteral("DefaultHTMLAdr"), -1), 1);
        // This option was neither set beforehand nor changed; opening the page is enough for its 0
        // to be written.
        QCOMPARE(m_settings->setting(QStringLiteral("DefaultImpTel"), -1), 0);
        QCOMPARE(m_settings->setting(QStringLiteral("DefaultEnveloppeAdr"), QString()),
                 QStringLiteral("Mon format"));
        QCOMPARE(m_settings->setting(QStringLiteral("CivilitesPersos"), QString()),
                 QStringLiteral("Pr;Mgr;"));
    }

    // Emptying "&Données:" makes the program read the shipped country file at once.
    void emptiedCountryFileReadsTheDefault()
    {
        m_settings->setSetting(QStringLiteral("CountryListFile"), QStringLiteral("/somewhere/else.zkp"));
        QVERIFY(runSheet([](CPreferencesSheet* sheet) {
            auto* page = showPage<CFichiersPropPage>(sheet);
            QCOMPARE(page->countryFile()->text(), QStringLiteral("/somewhere/else.zkp"));
            page->countryFile()->clear();
        }));
        // The key stays, with an empty value. countryFile() takes that as no choice and falls back
        // on the file in the data folder.
        QVERIFY(m_settings->contains(kSection, QStringLiteral("CountryListFile")));
        QCOMPARE(m_settings->setting(QStringLiteral("CountryListFile"), QStringLiteral("?")), QString());
        QCOMPARE(DataFiles::countryFile(*m_settings), DataFolder::file(QStringLiteral("Pays.zkp")));
        QCOMPARE(m_host->countryReloads, 1);
    }

    void attachedFiles()
    {
        // The list is kept as a count and one numbered key per file, here /f0, /f1 and /f2.
        m_settings->setSetting(QStringLiteral("MailingNbrAttachedFiles"), 3);
        for (int i = 0; i < 3; ++i)
            m_settings->setSetting(QStringLiteral("MailingAttachedFile#%1").arg(i),
                                   QStringLiteral("/f%1").arg(i));
        QVERIFY(runSheet([](CPreferencesSheet* sheet) {
            auto* page = showPage<CFichiersPropPage>(sheet);
            QListWidget* list = page->attachedFiles();
            QCOMPARE(list->count(), 3);
            list->selectAll();
            page->removeSelectedFiles();
            QCOMPARE(list->count(), 0);
        }));
        QCOMPARE(m_settings->setting(QStringLiteral("MailingNbrAttachedFiles"), -1), 0);
        // The numbered keys must go along with the count, otherwise old paths would remain in the
        // settings.
        for (int i = 0; i < 3; ++i)
            QVERIFY(!m_settings->contains(kSection, QStringLiteral("MailingAttachedFile#%1").arg(i)));
    }

    void addedFileIsSelectedAlone()
    {
        m_settings->setSetting(QStringLiteral("MailingNbrAttachedFiles"), 1);
        m_settings->setSetting(QStringLiteral("MailingAttachedFile#0"), QStringLiteral("/a"));
        // Answers /b only for the exact filter expected from the page. With another filter it
        // returns an empty text, no file is added and the count of 2 below fails.
        PreferencePage::pickFile = [](QWidget*, const QString& filter, const QString&) {
            return filter == QStringLiteral("Tous les fichiers (*.*)|*.*|") ? QStringLiteral("/b")
                                                                            : QString();
        };
        QVERIFY(runSheet([](CPreferencesSheet* sheet) {
            auto* page = showPage<CFichiersPropPage>(sheet);
            // Selected before the addition, so the check on a single selected item shows that the
            // old selection was dropped.
            page->attachedFiles()->item(0)->setSelected(true);
            page->addAttachedFile();
            QCOMPARE(page->attachedFiles()->count(), 2);
            QCOMPARE(page->attachedFiles()->selectedItems().size(), 1);
            QCOMPARE(page->attachedFiles()->selectedItems().first()->text(), QStringLiteral("/b"));
        }));
        QCOMPARE(m_settings->setting(QStringLiteral("MailingNbrAttachedFiles"), -1), 2);
        // The added file follows the existing one: /a keeps number 0 and /b gets 1.
        QCOMPARE(m_settings->setting(QStringLiteral("MailingAttachedFile#1"), QString()),
                 QStringLiteral("/b"));
    }

    void voicePrograms()
    {
        m_settings->setSetting(QStringLiteral("VoixNewFileUse"), QStringLiteral("/x.wav"));
        QVERIFY(runSheet([](CPreferencesSheet* sheet) {
            auto* page = showPage<CVoixPropPage>(sheet);
            // No recorder is set, so the page shows its built-in default.
            QCOMPARE(page->recorder()->text(), QString::fromLatin1(CVoixPropPage::DefaultProgram));
            QCOMPARE(page->startingFile()->text(), QStringLiteral("/x.wav"));
            page->editor()->setText(QStringLiteral("sox"));
            page->startingFile()->clear();
        }));
        QCOMPARE(m_settings->setting(QStringLiteral("VoixEditPrg"), QString()), QStringLiteral("sox"));
        QVERIFY(m_settings->contains(kSection, QStringLiteral("VoixNewFileUse")));
        // As the default given here is "?", an empty result means the cleared field was stored as
        // empty.
        QCOMPARE(m_settings->setting(QStringLiteral("VoixNewFileUse"), QStringLiteral("?")), QString());
    }

    // "Année Mois Jour" with "-": 5 March 2003 shows as 2003-03-05 at once.
    void newDateFormatAppliesAtOnce()
    {
        QVERIFY(runSheet([](CPreferencesSheet* sheet) {
            auto* page = showPage<CDiversPropPage>(sheet);
            // Index 0 is day, month, year and index 2 is year, month, day; the index itself is
            // what FormatDates keeps.
            QCOMPARE(page->dateOrder()->currentIndex(), 0);
            QCOMPARE(page->dateSeparator()->currentText(), QStringLiteral("/"));
            page->dateOrder()->setCurrentIndex(2);
            page->dateSeparator()->setEditText(QStringLiteral("-"));
        }));
        QCOMPARE(DateText::current().textFromDate(Dates::make(5, 3, 2003)), QStringLiteral("2003-03-05"));
        QCOMPARE(m_settings->setting(QStringLiteral("FormatDates"), -1), 2);
        QCOMPARE(m_settings->setting(QStringLiteral("SeparatorDates"), QString()), QStringLiteral("-"));
        QCOMPARE(m_host->changes.last().what, CommandHost::Change::Contacts);
    }

    void emptiedSeparatorKeepsTheOldOne()
    {
        QVERIFY(runSheet([](CPreferencesSheet* sheet) {
            auto* page = showPage<CDiversPropPage>(sheet);
            // At most one character can be typed, so an empty field is the only length left to
            // deal with. It is taken as no change, and the default "/" stays.
            QCOMPARE(page->dateSeparator()->lineEdit()->maxLength(), 1);
            page->dateSeparator()->setEditText(QString());
        }));
        QCOMPARE(DateText::current().separator, QStringLiteral("/"));
        QCOMPARE(DateText::current().textFromDate(Dates::make(5, 3, 2003)), QStringLiteral("05/03/2003"));
    }

    // The options follow a fixed order: 0 for the line break symbol, 1 for the first line, 2 for
    // the country, 3 for the address book. The test turns 0 off and 1 on and leaves 2 and 3, so
    // both changed and untouched values are seen coming back to the window.
    void windowOptionsCopiedInAndOut()
    {
        m_window.copyAddressWithCountry = 1;
        m_window.symboliseCRInAddress = 1;
        QVERIFY(runSheet([](CPreferencesSheet* sheet) {
            auto* page = showPage<CDiversPropPage>(sheet);
            QVERIFY(page->option(0)->isChecked());
            QVERIFY(!page->option(1)->isChecked());
            QVERIFY(page->option(2)->isChecked());
            // Not set above: this option is on by default.
            QVERIFY(page->option(3)->isChecked());
            page->option(0)->setChecked(false);
            page->option(1)->setChecked(true);
            page->reloadLastFile()->setChecked(true);
        }));
        QCOMPARE(m_window.symboliseCRInAddress, 0);
        QCOMPARE(m_window.copyAddressWithFirstLine, 1);
        QCOMPARE(m_window.copyAddressWithCountry, 1);
        QCOMPARE(m_window.copyEmailWithAddbook, 1);
        QVERIFY(m_window.reloadLastOpenedFile);
        // The window writes its options at close; the sheet does not.
        QVERIFY(!m_settings->contains(kSection, QStringLiteral("SymboliseCRInAddress")));
        // This one is different from the four options: it goes both to the window and to the
        // settings.
        QCOMPARE(m_settings->setting(QStringLiteral("ReloadLastOpenedFile"), -1), 1);
    }

    // With no window to receive them, the sheet reads the copy options from the settings and
    // writes them back there. Option 3 is seeded with 0, the opposite of its default, to show that
    // it is really read.
    void withoutWindowTheOptionsGoToTheSettings()
    {
        // init() sets the hook again for the next test.
        PreferencesFeature::windowOptions = nullptr;
        m_settings->setSetting(QStringLiteral("CopyEmailWithAddbook"), 0);
        QVERIFY(runSheet([](CPreferencesSheet* sheet) {
            auto* page = showPage<CDiversPropPage>(sheet);
            QVERIFY(!page->option(3)->isChecked());
            page->option(1)->setChecked(true);
        }));
        QCOMPARE(m_settings->setting(QStringLiteral("CopyAddressWithFirstLine"), -1), 1);
        QCOMPARE(m_settings->setting(QStringLiteral("CopyEmailWithAddbook"), -1), 0);
    }

    void helpOpensThePageTopic_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("topic");
        // In the order of the tabs, since the position in this list is used as the page index.
        const char* topics[] = {"ConfigInternet", "ConfigNum",   "ConfigDefs",
                                "ConfigFiles",    "ConfigVoice", "ConfigMisc"};
        for (int i = 0; i < 6; ++i)
            QTest::newRow(topics[i]) << i << QString::fromLatin1(topics[i]);
    }

    void helpOpensThePageTopic()
    {
        QFETCH(int, page);
        QFETCH(QString, topic);
        QVERIFY(runSheet(
            [&](CPreferencesSheet* sheet) {
                sheet->tabs()->setCurrentIndex(page);
                // The key is sent to the page and not to the sheet, as when the focus is on the
                // page. The topic opened must then be that of the page being shown.
                QTest::keyClick(sheet->tabs()->currentWidget(), Qt::Key_F1);
            },
            false));
        QCOMPARE(m_helpOpened.size(), 1);
        // The topic travels as the fragment of the address, so the six pages share one help
        // document.
        QCOMPARE(m_helpOpened.first().fragment(), topic);
        QVERIFY(m_helpOpened.first().isLocalFile());
        QVERIFY(m_helpOpened.first().toLocalFile().endsWith(QStringLiteral("/Help/ZorvikFrench.html")));
    }

    void helpMenuOpensTheDocumentAtItsStart()
    {
        QVERIFY(m_host->run(Cmd::Help));
        QCOMPARE(m_helpOpened.size(), 1);
        // The menu command gives no topic, unlike F1 on a page, so the document opens at its top.
        QVERIFY(!m_helpOpened.first().hasFragment());
    }
};

ZORVIK_TEST_MAIN(TestPreferences)
#include "tst_preferences.moc"
