// The sync command works on the file: a document never saved is refused with a warning.
#include "FakeCommandHost.h"
#include "ModalDriver.h"

#include "app/SettingsStore.h"
#include "app/StringTable.h"
#include "common/ModalGuard.h"
#include "data/CAbonne.h"
#include "sync/SyncFeature.h"

#include <QTemporaryDir>
#include <QtTest>
#include "TestMain.h"

class TestSyncFeature : public QObject
{
    Q_OBJECT

private slots:
    void aDocumentNeverSavedIsRefused()
    {
        QTemporaryDir dir;
        SettingsStore settings(dir.filePath(QStringLiteral("s.ini")));
        FakeCommandHost host(settings);
        SyncFeature::registerCommands(host.registry());
        CAbonne contact;
        contact.name = QStringLiteral("Dupont");
        host.document().insertContact(contact);

        QString shown;
        bool guarded = false;
        // Set before the command runs, because shown and guarded are checked as soon as run
        // returns. Inside the handler the box is still open, the one moment when the guard can be
        // seen active; the click on OK then closes the box.
        ModalDriver::whenModal(QStringLiteral("prompt20329"), [&](QWidget* box) {
            shown = ModalDriver::boxText(box);
            guarded = ModalGuard::instance().isActive();
            ModalDriver::clickOk(box);
        });
        QVERIFY(host.run(SyncFeature::SyncCommand));
        QCOMPARE(shown, StringTable::text(20329));
        QVERIFY(guarded);
        // The refusal leaves no trace: the host has recorded no change, and the document still has
        // no path, so the command did not save the file by itself to get one.
        QVERIFY(host.changes.isEmpty());
        QVERIFY(host.session().document().path.isEmpty());
        QVERIFY(!ModalDriver::modalTimedOut());
    }
};

ZORVIK_TEST_MAIN(TestSyncFeature)
#include "tst_syncfeature.moc"
