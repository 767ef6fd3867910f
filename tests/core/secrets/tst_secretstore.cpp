/*
 * Runs SecretStore's write, read and remove, first blocking and then asynchronous, against a
 * private session that the one test object owns. Qt Test calls the private slots in the order they
 * are declared, and this suite depends on it: initTestCase() brings up the bus, the first test
 * checks the failures without a keyring and then starts one, and the tests after it need that
 * keyring. They share one service name and one keyring, so a test that adds a secret should pick a
 * key that the others do not use.
 */
#include "secrets/SecretStore.h"

#include "SecretServiceSession_helper.h"

#include <QCoreApplication>
#include <QThread>
#include <optional>
#include <QTest>
#include "TestMain.h"

// The store against a real Secret Service (gnome-keyring) on a private bus. The first test runs
// before the keyring starts: a desktop without one must get a clear failure, and no secret may
// land anywhere in clear.
class tst_SecretStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void withoutKeyringNothingIsWrittenInClear();
    void writeReadRemove();
    void secretsAreKeptApartByServiceAndKey();
    void textsSurviveAsWritten_data();
    void textsSurviveAsWritten();
    void asyncCallsAnswerInTheCallersThread();
    void asyncCallbackIsDroppedWithItsContext();
    void cleanupTestCase();

private:
    // Shared by the whole run: initTestCase() starts its bus, the first test its keyring, and
    // cleanupTestCase() stops it.
    SecretServiceSession m_session;
    const QString m_service = QStringLiteral("ZorvikTest");
};

// Starts the bus alone. Starting the keyring here as well would leave the first test nothing to
// check.
void tst_SecretStore::initTestCase()
{
    const QString error = m_session.startBus();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    m_session.enter();
}

