// The window's behaviour that was mended: the alarm view's tab, the radio buttons of the
// "Alarmes" tab, the name of the mailing submenu.
#include "WindowFixture.h"

#include "app/DataFolder.h"
#include "app/SettingsStore.h"
#include "ModalDriver.h"
#include "common/CommandTable.h"
#include "controls/CGfxListControl.h"
#include "dossier/DossierEditor.h"
#include "data/ContactFile.h"
#include "data/CSecurite.h"
#include "document/DocumentSession.h"
#include "reminders/FixedClock.h"
#include "shell/CZorvikDlg.h"
#include "shell/ContactListView.h"
#include "shell/ContactPanel.h"
#include "shell/MainPanel.h"
#include "shell/TabPages.h"
#include "shell/WindowPlacement.h"

#include <QAction>
#include <QHeaderView>
#include <QScreen>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTabWidget>
#include <QTextEdit>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include "TestMain.h"

// Each test opens a real window on a file in a shared temporary folder, drives it by commands,
// clicks and keys, and reads the result back from the widgets, the document or the disk. init()
// rebuilds the settings before every test, while the folder, the chooser and the clock last for
// the whole run.
class TestWindowFixes : public QObject
{
    Q_OBJECT

private:
    // One folder for the whole run, removed with the test object. Tests write their documents here
    // under different names, so none of them opens what another one left.
    QTemporaryDir m_dir;
    std::unique_ptr<SettingsStore> m_settings;
    FakeFileChooser m_chooser;
    // Today is always 15 June 2024 for the window, so the 2024 alarm that writeFile adds is past
    // due whatever day the tests run.
    FixedClock m_clock{QDate(2024, 6, 15)};

    // The small document where Dubois has an alarm already due and two dates.
    QString writeFile(const QString& name)
    {
        ContactDocument doc = WindowFixture::smallDocument();
        for (CAbonne& c : doc.contacts) {
            // Only Dubois is changed. The other contacts stay as smallDocument gives them, so the
            // due alarm belongs to exactly this name.
            if (c.name != QLatin1String("Dubois"))
                continue;
            CAlarme alarm;
            alarm.date = Dates::make(1, 6, 2024);
            alarm.reason = QStringLiteral("Relancer");
            c.alarms.append(alarm);
            // Gives the dates list a row as well. The radio button test selects row 0 in both
            // lists and would have nothing to clear without it.
            CDateNaissance date;
            date.date = Dates::make(3, 2, 1970);
            c.dates.append(date);
        }
        const QString path = m_dir.filePath(name);
        ContactFile::save(path, doc);
        return path;
    }
    std::unique_ptr<CZorvikDlg> makeWindow(const QString& file)
    {
        // An empty file name is accepted too, for tests that look only at the window itself.
        // m_settings is dereferenced here, so init() must have run before.
        return WindowFixture::openWindow(*m_settings, m_chooser, m_clock, file);
    }
    static void closeClean(CZorvikDlg& window)
    {
        // Clearing the flag first leaves close() no unsaved changes to ask about. A question box
        // would wait for an answer that nobody gives and hold up the run.
        window.document().modified = false;
        window.close();
    }

private slots:
    void init()
    {
        m_settings = std::make_unique<SettingsStore>(m_dir.filePath(QStringLiteral("settings.ini")));
        // The store is new but settings.ini stays in the folder from one test to the next. Without
        // these removals a window size or column layout kept by an earlier window would change how
        // the next one starts.
        m_settings->removeSection(QStringLiteral("Settings"));
        m_settings->removeSection(QStringLiteral("GfxLists"));
    }

    void openingAFileWithSomethingDueShowsTheAlarmsTab()
    {
        auto window = makeWindow(writeFile(QStringLiteral("du.zka")));
        // No command has been run yet: opening the file is enough to enter the alarm view. In that
        // view no contact is current, which currentContact() reports as -1.
        QVERIFY(window->isAlarmView());
        QCOMPARE(window->panel()->pages().tabs()->currentIndex(), int(CZorvikDlg::TabAlarms));
        QCOMPARE(window->currentContact(), -1);
        closeClean(*window);
    }

