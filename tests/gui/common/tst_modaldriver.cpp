// The modal driver never lets a test hang on a dialog.
#include "ModalDriver.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QtTest>
#include "TestMain.h"

class TestModalDriver : public QObject
{
    Q_OBJECT

private slots:
    void init() { ModalDriver::resetTimeouts(); }

    void answersTheNamedDialog()
    {
        QDialog dialog;
        dialog.setObjectName(QStringLiteral("Essai"));
        QString seen;
        ModalDriver::whenModal(QStringLiteral("Essai"), [&seen](QWidget* w) {
            seen = w->objectName();
            ModalDriver::clickOk(w);
        });
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QCOMPARE(seen, QStringLiteral("Essai"));
        QVERIFY(!ModalDriver::modalTimedOut());
    }

    void aDialogThatNeverAppearsIsReported()
    {
        QDialog other;
        other.setObjectName(QStringLiteral("Autre"));
        ModalDriver::whenModal(QStringLiteral("Absent"), [](QWidget* w) { ModalDriver::clickOk(w); }, 200);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(other.exec(), int(QDialog::Rejected)); // closed so that the test goes on
        QVERIFY(ModalDriver::modalTimedOut());
        QVERIFY(clock.elapsed() < 3000);
    }

    // An action that returns without closing its dialog (as a failed check inside it does) must
    // not keep the test in exec(): the dialog is closed and the test fails.
    void aDialogLeftOpenIsClosed()
    {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Zorvik"), QStringLiteral("?"),
                        QMessageBox::Yes | QMessageBox::No);
        box.setObjectName(QStringLiteral("prompt1"));
        ModalDriver::whenModal(QStringLiteral("prompt1"), [](QWidget*) {});
        QElapsedTimer clock;
        clock.start();
        QEXPECT_FAIL("", "the driver fails a test that leaves a dialog open", Continue);
        box.exec();
        QVERIFY(clock.elapsed() < 5000);
        QVERIFY(!box.isVisible());
    }
};

ZORVIK_TEST_MAIN(TestModalDriver)
#include "tst_modaldriver.moc"