void tst_SecretStore::withoutKeyringNothingIsWrittenInClear()
{
    // Held as bytes because homeContains() looks for bytes; it is plain ASCII, so the conversion
    // to QString for the store loses nothing.
    const QByteArray secret = "no-keyring-Secret-7301";
    const SecretStore::Result written = SecretStore::write(m_service, QStringLiteral("alice"),
                                                           QString::fromLatin1(secret), 15000);
    QVERIFY(!written.ok());
    QCOMPARE(written.status, SecretStore::Status::Unavailable);
    QVERIFY(!SecretStore::message(written).isEmpty());
    QVERIFY(!SecretStore::message(written).contains(QString::fromLatin1(secret)));
    QVERIFY(!m_session.homeContains(secret));

    const SecretStore::Result read = SecretStore::read(m_service, QStringLiteral("alice"), 15000);
    QVERIFY(!read.ok());
    QVERIFY(read.value.isEmpty());

    // From here on the desktop has its keyring.
    const QString error = m_session.startKeyring();
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void tst_SecretStore::writeReadRemove()
{
    // The key holds colons, an at sign and slashes, which the store has to take as ordinary text.
    const QString key = QStringLiteral("carddav:bob@https://example.invalid/dav/");
    QVERIFY(SecretStore::write(m_service, key, QStringLiteral("first")).ok());
    SecretStore::Result read = SecretStore::read(m_service, key);
    QVERIFY(read.ok());
    QCOMPARE(read.value, QStringLiteral("first"));

    // A second write replaces the first.
    QVERIFY(SecretStore::write(m_service, key, QStringLiteral("second")).ok());
    QCOMPARE(SecretStore::read(m_service, key).value, QStringLiteral("second"));

    QVERIFY(SecretStore::remove(m_service, key).ok());
    read = SecretStore::read(m_service, key);
    QCOMPARE(read.status, SecretStore::Status::NotFound);
    // A missing secret is told by its status: the value is empty, yet there is still a message to
    // show.
    QVERIFY(read.value.isEmpty());
    QVERIFY(!SecretStore::message(read).isEmpty());
    // Removing again is no failure: the store is as asked.
    QVERIFY(SecretStore::remove(m_service, key).ok());
    QVERIFY(!m_session.homeContains("second"));
}

void tst_SecretStore::secretsAreKeptApartByServiceAndKey()
{
    QVERIFY(SecretStore::write(m_service, QStringLiteral("k1"), QStringLiteral("one")).ok());
    QVERIFY(SecretStore::write(m_service, QStringLiteral("k2"), QStringLiteral("two")).ok());
    // The same key under a service whose name merely begins with the first one's. A lookup by key
    // alone, or by the start of the service name, would mix up "one" and "three".
    QVERIFY(SecretStore::write(m_service + QStringLiteral("Other"), QStringLiteral("k1"), QStringLiteral("three")).ok());
    QCOMPARE(SecretStore::read(m_service, QStringLiteral("k1")).value, QStringLiteral("one"));
    QCOMPARE(SecretStore::read(m_service, QStringLiteral("k2")).value, QStringLiteral("two"));
    QCOMPARE(SecretStore::read(m_service + QStringLiteral("Other"), QStringLiteral("k1")).value, QStringLiteral("three"));
    QVERIFY(SecretStore::remove(m_service, QStringLiteral("k1")).ok());
    QCOMPARE(SecretStore::read(m_service, QStringLiteral("k1")).status, SecretStore::Status::NotFound);
    QCOMPARE(SecretStore::read(m_service, QStringLiteral("k2")).value, QStringLiteral("two"));
}

void tst_SecretStore::textsSurviveAsWritten_data()
{
    QTest::addColumn<QString>("secret");
    QTest::newRow("accents and symbols") << QStringLiteral("mötdepàsse €·ß;:\"'\\");
    // The key symbol takes two UTF-16 units in a QString, so a conversion that works unit by unit
    // would break it.
    QTest::newRow("outside the BMP") << QStringLiteral("clé 🔑 ключ");
    QTest::newRow("spaces kept") << QStringLiteral("  lead and trail  ");
    QTest::newRow("long") << QString(4000, u'x');
}

// The rows write to the same key, so each one also replaces the text left by the row before it.
void tst_SecretStore::textsSurviveAsWritten()
{
    QFETCH(QString, secret);
    QVERIFY(SecretStore::write(m_service, QStringLiteral("text"), secret).ok());
    QCOMPARE(SecretStore::read(m_service, QStringLiteral("text")).value, secret);
}

void tst_SecretStore::asyncCallsAnswerInTheCallersThread()
{
    QObject context;
    bool written = false;
    SecretStore::writeAsync(m_service, QStringLiteral("async"), QStringLiteral("later"), &context,
                            [&written](const SecretStore::Result& r) { written = r.ok(); });
    // Waiting this way keeps the event loop running, which lets the callback be delivered. The
    // flag stays false for a failed write too, so a failure shows as a wait that runs out after 15
    // seconds.
    QVERIFY(QTest::qWaitFor([&written] { return written; }, 15000));

    // Empty until the callback has run, which tells "no answer yet" from an answer that reports a
    // failure.
    std::optional<SecretStore::Result> read;
    SecretStore::readAsync(m_service, QStringLiteral("async"), &context, [&read, this](const SecretStore::Result& r) {
        // A failed comparison leaves the lambda only; the result then stays empty and the wait
        // below fails as well.
        QCOMPARE(QThread::currentThread(), thread());
        read = r;
    });
    QVERIFY(QTest::qWaitFor([&read] { return read.has_value(); }, 15000));
    QVERIFY(read->ok());
    QCOMPARE(read->value, QStringLiteral("later"));

    std::optional<SecretStore::Result> removed;
    SecretStore::removeAsync(m_service, QStringLiteral("async"), &context,
                             [&removed](const SecretStore::Result& r) { removed = r; });
    QVERIFY(QTest::qWaitFor([&removed] { return removed.has_value(); }, 15000));
    QVERIFY(removed->ok());
}

void tst_SecretStore::asyncCallbackIsDroppedWithItsContext()
{
    bool called = false;
    auto* context = new QObject;
    SecretStore::writeAsync(m_service, QStringLiteral("dropped"), QStringLiteral("v"), context,
                            [&called](const SecretStore::Result&) { called = true; });
    // The context goes before this test has given the event loop a turn, while the answer may
    // still be on its way.
    delete context;
    // The write itself still completes; a later synchronous read proves the store answered.
    QCOMPARE(SecretStore::read(m_service, QStringLiteral("dropped")).value, QStringLiteral("v"));
    // Gives a callback that is still queued its chance to run; without this turn the check below
    // could pass merely because nothing had been delivered yet.
    QCoreApplication::processEvents();
    QVERIFY(!called);
}

void tst_SecretStore::cleanupTestCase()
{
    m_session.stop();
}

ZORVIK_TEST_GUILESS_MAIN(tst_SecretStore)
#include "tst_secretstore.moc"