    void keyF8ShowsTheAlarmsTabWithoutCurrentContact()
    {
        auto window = makeWindow(WindowFixture::writeSmallFile(m_dir.filePath(QStringLiteral("f8.zka"))));
        QVERIFY(!window->isAlarmView());
        // A contact and another tab are chosen first, so that the alarms tab and the -1 checked
        // below can come only from the command and not from the state at opening.
        window->selectContact(0);
        window->panel()->pages().tabs()->setCurrentIndex(CZorvikDlg::TabPhones);
        QVERIFY(window->runCommand(Cmd::Alarms));
        QVERIFY(window->isAlarmView());
        QCOMPARE(window->panel()->pages().tabs()->currentIndex(), int(CZorvikDlg::TabAlarms));
        QCOMPARE(window->currentContact(), -1);
        // The command is a toggle: run a second time, it leaves the alarm view again.
        QVERIFY(window->runCommand(Cmd::Alarms));
        QVERIFY(!window->isAlarmView());
        closeClean(*window);
    }

    void choosingARadioClearsTheOtherList()
    {
        auto window = makeWindow(writeFile(QStringLiteral("radio.zka")));
        // The file has a due alarm, so the window opens in the alarm view. Here the toggle
        // switches it off, and the contact selected below is one of the full list.
        QVERIFY(window->runCommand(Cmd::Alarms)); // back to every contact
        // The contact is looked up by name, so the test does not depend on its place in the
        // document. The index stays -1 when no contact matches.
        int dubois = -1;
        for (int i = 0; i < window->document().contacts.size(); ++i)
            if (window->document().contacts[i].name == QLatin1String("Dubois"))
                dubois = i;
        window->selectContact(dubois);
        window->panel()->pages().tabs()->setCurrentIndex(CZorvikDlg::TabAlarms);
        auto* dates = window->findChild<CGfxListControl*>(QStringLiteral("DatesNaissancesList"));
        auto* alarms = window->findChild<CGfxListControl*>(QStringLiteral("AlarmesList"));
        QVERIFY(dates && alarms);
        const QList<QRadioButton*> radios = window->panel()->pages().tabs()->widget(CZorvikDlg::TabAlarms)->findChildren<QRadioButton*>();
        QCOMPARE(radios.size(), 2);
        // The two buttons are told apart by their state, not by their labels: the one checked at
        // the start is taken as the dates button. This holds as long as the page opens with the
        // dates chosen.
        QRadioButton* datesRadio = radios[0]->isChecked() ? radios[0] : radios[1];
        QRadioButton* alarmsRadio = datesRadio == radios[0] ? radios[1] : radios[0];

        QCoreApplication::processEvents(); // the page is laid out before it is clicked
        QVERIFY(alarmsRadio->isVisible() && alarmsRadio->width() > 0);
        dates->selectRow(0);
        // Makes sure there is a selection to lose. With an empty dates list the check after the
        // click would pass without proving anything.
        QVERIFY(!dates->selectedRows().isEmpty());
        // On its round box: a radio button takes clicks on its box and text only.
        QTest::mouseClick(alarmsRadio, Qt::LeftButton, {}, QPoint(6, alarmsRadio->height() / 2));
        QVERIFY(alarmsRadio->isChecked());
        QVERIFY(dates->selectedRows().isEmpty());

        // The same in the other direction: a row of the alarms is selected, and choosing the dates
        // button must clear it.
        alarms->selectRow(0);
        QTest::mouseClick(datesRadio, Qt::LeftButton, {}, QPoint(6, datesRadio->height() / 2));
        QVERIFY(datesRadio->isChecked());
        QVERIFY(alarms->selectedRows().isEmpty());
        closeClean(*window);
    }

