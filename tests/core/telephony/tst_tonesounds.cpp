/*
 * Checks the WAV bytes that ToneSounds builds for telephone keys and for the alarm. parse() turns
 * the bytes into a Wave, and the tests compare its format fields and samples with fixed numbers.
 * goertzel() then measures how strong single frequencies are, so a test can tell which tones sound
 * without comparing every byte. A header that parse() refuses gives an empty Wave, which fails the
 * first comparison of the test using it.
 */
#include "telephony/ToneSounds.h"

#include <QtEndian>
#include <QtTest>

#include <cmath>
#include <numbers>
#include "TestMain.h"

namespace {

// The four lower tones come first, then the four higher ones; powers[] in dtmf() follows the same
// index order.
const int kDtmf[8] = {697, 770, 852, 941, 1209, 1336, 1477, 1633};

struct Wave
{
    int channels = 0;
    int rate = 0;
    int bits = 0;
    QByteArray samples;
};

// Accepts just a plain 44-byte header: the size at offset 4 must be the whole length minus 8, the
// format code at 20 must be 1 (PCM) and the data chunk must start at 36. Otherwise the fields keep
// their zeros.
Wave parse(const QByteArray& bytes)
{
    Wave w;
    if (bytes.size() < 44 || !bytes.startsWith("RIFF") || bytes.mid(8, 8) != "WAVEfmt ")
        return w;
    const char* d = bytes.constData();
    if (qFromLittleEndian<quint32>(d + 4) != quint32(bytes.size() - 8) ||
        qFromLittleEndian<quint16>(d + 20) != 1 || bytes.mid(36, 4) != "data")
        return w;
    w.channels = qFromLittleEndian<quint16>(d + 22);
    w.rate = int(qFromLittleEndian<quint32>(d + 24));
    w.bits = qFromLittleEndian<quint16>(d + 34);
    // mid() stops at the end of the array, so a declared size beyond it yields fewer samples and
    // shows in the size checks.
    w.samples = bytes.mid(44, qFromLittleEndian<quint32>(d + 40));
    return w;
}

// The power of one frequency in the samples (8-bit unsigned, centred on 128).
double goertzel(const QByteArray& samples, int count, double frequency, int rate)
{
    // One cosine per frequency drives the recurrence, which keeps just the last two values. count
    // must not exceed the number of samples.
    const double coefficient = 2.0 * std::cos(2.0 * std::numbers::pi * frequency / rate);
    double s1 = 0;
    double s2 = 0;
    for (int n = 0; n < count; ++n) {
        const double s = (static_cast<unsigned char>(samples[n]) - 128.0) + coefficient * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    // Not scaled by count: compare powers only when they were taken over the same number of
    // samples.
    return s1 * s1 + s2 * s2 - coefficient * s1 * s2;
}

} // namespace

class TestToneSounds : public QObject
{
    Q_OBJECT

private slots:
    void dtmf_data()
    {
        QTest::addColumn<QChar>("key");
        QTest::addColumn<int>("low");
        QTest::addColumn<int>("high");
        const struct
        {
            char16_t key;
            int low;
            int high;
        } rows[] = {{u'1', 697, 1209}, {u'2', 697, 1336}, {u'3', 697, 1477}, {u'4', 770, 1209},
                    {u'5', 770, 1336}, {u'6', 770, 1477}, {u'7', 852, 1209}, {u'8', 852, 1336},
                    {u'9', 852, 1477}, {u'0', 941, 1336}, {u'*', 941, 1209}, {u'#', 941, 1477},
                    {u'A', 697, 1633}, {u'B', 770, 1633}, {u'C', 852, 1633}, {u'D', 941, 1633},
                    {u'a', 697, 1633}, {u'd', 941, 1633}};
        for (const auto& row : rows)
            QTest::newRow(QString(QChar(row.key)).toUtf8().constData())
                << QChar(row.key) << row.low << row.high;
    }

    void dtmf()
    {
        QFETCH(QChar, key);
        QFETCH(int, low);
        QFETCH(int, high);
        const Wave w = parse(ToneSounds::dtmf(key));
        QCOMPARE(w.channels, 1);
        QCOMPARE(w.rate, 11025);
        QCOMPARE(w.bits, 8);
        QCOMPARE(w.samples.size(), 2645);

        // The first sample is the formula at n = 0: 128 exactly; the tail is silence.
        QCOMPARE(static_cast<unsigned char>(w.samples[0]), 128);
        // 1983 samples of tone and 662 of silence make up the 2645.
        QCOMPARE(w.samples.mid(1983), QByteArray(662, char(128)));
        // One sample inside the tone pins amplitude and phase. For key 1: 128 + 63.75 * (0.353 -
        // 0.994) = 87.16, so the byte is 87.
        const double n = 7;
        const double expected = 128 + 63.75 * (std::sin(2 * std::numbers::pi * low * n / 11025) +
                                               std::sin(2 * std::numbers::pi * high * n / 11025));
        QCOMPARE(int(static_cast<unsigned char>(w.samples[7])), int(std::lround(expected)));

        double powers[8];
        // Measured over the tone alone, leaving out the silent tail.
        for (int i = 0; i < 8; ++i)
            powers[i] = goertzel(w.samples, 1983, kDtmf[i], 11025);
        // find() minus the start of the table gives the index, so low and high must both be in
        // kDtmf. The weaker of the two wanted tones sets the bar for the other six.
        const double weakest = std::min(powers[std::find(kDtmf, kDtmf + 8, low) - kDtmf],
                                        powers[std::find(kDtmf, kDtmf + 8, high) - kDtmf]);
        for (int i = 0; i < 8; ++i) {
            if (kDtmf[i] != low && kDtmf[i] != high)
                QVERIFY2(powers[i] < weakest / 100,
                         qPrintable(QStringLiteral("%1 Hz present").arg(kDtmf[i])));
        }
    }

    void silenceAndUnknown()
    {
        for (QChar c : {QChar(u','), QChar(u'~')}) {
            const Wave w = parse(ToneSounds::dtmf(c));
            QCOMPARE(w.rate, 11025);
            QCOMPARE(w.samples, QByteArray(22078, char(128)));
        }
        QVERIFY(ToneSounds::dtmf(u'E').isEmpty());
        QVERIFY(ToneSounds::dtmf(u'}').isEmpty());
        QVERIFY(!ToneSounds::hasSound(u'x'));
        QVERIFY(ToneSounds::hasSound(u'~'));
        // Whole milliseconds, rounded down: 2645 / 11025 s is 239.9 ms, and 22078 / 11025 s is
        // 2002.5 ms.
        QCOMPARE(ToneSounds::durationMs(ToneSounds::dtmf(u'5')), 239);
        QCOMPARE(ToneSounds::durationMs(ToneSounds::dtmf(u',')), 2002);
        QCOMPARE(ToneSounds::durationMs(QByteArray("RIFF")), 0);
    }

    void alarm()
    {
        const Wave w = parse(ToneSounds::alarm());
        QCOMPARE(w.channels, 1);
        QCOMPARE(w.rate, 22050);
        QCOMPARE(w.bits, 8);
        QCOMPARE(w.samples.size(), 44670);
        QVERIFY(w.samples != QByteArray(44670, char(128)));
        // The first 3969 samples are 180 ms at 22050 Hz; 697 Hz serves as a tone that should be
        // absent.
        QVERIFY(goertzel(w.samples, 3969, 880, 22050) > 100 * goertzel(w.samples, 3969, 697, 22050));
    }
};

ZORVIK_TEST_GUILESS_MAIN(TestToneSounds)
#include "tst_tonesounds.moc"
