/*
 * Checks how Voice recognises, loads and saves wave files. The header helper builds 20-byte RIFF
 * starts with a chosen kind, and the data tables vary them one property at a time. Files go into
 * one folder shared by the whole class, so a test that reuses a name must truncate the old
 * content.
 */
#include "media/Voice.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include "TestMain.h"

namespace {

// kind must supply at least 8 characters, as append copies exactly 8. The result is 8 + 8 + 4 = 20
// bytes, the shortest length accepted here.
QByteArray header(const char* kind)
{
    QByteArray h("RIFF\x24\x00\x00\x00", 8);
    h.append(kind, 8);
    h.append("\x10\x00\x00\x00", 4);
    return h;
}

} // namespace

class TestVoice : public QObject
{
    Q_OBJECT

private slots:
    void isWave_data();
    void isWave();
    void loadRefusals_data();
    void loadRefusals();
    void loadWhole();
    void shippedStartFile();
    void saveUnchanged();
    void saveIntoMissingFolder();

private:
    QTemporaryDir m_dir;
};

void TestVoice::isWave_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("wave");
    QTest::newRow("header") << header("WAVEfmt ") << true;
    QTest::newRow("19 bytes") << header("WAVEfmt ").left(19) << false;
    QTest::newRow("avi") << header("AVI LIST") << false;
    QTest::newRow("webp") << header("WEBPVP8 ") << false;
    // The space after fmt is part of the match; an underscore in its place is enough to refuse.
    QTest::newRow("no space") << header("WAVEfmt_") << false;
    // 20 bytes long and different only in the fourth letter.
    QTest::newRow("rifx") << QByteArray("RIFX").append(header("WAVEfmt ").mid(4)) << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestVoice::isWave()
{
    QFETCH(QByteArray, bytes);
    QTEST(Voice::isWave(bytes), "wave");
}

void TestVoice::loadRefusals_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("19-byte .wav") << header("WAVEfmt ").left(19);
    // At 120 bytes this is long enough, so it is refused for its kind and not for its length.
    QTest::newRow("other RIFF") << header("AVI LIST") + QByteArray(100, '\0');
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("text") << QByteArray("bonjour tout le monde, ceci n'est pas un son");
}

void TestVoice::loadRefusals()
{
    QFETCH(QByteArray, bytes);
    const QString path = m_dir.filePath(QStringLiteral("x.wav"));
    QFile f(path);
    // The rows share x.wav, so Truncate keeps a longer earlier row from leaving bytes behind a
    // shorter one.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    QVERIFY(!Voice::load(path));
    QVERIFY(!Voice::fileLooksLikeWave(path));
}

void TestVoice::loadWhole()
{
    // 90 bytes in all. Comparing the full array shows that load returns the data after the header
    // too.
    const QByteArray bytes = header("WAVEfmt ") + QByteArray(70, '\x7F');
    const QString path = m_dir.filePath(QStringLiteral("ok.wav"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    QCOMPARE(Voice::load(path), std::optional(bytes));
    QVERIFY(Voice::fileLooksLikeWave(path));
    // A missing file gives an empty optional, just like a file that is refused.
    QVERIFY(!Voice::load(m_dir.filePath(QStringLiteral("missing.wav"))));
}

// The recorder starts from this file: it must be a real, loadable wave.
void TestVoice::shippedStartFile()
{
    const std::optional<QByteArray> start = Voice::load(QStringLiteral(ZORVIK_SOURCE_DATA_DIR "/Sonbegin.wav"));
    QVERIFY(start.has_value());
    QVERIFY(start->size() < 64 * 1024);
}

void TestVoice::saveUnchanged()
{
    const QByteArray bytes = header("WAVEfmt ") + QByteArray("\x00\x01\x02\xFF", 4);
    const QString path = m_dir.filePath(QStringLiteral("saved.wav"));
    QVERIFY(Voice::save(path, bytes));
    // The second save is shorter, 22 bytes against 24, so the file must be cut and not just
    // overwritten from the start. The comparison then covers exact bytes, zeros included.
    QVERIFY(Voice::save(path, bytes.left(22)));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), bytes.left(22));
}

// save reports failure by returning false when the folder doesn't exist.
void TestVoice::saveIntoMissingFolder()
{
    QVERIFY(!Voice::save(m_dir.filePath(QStringLiteral("no/such/folder/v.wav")), header("WAVEfmt ")));
}

ZORVIK_TEST_GUILESS_MAIN(TestVoice)
#include "tst_voice.moc"