    // Looking at contacts whose texts the widgets would give back otherwise (CR LF in the notes
    // and in a key's secret) and opening a menu, which stores what is being typed, changes
    // nothing: neither the file's modified state nor a byte of the texts.
    void viewingContactsChangesNothing()
    {
        ContactDocument doc = WindowFixture::smallDocument();
        for (CAbonne& c : doc.contacts) {
            c.notes = QStringLiteral("Première ligne\r\nseconde ligne de ") + c.name;
            // The spaces at both ends are there on purpose. An edit field that trimmed its text
            // when it is stored would change the profession and mark the file as modified.
            c.profession = QStringLiteral("  Notaire ");
            CSecurite key;
            key.title = QStringLiteral("Porte");
            key.secret = QStringLiteral("12\r\n34");
            c.keys.append(key);
        }
        const QString file = m_dir.filePath(QStringLiteral("crlf.zka"));
        QCOMPARE(ContactFile::save(file, doc), ContactFile::Result::Ok);
        QFile saved(file);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // Two references are taken before the window exists: the raw bytes of the file, and the
        // contacts as load() returns them. The second is read back rather than taken from doc, so
        // the window is compared with what it really received.
        const QByteArray bytesBefore = saved.readAll();
        saved.close();
        ContactDocument read;
        QCOMPARE(ContactFile::load(file, read), ContactFile::Result::Ok);
        const QList<CAbonne> before = read.contacts;

        auto window = makeWindow(file);
        // With the keys tab in front, each contact clicked below also has its key shown, so the CR
        // LF in the secret passes through the widgets as well as the one in the notes.
        window->panel()->pages().tabs()->setCurrentIndex(CZorvikDlg::TabKeys);
        CGfxListControl* list = window->panel()->listView().list();
        // The loop needs at least two rows, otherwise no switch from one contact to another would
        // take place.
        QTRY_VERIFY(list->rowCount() > 1);
        QMenuBar* bar = window->menuBar();
        QAction* fileMenu = bar->actions().constFirst();
        for (int row = 0; row < list->rowCount(); ++row) {
            const QRect rect = list->visualRect(list->model()->index(row, 0));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
            // itemData(row) holds the contact's index in the document. Row and index can differ,
            // so the current contact is compared with the data and not with the row.
            QTRY_COMPARE(window->currentContact(), int(list->itemData(row)));
            // Into the notes, as a user reading them would, then a menu opened and closed.
            QTest::mouseClick(window->panel()->contactPanel().notes()->viewport(), Qt::LeftButton);
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(fileMenu).center());
            QTRY_VERIFY(fileMenu->menu()->isVisible());
            QTest::keyClick(fileMenu->menu(), Qt::Key_Escape);
            QTRY_VERIFY(!fileMenu->menu()->isVisible());
            // Checked after every contact, with the text of the row's first column as the message,
            // so a failure names the contact that caused it.
            QVERIFY2(!window->session().isModified(), qPrintable(list->model()->index(row, 0).data().toString()));
        }
        // Stores once more what the fields of the last contact hold, so that the comparison below
        // also covers a commit made without a menu.
        window->commitPendingEdits();
        QVERIFY(!window->session().isModified());
        const QList<CAbonne>& after = window->document().contacts;
        QCOMPARE(after.size(), before.size());
        for (int i = 0; i < after.size(); ++i) {
            QCOMPARE(after[i].notes.toUtf8(), before[i].notes.toUtf8());
            QCOMPARE(after[i].profession, before[i].profession);
            // constFirst() needs a key to exist. The loop at the top gave one to every contact.
            QCOMPARE(after[i].keys.constFirst().secret.toUtf8(), before[i].keys.constFirst().secret.toUtf8());
        }
        // Closed without clearing the modified flag, unlike closeClean(): the flag is already
        // known to be false, and the file must keep its bytes through an ordinary close.
        window->close();
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), bytesBefore);
    }

    // Typed notes are stored with the CR LF line breaks every other notes text has.
    void typedNotesKeepCrLf()
    {
        auto window = makeWindow(WindowFixture::writeSmallFile(m_dir.filePath(QStringLiteral("typed.zka"))));
        window->selectContact(0);
        QPlainTextEdit* notes = window->panel()->contactPanel().notes();
        notes->setFocus();
        // Ctrl+End puts the cursor behind the existing notes. The typed text then comes last,
        // which the endsWith() below relies on.
        QTest::keyClick(notes, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(notes, QStringLiteral("un"));
        QTest::keyClick(notes, Qt::Key_Return);
        QTest::keyClicks(notes, QStringLiteral("deux"));
        // Moves the typed text from the widget into the document. QPlainTextEdit gives its line
        // breaks back as a lone LF, so the CR LF expected below has to be made on this way.
        window->commitPendingEdits();
        QVERIFY(window->session().isModified());
        QVERIFY(window->document().contacts[window->currentContact()].notes.endsWith(QStringLiteral("un\r\ndeux")));
        closeClean(*window);
    }

    void firstStartGeometry_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<QRect>("expected");
        // The window takes two thirds of each side, rounded down, and is centred: 1600 gives 1066
        // and 1000 gives 666, then x is (1600 - 1066) / 2 = 267 and y is (1000 - 666) / 2 = 167.
        QTest::newRow("1600 x 1000") << QRect(0, 0, 1600, 1000) << QSize(860, 476) << QRect(267, 167, 1066, 666);
        // The offset of the available area is added after centring: 1050 gives 700, and y is 30 +
        // (1050 - 700) / 2 = 205.
        QTest::newRow("below a top panel") << QRect(0, 30, 1920, 1050) << QSize(860, 476) << QRect(320, 205, 1280, 700);
        // Two thirds would be 682 by 400, less than the minimum on both sides, so 860 by 476 is
        // used and centred: (1024 - 860) / 2 = 82 and (600 - 476) / 2 = 62.
        QTest::newRow("small screen: the minimum") << QRect(0, 0, 1024, 600) << QSize(860, 476) << QRect(82, 62, 860, 476);
        // Centring 860 in 800 would give x = -30. It is held at the left edge, 0, so the window
        // runs over on the right; the height still fits, with y = (480 - 476) / 2 = 2.
        QTest::newRow("smaller than the minimum") << QRect(0, 0, 800, 480) << QSize(860, 476) << QRect(0, 2, 860, 476);
    }

    void firstStartGeometry()
    {
        QFETCH(QRect, available);
        QFETCH(QSize, minimum);
        QFETCH(QRect, expected);
        // A calculation from two values alone, so screens of any size can be tested without having
        // one.
        QCOMPARE(WindowPlacement::firstStartGeometry(available, minimum), expected);
    }

    // No size kept: the window takes its first-start place on its screen, and every column of
    // the lists is at least as wide as its header and its rows ask.
    void firstStartPlacesTheWindowAndFitsTheColumns()
    {
        auto window = makeWindow(WindowFixture::writeSmallFile(m_dir.filePath(QStringLiteral("first.zka"))));
        const QRect available = window->screen()->availableGeometry();
        // Each side of the minimum is the larger of the size set on the window and the one its
        // layout asks for, so a layout that needs more room raises the expected size.
        const QRect expected = WindowPlacement::firstStartGeometry(
            available, window->minimumSize().expandedTo(window->minimumSizeHint()));
        QCOMPARE(window->size(), expected.size());
        QCOMPARE(window->pos(), expected.topLeft());
        window->selectContact(0);
        CGfxListControl* list = window->panel()->listView().list();
        QVERIFY(list->rowCount() > 0);
        QList<CGfxListControl*> lists = window->panel()->pages().subLists();
        lists.append(list);
        for (CGfxListControl* l : lists) {
            QHeaderView* header = l->header();
            for (int c = 0; c < header->count(); ++c) {
                // A hidden section has size 0 and would fail the comparison with its size hint.
                if (header->isSectionHidden(c))
                    continue;
                const QString name = l->objectName() + QLatin1Char('/') + l->model()->headerData(c, Qt::Horizontal).toString();
                QVERIFY2(header->sectionSize(c) >= header->sectionSizeHint(c), qPrintable(name));
                // Only the contact list is also measured against its rows; the lists in the tabs
                // are held to their headers. The cast is needed because QTreeView makes
                // sizeHintForColumn() protected, while it is public in QAbstractItemView.
                if (l == list)
                    QVERIFY2(header->sectionSize(c) >= static_cast<const QAbstractItemView*>(l)->sizeHintForColumn(c), qPrintable(name));
            }
        }
        closeClean(*window);

        // The next start takes the place kept at close.
        m_settings->setSetting(QStringLiteral("WindowSizeX"), 900);
        // These values are written after the first window has closed. Written earlier, they would
        // be replaced by the place that window keeps at its close.
        m_settings->setSetting(QStringLiteral("WindowSizeY"), 500);
        m_settings->setSetting(QStringLiteral("WindowPosX"), 10);
        m_settings->setSetting(QStringLiteral("WindowPosY"), 20);
        auto again = makeWindow(QString());
        QCOMPARE(again->size(), QSize(900, 500).expandedTo(again->minimumSize()));
        closeClean(*again);
    }

    // The share of a grab's pixels that are dark: the text drawn on the white page.
    static int darkPixels(const QImage& image)
    {
        // The result is a number of pixels, not a ratio, so it does not shrink with a larger
        // image. qGray runs from 0 for black to 255 for white, and anything under 128 counts as
        // dark.
        int dark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128)
                    ++dark;
        return dark;
    }

    // Switching between contacts whose dossiers are one line long, plain or written by the
    // program, draws each dossier's text in the tab every time.
    void dossierIsDrawnAfterEachSwitch()
    {
        ContactDocument doc = WindowFixture::smallDocument();
        for (int i = 0; i < doc.contacts.size(); ++i) {
            // Even indexes get plain text and odd ones RTF, so that both kinds of dossier are
            // loaded into the same editor in turn.
            doc.contacts[i].dossier = i % 2 == 0
                ? QStringLiteral("Dossier de %1 sur une ligne").arg(doc.contacts[i].firstName)
                : QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\pard\\f0\\fs24 Ligne de %1\\par }")
                      .arg(doc.contacts[i].firstName);
        }
        const QString file = m_dir.filePath(QStringLiteral("dossiers.zka"));
        QCOMPARE(ContactFile::save(file, doc), ContactFile::Result::Ok);
        auto window = makeWindow(file);
        window->panel()->pages().tabs()->setCurrentIndex(CZorvikDlg::TabDossier);
        QTextEdit* edit = window->panel()->pages().dossier()->textEdit();
        CGfxListControl* list = window->panel()->listView().list();
        // The second round comes back to contacts already shown and also jumps from the last row
        // to the first, so a dossier drawn only on its first visit would be noticed.
        for (int round = 0; round < 2; ++round) {
            for (int row = 0; row < list->rowCount(); ++row) {
                const QRect rect = list->visualRect(list->model()->index(row, 0));
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
                QTRY_COMPARE(window->currentContact(), int(list->itemData(row)));
                // Having the text in the editor does not prove that it is painted, so the
                // viewport's pixels are counted as well. The count is retried, since painting may
                // follow a little after the selection.
                QVERIFY(!edit->toPlainText().isEmpty());
                // Drawn now, without a key typed or the window resized.
                QTRY_VERIFY2(darkPixels(edit->viewport()->grab().toImage()) > 20, qPrintable(edit->toPlainText()));
            }
        }
        closeClean(*window);
    }

    // Each file under the folder with its size and time of change.
    static QStringList snapshot(const QString& folder)
    {
        QStringList entries;
        // Hidden and system entries are included, so a dot file or a lock file left behind shows
        // up too. A folder that does not exist gives an empty list.
        QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            entries.append(QStringLiteral("%1 %2 %3").arg(info.filePath()).arg(info.size()).arg(
                info.lastModified().toMSecsSinceEpoch()));
        }
        // QDirIterator promises no order, so two listings of an unchanged folder are comparable
        // only once sorted.
        entries.sort();
        return entries;
    }

    // A start, a look at the envelope formats closed without a change, and a close write
    // nothing into the data folder the program comes with nor machine-wide under /etc/xdg.
    void startAndCloseWriteNothingShared()
    {
        const QString data = DataFolder::path();
        // Without this check a missing data folder would give two equal empty snapshots, and the
        // test would pass without having looked at anything.
        QVERIFY(QFileInfo(data).isDir());
        const QStringList dataBefore = snapshot(data);
        const QStringList machineBefore = snapshot(QStringLiteral("/etc/xdg"));
        const QString file = WindowFixture::writeSmallFile(m_dir.filePath(QStringLiteral("shared.zka")));
        auto window = makeWindow(file);
        // The handler is set before the command, because the command shows the dialog modally and
        // returns only once it is closed. Set afterwards, it would never get its turn.
        ModalDriver::whenModal(QStringLiteral("CFormatsEnveloppeDlg"), [](QWidget* dialog) {
            static_cast<QDialog*>(dialog)->reject();
        });
        QVERIFY(window->runCommand(Cmd::EnvelopeFormats));
        QVERIFY(!ModalDriver::modalTimedOut());
        QVERIFY(window->close());
        // The window is destroyed before the second snapshots, so anything its destructor might
        // write is counted too.
        window.reset();
        QCOMPARE(snapshot(data), dataBefore);
        QCOMPARE(snapshot(QStringLiteral("/etc/xdg")), machineBefore);
        QVERIFY(!m_settings->contains(QStringLiteral("Settings"), QStringLiteral("EnveloppesFile")));
    }

    void mailingSubmenuName()
    {
        auto window = makeWindow(QString());
        QStringList submenus;
        for (QAction* top : window->menuBar()->actions()) {
            // The menu is recognised by its full text, including the ampersand that marks its
            // access key.
            if (!top->menu() || top->text() != QStringLiteral("&Edition"))
                continue;
            for (QAction* item : top->menu()->actions())
                if (item->menu())
                    submenus << item->text();
        }
        // The whole list is compared, so a second submenu in that menu fails the test just as a
        // wrong name does.
        QCOMPARE(submenus, QStringList{QStringLiteral("&Mailing")});
        closeClean(*window);
    }
};

ZORVIK_TEST_MAIN(TestWindowFixes)
#include "tst_windowfixes.moc"
