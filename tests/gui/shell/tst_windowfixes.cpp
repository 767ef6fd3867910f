// The window's behaviour that was mended: the alarm view's tab, the radio buttons of the
// "Alarmes" tab, the name of the mailing submenu.
#include "WindowFixture.h"

#include "app/SettingsStore.h"
#include "common/CommandTable.h"
#include "controls/CGfxListControl.h"
#include "data/ContactFile.h"
#include "reminders/FixedClock.h"
#include "shell/CZorvikDlg.h"
#include "shell/MainPanel.h"
#include "shell/TabPages.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include "TestMain.h"

class TestWindowFixes : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<SettingsStore> m_settings;
    FakeFileChooser m_chooser;
    FixedClock m_clock{QDate(2024, 6, 15)};

    // The small document where Dubois has an alarm already due and two dates.
    QString writeFile(const QString& name)
    {
        ContactDocument doc = WindowFixture::smallDocument();
        for (CAbonne& c : doc.contacts) {
            if (c.name != QLatin1String("Dubois"))
                continue;
            CAlarme alarm;
            alarm.date = Dates::make(1, 6, 2024);
            alarm.reason = QStringLiteral("Relancer");
            c.alarms.append(alarm);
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
        return WindowFixture::openWindow(*m_settings, m_chooser, m_clock, file);
    }
    static void closeClean(CZorvikDlg& window)
    {
        window.document().modified = false;
        window.close();
    }

private slots:
    void init()
    {
        m_settings = std::make_unique<SettingsStore>(m_dir.filePath(QStringLiteral("settings.ini")));
        m_settings->removeSection(QStringLiteral("Settings"));
        m_settings->removeSection(QStringLiteral("GfxLists"));
    }

    void openingAFileWithSomethingDueShowsTheAlarmsTab()
    {
        auto window = makeWindow(writeFile(QStringLiteral("du.zka")));
        QVERIFY(window->isAlarmView());
        QCOMPARE(window->panel()->pages().tabs()->currentIndex(), int(CZorvikDlg::TabAlarms));
        QCOMPARE(window->currentContact(), -1);
        closeClean(*window);
    }

    void keyF8ShowsTheAlarmsTabWithoutCurrentContact()
    {
        auto window = makeWindow(WindowFixture::writeSmallFile(m_dir.filePath(QStringLiteral("f8.zka"))));
        QVERIFY(!window->isAlarmView());
        window->selectContact(0);
        window->panel()->pages().tabs()->setCurrentIndex(CZorvikDlg::TabPhones);
        QVERIFY(window->runCommand(Cmd::Alarms));
        QVERIFY(window->isAlarmView());
        QCOMPARE(window->panel()->pages().tabs()->currentIndex(), int(CZorvikDlg::TabAlarms));
        QCOMPARE(window->currentContact(), -1);
        QVERIFY(window->runCommand(Cmd::Alarms));
        QVERIFY(!window->isAlarmView());
        closeClean(*window);
    }

    void choosingARadioClearsTheOtherList()
    {
        auto window = makeWindow(writeFile(QStringLiteral("radio.zka")));
        QVERIFY(window->runCommand(Cmd::Alarms)); // back to every contact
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
        QRadioButton* datesRadio = radios[0]->isChecked() ? radios[0] : radios[1];
        QRadioButton* alarmsRadio = datesRadio == radios[0] ? radios[1] : radios[0];

        QCoreApplication::processEvents(); // the page is laid out before it is clicked
        QVERIFY(alarmsRadio->isVisible() && alarmsRadio->width() > 0);
        dates->selectRow(0);
        QVERIFY(!dates->selectedRows().isEmpty());
        // On its round box: a radio button takes clicks on its box and text only.
        QTest::mouseClick(alarmsRadio, Qt::LeftButton, {}, QPoint(6, alarmsRadio->height() / 2));
        QVERIFY(alarmsRadio->isChecked());
        QVERIFY(dates->selectedRows().isEmpty());

        alarms->selectRow(0);
        QTest::mouseClick(datesRadio, Qt::LeftButton, {}, QPoint(6, datesRadio->height() / 2));
        QVERIFY(datesRadio->isChecked());
        QVERIFY(alarms->selectedRows().isEmpty());
        closeClean(*window);
    }

    void mailingSubmenuName()
    {
        auto window = makeWindow(QString());
        QStringList submenus;
        for (QAction* top : window->menuBar()->actions()) {
            if (!top->menu() || top->text() != QStringLiteral("&Edition"))
                continue;
            for (QAction* item : top->menu()->actions())
                if (item->menu())
                    submenus << item->text();
        }
        QCOMPARE(submenus, QStringList{QStringLiteral("Mailing")});
        closeClean(*window);
    }
};

ZORVIK_TEST_MAIN(TestWindowFixes)
#include "tst_windowfixes.moc"
