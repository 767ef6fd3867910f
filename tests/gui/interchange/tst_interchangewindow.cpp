// The interchange commands in the program's own window: its file dialogs and question boxes,
// its selection, and its list refilled after an import.
#include "ModalDriver.h"
#include "TestFiles.h"
#include "WidgetTyping.h"
#include "WindowFixture.h"

#include "app/SettingsStore.h"
#include "common/CommandTable.h"
#include "controls/CGfxListControl.h"
#include "interchange/VcardReader.h"
#include "reminders/FixedClock.h"
#include "shell/CZorvikDlg.h"
#include "shell/ContactListView.h"
#include "shell/MainPanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include "TestMain.h"

// Drives the real window through a round trip: all the contacts go out as vCards and again as
// LDIF, then the cards are imported into the same document. The text of a result box is checked
// straight after runCommand returns, so the handlers for its dialogs and the answers of m_chooser
// must be in place before the command runs. Every handler goes through ModalDriver, whose timeouts
// are cleared in init and checked in cleanup.
class TestInterchangeWindow : public QObject
{
    Q_OBJECT

private:
    // Declared before m_settings, so it is destroyed after it: the folder outlives the store whose
    // file lies in it.
    QTemporaryDir m_dir;
    std::unique_ptr<SettingsStore> m_settings;
    FakeFileChooser m_chooser;
    FixedClock m_clock{QDate(2024, 6, 15)};

    QString path(const QString& name) const { return m_dir.filePath(name); }
    // The handler keeps the pointer and writes through it when the box opens, so the string must
    // still exist then.
    static void expectResult(QString* text)
    {
        ModalDriver::whenModal(QStringLiteral("interchangeResult"), [text](QWidget* box) {
            *text = ModalDriver::boxText(box);
            // The text is read first, as the click dismisses the box.
            ModalDriver::clickOk(box);
        });
    }

private slots:
    void init()
    {
        ModalDriver::resetTimeouts();
        m_settings = std::make_unique<SettingsStore>(path(QStringLiteral("settings.ini")));
        // The folder lasts as long as the test object, so settings.ini could carry values from one
        // test function to the next.
        m_settings->removeSection(QStringLiteral("Settings"));
    }
    // Makes the test fail if a timeout was recorded since init.
    void cleanup() { QVERIFY(!ModalDriver::modalTimedOut()); }

    // The selection out as one vCard 3.0 file and as LDIF, through the window's own file
    // dialogs and question box, then the cards back in: the list shows them.
    void outAndBackIn()
    {
        auto window = WindowFixture::openWindow(*m_settings, m_chooser, m_clock,
                                                WindowFixture::writeSmallFile(path(QStringLiteral("petit.zka"))));
        CGfxListControl* list = window->panel()->listView().list();
        window->selectContact(0);
        list->setFocus();
        QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(list->selectedRows().size(), 5);

        QString result;
        m_chooser.answers = {path(QStringLiteral("tous.vcf"))};
        ModalDriver::whenModal(QStringLiteral("CExportCartesVisiteDlg"), [&](QWidget* dlg) {
            auto* form = dlg->findChild<QComboBox*>(QStringLiteral("form"));
            form->setFocus();
            // One step down the list picks the 3.0 form, which the count of VERSION:3.0 lines
            // confirms.
            QTest::keyClick(form, Qt::Key_Down);
            auto* onlyWithEmail = dlg->findChild<QCheckBox*>(QStringLiteral("onlyWithEmail"));
            // Space toggles the box, so it is pressed only when ticked; the box ends unticked
            // either way.
            if (onlyWithEmail->isChecked())
                QTest::keyClick(onlyWithEmail, Qt::Key_Space);
            // Registered from inside the first handler, before the key press that starts the
            // export and leads to the result box.
            expectResult(&result);
            QTest::keyClick(dlg->findChild<QPushButton*>(QStringLiteral("export")), Qt::Key_Space);
        });
        QVERIFY(window->runCommand(Cmd::ExportVCard));
        QVERIFY2(result.contains(QStringLiteral("5 abonné(s)")), qPrintable(result));
        const QByteArray cards = TestFiles::read(path(QStringLiteral("tous.vcf")));
        QCOMPARE(cards.count("VERSION:3.0"), 5);

        // The name has no extension, yet carnet.ldif is expected on disk: the export has to add
        // it.
        m_chooser.answers = {path(QStringLiteral("carnet"))};
        ModalDriver::answer(QStringLiteral("prompt1093"), true);
        expectResult(&result);
        QVERIFY(window->runCommand(Cmd::ExportLdif));
        QVERIFY(QFile::exists(path(QStringLiteral("carnet.ldif"))));
        QVERIFY2(result.contains(QStringLiteral("entrée(s)")), qPrintable(result));

        ModalDriver::whenModal(QStringLiteral("cardFilesDialog"), [&](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            // The name typed below is relative, so the dialog must already stand in the test
            // folder.
            dialog->setDirectory(m_dir.path());
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QApplication::setActiveWindow(dialog);
            typeInto(name, QStringLiteral("tous.vcf"));
            expectResult(&result);
            QTest::keyClick(name, Qt::Key_Return);
        });
        QVERIFY(window->runCommand(Cmd::ImportVCard));
        QVERIFY2(result.contains(QStringLiteral("5 abonné(s) importé(s)")), qPrintable(result));
        // The five imported cards join the five contacts they came from, 5 + 5 = 10: nothing is
        // merged or replaced.
        QCOMPARE(window->document().contacts.size(), 10);
        QVERIFY(window->document().modified);
        QCOMPARE(list->rowCount(), 10);

        // The import left the document marked as modified; the mark is cleared so that the window
        // closes as an unchanged one.
        window->document().modified = false;
        window->close();
    }
};

ZORVIK_TEST_MAIN(TestInterchangeWindow)
#include "tst_interchangewindow.moc"
