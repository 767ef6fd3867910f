/*
 * Checks what a window shows and allows before, during and after its start document is read. A
 * test creates the window, attaches a spy to startDocumentRead, calls initialise and show, looks
 * at the busy state, and then waits for the signal, which lets the event loop deliver the result.
 * The spy has to be attached before initialise, and the answer to an expected message box prepared
 * before the wait. The cases cover a good file, unreadable ones, a due alarm, the last used file
 * and a close while the read is pending.
 */
#include "WindowFixture.h"
#include "app/SettingsStore.h"
#include "app/StringTable.h"
#include "controls/CGfxListControl.h"
#include "data/CAlarme.h"
#include "data/ContactFile.h"
#include "data/DateNumber.h"
#include "reminders/FixedClock.h"
#include "shell/CZorvikDlg.h"
#include "shell/ContactListView.h"
#include "shell/MainPanel.h"
#include "Features.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include "TestMain.h"

// The file a start names (or the last file) is read while the window shows: busy, with the
// document's commands off, until the whole file is in; a file that fails leaves no part of it.
class TestStartupRead : public QObject
{
    Q_OBJECT

private:
    // Kept for the whole run, so tests that need a file to be absent remove it themselves.
    QTemporaryDir m_dir;
    std::unique_ptr<SettingsStore> m_settings;
    FakeFileChooser m_chooser;
    FixedClock m_clock{QDate(2024, 6, 15)};

    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Stops short of initialise and show, so that a test can attach its spy first and look at the
    // window between these steps.
    std::unique_ptr<CZorvikDlg> newWindow()
    {
        auto window = std::make_unique<CZorvikDlg>(*m_settings, &m_chooser, &m_clock);
        registerAllFeatures(window->registry());
        return window;
    }
    static int rows(const CZorvikDlg& window) { return window.panel()->listView().list()->rowCount(); }
    static void closeClean(CZorvikDlg& window)
    {
        window.document().modified = false;
        window.close();
    }

private slots:
    void init()
    {
        m_settings = std::make_unique<SettingsStore>(m_dir.filePath(QStringLiteral("settings.ini")));
        m_settings->removeSection(QStringLiteral("Recent File List"));
        // Switched off so that a start reads only the file it names; the test about the last file
        // turns it on again.
        m_settings->setSetting(QStringLiteral("ReloadLastOpenedFile"), 0);
    }

    void windowShowsBeforeTheFileIsIn()
    {
        const QString file = WindowFixture::writeSmallFile(path(QStringLiteral("Carnet.zka")));
        auto window = newWindow();
        // Created before initialise starts the read, so the signal cannot be missed.
        QSignalSpy read(window.get(), &CZorvikDlg::startDocumentRead);
        QVERIFY(window->initialise(1, file));
        window->show();
        // Until the window's thread takes the file, nothing of it is there and nothing that
        // needs a document runs; leaving the program still does.
        QVERIFY(window->isOpeningStartDocument());
        QVERIFY(window->document().contacts.isEmpty());
        QCOMPARE(window->statusBar()->currentMessage(), QStringLiteral("Ouverture de Carnet.zka..."));
        QVERIFY(!window->panel()->isEnabled());
        // These document commands must be off while the file is being read, although their
        // handlers are registered. Command 57665, which leaves the program, is checked apart
        // because it stays on.
        for (int id : {57600, 57601, 57603, 57604, 32799})
            QVERIFY2(!window->action(id)->isEnabled(), qPrintable(QString::number(id)));
        QVERIFY(window->action(57665)->isEnabled());
        // A direct call must be refused too, not just the disabled action.
        QVERIFY(!window->runCommand(57600));

        // Runs the event loop until the signal arrives, and fails after 30 seconds without it. The
        // end of the read can be handled only from here on, which is why the checks above see the
        // busy state.
        QVERIFY(read.wait(30000));
        QVERIFY(!window->isOpeningStartDocument());
        QCOMPARE(window->document().contacts.size(), 5);
        QCOMPARE(rows(*window), 5);
        QCOMPARE(window->statusBar()->currentMessage(), StringTable::text(10013));
        QVERIFY(window->panel()->isEnabled());
        QVERIFY(window->action(57600)->isEnabled());
        QVERIFY(window->action(57601)->isEnabled());
        QCOMPARE(window->windowTitle(), QStringLiteral("Zorvik - Carnet.zka"));
        QCOMPARE(window->session().recentFiles().value(0), QFileInfo(file).absoluteFilePath());
        closeClean(*window);
    }

