// Qt's own dialogs in the French interface: Qt's French translations and the texts of the print
// dialogs they leave in English.
#include "common/QtFrenchTexts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QTest>
#include "TestMain.h"

class TestQtFrenchTexts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(QtFrenchTexts::install(*qApp), "qt6-translations-l10n is not installed");
    }

    void translations_data()
    {
        QTest::addColumn<QByteArray>("context");
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QString>("french");
        // From Qt's file.
        QTest::newRow("print") << QByteArray("QPrintDialog") << QByteArray("Print") << QStringLiteral("Imprimer");
        QTest::newRow("save as") << QByteArray("QFileDialog") << QByteArray("Save As") << QStringLiteral("Enregistrer sous");
        // From the supplement.
        QTest::newRow("printer properties") << QByteArray("QPrintPropertiesDialog") << QByteArray("Printer Properties")
                                            << QStringLiteral("Propriétés de l'imprimante");
        QTest::newRow("advanced") << QByteArray("QPrintPropertiesWidget") << QByteArray("Advanced") << QStringLiteral("Avancé");
        QTest::newRow("unknown") << QByteArray("QPrintDialog") << QByteArray("unknown") << QStringLiteral("inconnu");
    }

    void translations()
    {
        QFETCH(QByteArray, context);
        QFETCH(QByteArray, source);
        QFETCH(QString, french);
        QCOMPARE(QCoreApplication::translate(context.constData(), source.constData()), french);
    }

    // The print dialog as the user meets it: none of its labels and buttons in English.
    void printDialogSpeaksFrench()
    {
        QPrinter printer;
        QPrintDialog dialog(&printer);
        dialog.show();
        // Words that French would not keep as they are.
        const QStringList english{QStringLiteral("Print"),   QStringLiteral("Cancel"),  QStringLiteral("Properties"),
                                  QStringLiteral("Printer"), QStringLiteral("Collate"), QStringLiteral("Reverse"),
                                  QStringLiteral("unknown"), QStringLiteral("Name"),    QStringLiteral("Location")};
        QStringList found;
        for (QLabel* label : dialog.findChildren<QLabel*>())
            if (english.contains(label->text().remove(u'&').remove(u':').trimmed()))
                found.append(label->text());
        for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
            if (english.contains(button->text().remove(u'&').trimmed()))
                found.append(button->text());
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u'|')));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Imprimer"));
    }
};

ZORVIK_TEST_MAIN(TestQtFrenchTexts)
#include "tst_qtfrenchtexts.moc"
