/*
 * Checks the help topics, the F1 key and the About box without starting a browser. Topic names are
 * compared with the anchors found in the French and English help documents. F1 presses and link
 * activations are caught by an opener function given to HelpTopics and a handler object given to
 * QDesktopServices, which only record the addresses. Both are set for the whole process, so the
 * tests take them out again before they check what was recorded.
 */
#include "app/DataFolder.h"
#include "app/SettingsStore.h"
#include "help/CAboutDlg.h"
#include "help/HelpTopics.h"
#include "preferences/PreferencesFeature.h"

#include "FakeCommandHost.h"
#include "ModalDriver.h"

#include <QDesktopServices>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include "TestMain.h"

// Receives the addresses the desktop would open.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    // Kept in order of arrival: aboutBox expects the web address first and the mail address
    // second.
    QList<QUrl> urls;
public slots:
    // QDesktopServices finds this slot by the name "open" given as a string, so renaming it or
    // changing its parameter breaks aboutBox at run time, not at compile time.
    void open(const QUrl& url) { urls.append(url); }
};

class TestHelp : public QObject
{
    Q_OBJECT

    static QStringList anchors(const QString& file)
    {
        QFile html(file);
        // An unreadable file gives an empty list, which everyTopicIsAnAnchor reports under the
        // file's name.
        if (!html.open(QIODevice::ReadOnly))
            return {};
        const QString text = QString::fromUtf8(html.readAll());
        QStringList found;
        // Takes double-quoted attributes only. An element that carries the same value as both id
        // and name is listed twice and so fails the duplicate check.
        static const QRegularExpression id(QStringLiteral("\\b(?:id|name)=\"([^\"]+)\""));
        auto it = id.globalMatch(text);
        while (it.hasNext())
            found.append(it.next().captured(1));
        return found;
    }

private slots:
    // Every topic the windows open exists as an anchor of the shipped help documents.
    void everyTopicIsAnAnchor_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("French") << QStringLiteral("ZorvikFrench.html");
        QTest::newRow("English") << QStringLiteral("ZorvikEnglish.html");
    }

    void everyTopicIsAnAnchor()
    {
        QFETCH(QString, file);
        const QStringList topics = {QStringLiteral("Intfce"),           QStringLiteral("MenuEditEdit"),
                                    QStringLiteral("MenuEditNew"),      QStringLiteral("MenuSubEdit"),
                                    QStringLiteral("MenuSubNew"),       QStringLiteral("IntfceSecur"),
                                    QStringLiteral("MenuToolLists"),    QStringLiteral("MenuEditFind"),
                                    QStringLiteral("MenuEditCall"),     QStringLiteral("MenuSubCall"),
                                    QStringLiteral("MenuEditPrnenv"),   QStringLiteral("MenuSubUseaddr"),
                                    QStringLiteral("MenuEditMailPost"), QStringLiteral("MenuEditMailElec"),
                                    QStringLiteral("MenuFileExpVcard"), QStringLiteral("MenuFileExpTxt"),
                                    QStringLiteral("MenuFileImpTxt"),   QStringLiteral("MenuFilePrnSel"),
                                    QStringLiteral("MenuFilePrnParam"), QStringLiteral("MenuToolEnvel"),
                                    QStringLiteral("MenuToolCountry"),  QStringLiteral("MiscinfNumtel"),
                                    QStringLiteral("MenuToolParamtel"), QStringLiteral("MenuToolAlm"),
                                    QStringLiteral("ConfigInternet"),   QStringLiteral("ConfigNum"),
                                    QStringLiteral("ConfigDefs"),       QStringLiteral("ConfigFiles"),
                                    QStringLiteral("ConfigVoice"),      QStringLiteral("ConfigMisc"),
                                    QStringLiteral("MenuToolEnvelEdit"), QStringLiteral("MenuToolSync"),
                                    QStringLiteral("MenuToolDupl"),     QStringLiteral("About")};
        const QStringList found = anchors(QStringLiteral(ZORVIK_SOURCE_DATA_DIR "/Help/") + file);
        QVERIFY2(!found.isEmpty(), qPrintable(file));
        // Gathered first, so that one failure names all missing topics together.
        QStringList missing;
        for (const QString& topic : topics)
            if (!found.contains(topic))
                missing.append(topic);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u' ')));
        // An anchor given twice would open the wrong section.
        QCOMPARE(QSet<QString>(found.begin(), found.end()).size(), found.size());
    }

    void urlIsTheDocumentAtTheAnchor()
    {
        const QUrl url(HelpTopics::url(QStringLiteral("ConfigDefs")));
        QVERIFY(url.isLocalFile());
        // Nothing in this test picks a language, and the French document is expected.
        QCOMPARE(url.toLocalFile(), DataFolder::file(QStringLiteral("Help/ZorvikFrench.html")));
        QCOMPARE(url.fragment(), QStringLiteral("ConfigDefs"));
        // A null topic must leave out the '#' too, since QUrl reports a fragment even when nothing
        // follows that sign.
        QVERIFY(!QUrl(HelpTopics::url(QString())).hasFragment());
        QVERIFY(QFile::exists(HelpTopics::filePath()));
    }

    void attachedDialogOpensItsTopicOnF1()
    {
        QList<QUrl> opened;
        HelpTopics::setOpener([&opened](const QUrl& url) { opened.append(url); });
        QDialog dialog;
        auto* field = new QLineEdit(&dialog);
        bool creating = true;
        // The topic is passed as a function and asked for at each F1, so a dialog that goes from
        // creating to editing opens a different section.
        HelpTopics::attach(&dialog, [&creating] {
            return creating ? QStringLiteral("MenuEditNew") : QStringLiteral("MenuEditEdit");
        });
        dialog.show();
        // Keyboard focus needs an active window, so the test waits for it before giving the field
        // the focus.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        field->setFocus();
        // The key goes to the child field, not to the dialog: help has to work from inside a
        // control.
        QTest::keyClick(field, Qt::Key_F1);
        creating = false;
        QTest::keyClick(field, Qt::Key_F1);
        HelpTopics::setOpener(nullptr);
        QCOMPARE(opened.size(), 2);
        QCOMPARE(opened[0].fragment(), QStringLiteral("MenuEditNew"));
        QCOMPARE(opened[1].fragment(), QStringLiteral("MenuEditEdit"));
    }

    void aboutBox()
    {
        UrlRecorder recorder;
        // Both schemes are diverted before the box exists, and given back while recorder is still
        // alive.
        QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &recorder, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
        {
            CAboutDlg about;
            QCOMPARE(about.windowTitle(), QStringLiteral("A propos de Zorvik"));
            QCOMPARE(about.versionLabel()->text(), QStringLiteral("Zorvik version 2.12"));
            QVERIFY(about.webLink()->text().contains(CAboutDlg::webUrl()));
            // Emitting the label's signal does what a click on the link would do.
            emit about.webLink()->linkActivated(CAboutDlg::webUrl());
            emit about.supportLink()->linkActivated(CAboutDlg::supportUrl());
        }
        QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QCOMPARE(recorder.urls.size(), 2);
        QCOMPARE(recorder.urls[0].scheme(), QStringLiteral("https"));
        QCOMPARE(recorder.urls[1],
                 QUrl(QStringLiteral("mailto:") + QString::fromLatin1(CAboutDlg::SupportAddress)));
    }

    void aboutCommandShowsTheBox()
    {
        QTemporaryDir dir;
        SettingsStore settings(dir.filePath(QStringLiteral("s.ini")));
        FakeCommandHost host(settings);
        PreferencesFeature::registerCommands(host.registry());
        bool shown = false;
        // Arranged before the command runs, because shown is checked directly after run() and the
        // box must have been answered by then.
        ModalDriver::whenModal(QStringLiteral("CAboutDlg"), [&shown](QWidget* w) {
            shown = true;
            ModalDriver::clickOk(w);
        });
        QVERIFY(host.run(Cmd::About));
        QVERIFY(shown);
    }
};

ZORVIK_TEST_MAIN(TestHelp)
#include "tst_help.moc"