    void failedReadLeavesAnEmptyDocument_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<int>("message");
        QTest::newRow("missing") << QByteArray() << false << 1028;
        QTest::newRow("other format") << QByteArray("\x05hello", 6) << true << 1029;
        // Cutting off the last 7 bytes leaves a file that begins correctly but ends too soon, so
        // reading can fail after some of it has been understood. It gives the same message as a
        // missing file, while another format has its own.
        QTest::newRow("damaged") << ContactFile::write(WindowFixture::smallDocument()).chopped(7) << true << 1028;
    }

    void failedReadLeavesAnEmptyDocument()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, exists);
        QFETCH(int, message);
        const QString file = path(QStringLiteral("Abime.zka"));
        // The rows share one file name, so the file of an earlier row is removed; the "missing"
        // row depends on this.
        QFile::remove(file);
        if (exists) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        auto window = newWindow();
        QSignalSpy read(window.get(), &CZorvikDlg::startDocumentRead);
        QVERIFY(window->initialise(1, file));
        window->show();
        QString shown;
        // Prepared before the wait, because the box appears while the event loop runs inside it
        // and would otherwise stay open.
        WindowFixture::answerNextMessageBox(QMessageBox::Ok, &shown);
        QVERIFY(read.wait(30000));
        QCOMPARE(shown, StringTable::text(message));
        // Contacts, lists and path must all be empty: a failed read leaves an untitled document,
        // not the part that was read.
        QVERIFY(window->document().contacts.isEmpty());
        QVERIFY(window->document().lists.isEmpty());
        QVERIFY(window->document().path.isEmpty());
        QCOMPARE(rows(*window), 0);
        QCOMPARE(window->windowTitle(), QStringLiteral("Zorvik - Sans-Nom.zka"));
        QVERIFY(window->session().recentFiles().isEmpty());
        // The failure must also end the busy state, so that another file can be opened.
        QVERIFY(window->action(57601)->isEnabled());
        closeClean(*window);
    }

    void dueAlarmShownOnceRead()
    {
        ContactDocument doc = WindowFixture::smallDocument();
        doc.contacts[2].alarms.append(CAlarme{Dates::make(1, 6, 2024), QStringLiteral("Rappeler")});
        const QString file = path(QStringLiteral("Alarme.zka"));
        QCOMPARE(ContactFile::save(file, doc), ContactFile::Result::Ok);
        auto window = newWindow();
        QSignalSpy read(window.get(), &CZorvikDlg::startDocumentRead);
        QVERIFY(window->initialise(1, file));
        window->show();
        // The alarm is not known until the file is in, so the alarm view must come on with the end
        // of the read and not at the start.
        QVERIFY(!window->isAlarmView());
        QVERIFY(read.wait(30000));
        QVERIFY(window->isAlarmView());
        QCOMPARE(rows(*window), 1);
        closeClean(*window);
    }

    void lastFileReadInTheBackground_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::newRow("there") << true;
        QTest::newRow("gone") << false;
    }

    // The start names no file, so the first recent entry is read in its place. The test runs once
    // with that file present and once with it removed.
    void lastFileReadInTheBackground()
    {
        QFETCH(bool, exists);
        const QString file = path(QStringLiteral("Dernier.zka"));
        QFile::remove(file);
        if (exists)
            WindowFixture::writeSmallFile(file);
        m_settings->setSetting(QStringLiteral("ReloadLastOpenedFile"), 1);
        // Written before the window is created, so that it finds the entry in the store at its
        // start.
        m_settings->writeString(QStringLiteral("Recent File List"), QStringLiteral("File1"), file);
        auto window = newWindow();
        QSignalSpy read(window.get(), &CZorvikDlg::startDocumentRead);
        QVERIFY(window->initialise(0, QString()));
        window->show();
        QVERIFY(window->isOpeningStartDocument());
        QString shown;
        // An answer is prepared only for the row where a box is expected; in the other row none
        // may appear, and the text stays empty.
        if (!exists)
            WindowFixture::answerNextMessageBox(QMessageBox::Ok, &shown);
        QVERIFY(read.wait(30000));
        QCOMPARE(rows(*window), exists ? 5 : 0);
        // A last file that cannot be read leaves the list of recent files.
        QCOMPARE(window->session().recentFiles().contains(file), exists);
        QCOMPARE(shown, exists ? QString() : StringTable::text(1028));
        closeClean(*window);
    }

    void closingWhileReadingLosesNothing()
    {
        const QString file = WindowFixture::writeSmallFile(path(QStringLiteral("Ferme.zka")));
        // Reads the bytes in a lambda called at once, so the file is closed again before the
        // window opens it.
        const QByteArray before = [&] {
            QFile f(file);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        {
            auto window = newWindow();
            QVERIFY(window->initialise(1, file));
            window->show();
            // Closed before any wait, so the read has not been handed over and the document is
            // still empty. That empty document must not be written over the file.
            window->close();
        }
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Compared byte for byte once the window is destroyed, when nothing of it can still write
        // to the file.
        QCOMPARE(f.readAll(), before);
    }
};

ZORVIK_TEST_MAIN(TestStartupRead)
#include "tst_startupread.moc"
