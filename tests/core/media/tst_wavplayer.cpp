/*
 * Checks how a wave's bytes are read into validity, PCM flag and duration, and when the player
 * refuses to play. The helpers build small waves in memory, wave() using putWord() and putDword()
 * for the little-endian header fields; format_data() feeds these and the generated tones to
 * format(). The last two tests call play() itself, one of them with a replaced output check that
 * belongs to the class, not to one player, and so has to be put back.
 */
#include "media/WavPlayer.h"
#include "telephony/ToneSounds.h"

#include <QTest>
#include <QtEndian>
#include "TestMain.h"

namespace {

void putWord(QByteArray& b, quint16 v)
{
    char raw[2];
    qToLittleEndian(v, raw);
    b.append(raw, 2);
}

void putDword(QByteArray& b, quint32 v)
{
    char raw[4];
    qToLittleEndian(v, raw);
    b.append(raw, 4);
}

// A wave with the given format tag, an odd-sized chunk before the samples, and dataSize bytes of
// samples announced (fewer may follow).
QByteArray wave(quint16 formatTag, quint32 byteRate, quint32 dataSize, qsizetype present)
{
    QByteArray b("RIFF");
    // The RIFF size stays 0, so the rows built here and expected to be valid also show that
    // formatOf() does not depend on it.
    putDword(b, 0);
    b += "WAVEfmt ";
    putDword(b, 16);
    putWord(b, formatTag);
    putWord(b, 1);
    putDword(b, byteRate);
    putDword(b, byteRate);
    putWord(b, 1);
    putWord(b, 8);
    b += "LIST";
    putDword(b, 3);
    // The announced 3 leaves out the pad byte: a reader stepping on by 3 instead of 4 would look
    // for the data chunk one byte early.
    b += "abc";
    b += '\0'; // the pad byte of an odd chunk
    b += "data";
    putDword(b, dataSize);
    b += QByteArray(present, '\x80');
    return b;
}

} // namespace

class TestWavPlayer : public QObject
{
    Q_OBJECT
private slots:
    void format_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("pcm");
        QTest::addColumn<int>("durationMs");
        QTest::newRow("touch tone") << ToneSounds::dtmf(u'5') << true << true
                                    << ToneSounds::durationMs(ToneSounds::dtmf(u'5'));
        QTest::newRow("alarm") << ToneSounds::alarm() << true << true << ToneSounds::durationMs(ToneSounds::alarm());
        QTest::newRow("chunks before the samples") << wave(1, 8000, 4000, 4000) << true << true << 500;
        // A recorder that stopped early: only the samples there count.
        QTest::newRow("samples cut short") << wave(1, 8000, 80000, 800) << true << true << 100;
        // 1625 bytes at 1625 a second would make 1000 ms, but without PCM the duration has to stay
        // 0.
        QTest::newRow("compressed (GSM)") << wave(0x31, 1625, 1625, 1625) << true << false << 0;
        // A zero rate has to give duration 0 instead of a division by zero.
        QTest::newRow("no byte rate") << wave(1, 0, 100, 100) << true << true << 0;
        // The length is passed because the text holds zero bytes, the first of which would
        // otherwise end it after RIFF.
        QTest::newRow("not a wave") << QByteArray("RIFF\0\0\0\0AVI LIST", 16) << false << false << 0;
        QTest::newRow("header only") << QByteArray("RIFF\0\0\0\0WAVE", 12) << false << false << 0;
        // The format body starts at byte 20 and needs 16 bytes; 30 leaves 10 of them.
        QTest::newRow("format chunk cut") << wave(1, 8000, 10, 10).left(30) << false << false << 0;
        QTest::newRow("empty") << QByteArray() << false << false << 0;
    }

    void format()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, valid);
        QFETCH(bool, pcm);
        QFETCH(int, durationMs);
        const WavPlayer::Format f = WavPlayer::formatOf(bytes);
        QCOMPARE(f.valid, valid);
        QCOMPARE(f.pcm, pcm);
        QCOMPARE(f.durationMs, durationMs);
    }

    void withoutOutputNothingPlays()
    {
        WavPlayer::setOutputCheck([] { return false; });
        WavPlayer player;
        QVERIFY(!player.play(ToneSounds::alarm()));
        QVERIFY(!player.play(wave(0x31, 1625, 1625, 1625)));
        QVERIFY(!player.isPlaying());
        player.stop();
        WavPlayer::setOutputCheck({});
    }

    void emptyOrDamagedWaveIsRefused()
    {
        WavPlayer player;
        QVERIFY(!player.play(QByteArray()));
        QVERIFY(!player.isPlaying());
    }
};

ZORVIK_TEST_GUILESS_MAIN(TestWavPlayer)
#include "tst_wavplayer.moc"
