// The contact file read in advance at start is handed over only when it is the file opened,
// read whole, and unchanged since; otherwise the usual read runs.

#include "data/ContactFile.h"
#include "data/ContactFilePreload.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include "TestMain.h"

namespace {

ContactDocument document(int count, const QString& firstName)
{
    ContactDocument doc;
    for (int i = 0; i < count; ++i) {
        CAbonne c;
        c.name = QStringLiteral("Nom%1").arg(i, 4, 10, QLatin1Char('0'));
        c.firstName = firstName;
        doc.contacts.append(c);
    }
    return doc;
}

QStringList names(const ContactDocument& doc)
{
    QStringList result;
    for (const CAbonne& c : doc.contacts)
        result.append(c.name + u' ' + c.firstName);
    return result;
}

} // namespace

class TestContactFilePreload : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    void handsOverTheFileItWasAskedFor_data()
    {
        QTest::addColumn<int>("contacts");
        QTest::addColumn<int>("voiceBytes");
        QTest::newRow("no contact") << 0 << 0;
        QTest::newRow("one run of contacts") << 50 << 0;
        // Enough runs that the taking thread finds some left to decode.
        QTest::newRow("many runs") << 6000 << 0;
        // Large enough to be read onto large pages.
        QTest::newRow("large file") << 300 << 20000;
    }

    void handsOverTheFileItWasAskedFor()
    {
        QFETCH(int, contacts);
        QFETCH(int, voiceBytes);
        const QString path = m_dir.filePath(QStringLiteral("a%1.zka").arg(contacts));
        ContactDocument written = document(contacts, QStringLiteral("Anne"));
        for (CAbonne& c : written.contacts)
            c.voice = QByteArray(voiceBytes, 'v');
        QCOMPARE(ContactFile::save(path, written), ContactFile::Result::Ok);
        ContactFilePreload::start(path);
        const auto taken = ContactFilePreload::take(path);
        QVERIFY(taken);
        ContactDocument expected;
        QCOMPARE(ContactFile::load(path, expected), ContactFile::Result::Ok);
        QCOMPARE(names(*taken), names(expected));
        QVERIFY(taken->contacts == expected.contacts);
        // Taken once: a later open reads the file again.
        QVERIFY(!ContactFilePreload::take(path));
    }

    void nothingToTakeElseWhere_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("never started") << "none";
        QTest::newRow("another file opened") << "other";
        QTest::newRow("file changed since") << "changed";
        QTest::newRow("damaged file") << "damaged";
        QTest::newRow("missing file") << "missing";
    }

    void nothingToTakeElseWhere()
    {
        QFETCH(QString, what);
        const QString path = m_dir.filePath(what + QStringLiteral(".zka"));
        QCOMPARE(ContactFile::save(path, document(20, QStringLiteral("Luc"))), ContactFile::Result::Ok);
        QString opened = path;
        if (what == QLatin1String("missing"))
            QVERIFY(QFile::remove(path));
        if (what == QLatin1String("damaged")) {
            QFile file(path);
            QVERIFY(file.resize(file.size() / 2));
        }
        if (what != QLatin1String("none"))
            ContactFilePreload::start(path);
        if (what == QLatin1String("other")) {
            opened = m_dir.filePath(QStringLiteral("autre.zka"));
            QCOMPARE(ContactFile::save(opened, document(3, QStringLiteral("Zoé"))), ContactFile::Result::Ok);
        }
        if (what == QLatin1String("changed")) {
            // Let the read end first, then change the file as another program would.
            QTest::qWait(200);
            QTest::qSleep(20); // a new modification time even on coarse clocks
            QCOMPARE(ContactFile::save(path, document(21, QStringLiteral("Luc"))), ContactFile::Result::Ok);
        }
        QVERIFY(!ContactFilePreload::take(opened));
        // Nothing is left waiting for the next open either.
        QVERIFY(!ContactFilePreload::take(path));
    }
};

ZORVIK_TEST_GUILESS_MAIN(TestContactFilePreload)
#include "tst_contactfilepreload.moc"
