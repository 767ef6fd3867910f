/*
 * Checks how a composed number becomes modem text, a tick count and a timed series of tones, and
 * how a call ends. The text and tick calculations are called directly on plain settings. The call
 * tests start an engine on a fake modem or tone player and then call tick() by hand, so no real
 * time has to pass; tick() turns false at the tick that hangs up. The last tests use the real
 * serial port class, with a pseudo-terminal where a device is needed.
 */
#include "telephony/DialEngine.h"
#include "telephony/SerialModemPort.h"

#include "PseudoTerminal.h"
#include "telephony_helper.h"

#include <QtTest>
#include "TestMain.h"

namespace {

// Only the device is set here; the rest keeps its defaults, so a test changes just the settings it
// is about.
DialSettings modemDefaults()
{
    DialSettings s;
    s.device = DialSettings::Modem;
    return s;
}

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data supplies the rows
// for the slot it is named after. Q_OBJECT in a .cpp file also needs the generated .moc included
// after the class.
class TestDialEngine : public QObject
{
    Q_OBJECT

private slots:
    void modemText_data()
    {
        QTest::addColumn<QString>("composed");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("pause");
        QTest::addColumn<QString>("wait");
        QTest::addColumn<QByteArray>("expected");

        // The expected text is wrapped in QByteArray because Qt Test stores a plain literal as a
        // QString, which would not match the column's type.
        QTest::newRow("defaults") << "01 23,4"
                                  << "ATD"
                                  << "}"
                                  << ","
                                  << "W" << QByteArray("ATD0123,4\r");
        QTest::newRow("filter keeps touch-tone characters") << "+33 (0)1-23.4 a*B#cD"
                                                            << "ATD"
                                                            << "}"
                                                            << ","
                                                            << "W" << QByteArray("ATD3301234a*B#cD\r");
        // A carriage return inside the number would end the command early: the modem would get
        // ATD12 and then a stray 3.
        QTest::newRow("enter in the number is dropped") << "12}3"
                                                        << "ATD"
                                                        << "}"
                                                        << ","
                                                        << "W" << QByteArray("ATD123\r");
        // With an empty suffix nothing ends the text, as no carriage return is added on its own.
        QTest::newRow("other letters dropped") << "1E2xZ"
                                               << "ATD"
                                               << ""
                                               << ","
                                               << "W" << QByteArray("ATD12");
        QTest::newRow("pause and wait translated") << "0,1~2"
                                                   << "ATDT"
                                                   << "}"
                                                   << "P"
                                                   << "@W" << QByteArray("ATDT0P1@W2\r");
        // The inserted pause text holds a wait code and an enter code, yet must not be read for
        // codes again, or the result would be ATD1W, return, 2, return.
        QTest::newRow("pause text not translated again") << "1,2"
                                                         << "ATD"
                                                         << "}"
                                                         << "~}"
                                                         << "W" << QByteArray("ATD1~}2\r");
        // The codes do work in the prefix and suffix: AT}D~ gives AT, return, DW, and ;},} gives a
        // semicolon, return, !, return.
        QTest::newRow("codes in prefix and suffix") << "5"
                                                    << "AT}D~"
                                                    << ";},}"
                                                    << "!"
                                                    << "W" << QByteArray("AT\rDW5;\r!\r");
        QTest::newRow("empty number") << ""
                                      << "ATD"
                                      << "}"
                                      << ","
                                      << "W" << QByteArray("ATD\r");
    }

    void modemText()
    {
        QFETCH(QString, composed);
        QFETCH(QString, prefix);
        QFETCH(QString, suffix);
        QFETCH(QString, pause);
        QFETCH(QString, wait);
        QFETCH(QByteArray, expected);
        DialSettings s = modemDefaults();
        s.modemPrefix = prefix;
        s.modemSuffix = suffix;
        s.modemPause = pause;
        s.modemWaitCarrier = wait;
        QCOMPARE(DialEngine::modemText(composed, s), expected);
    }

    void hangUpText()
    {
        DialSettings s;
        QCOMPARE(DialEngine::hangUpText(s), QByteArray("\r"));
        // Only } is translated in the hang-up text. The comma and tilde go out as they stand,
        // unlike in the dialing text.
        s.modemCancel = QStringLiteral("+++},~ATH0}");
        QCOMPARE(DialEngine::hangUpText(s), QByteArray("+++\r,~ATH0\r"));
    }

    void ticks_data()
    {
        QTest::addColumn<QString>("composed");
        QTest::addColumn<int>("modem");
        QTest::addColumn<int>("sound");
        QTest::addColumn<int>("window");
        // The figures fit a lead of 2000 ms, 250 ms for each of the five digits, 2000 ms for the
        // pause and 1000 ms at the end: 6250 / 50 = 125 ticks. The window leaves out the lead,
        // which is 40 ticks, hence 85.
        QTest::newRow("description example") << "01 23,4" << 125 << 125 << 85;
        QTest::newRow("two digits") << "12" << 70 << 70 << 30;
        QTest::newRow("nothing to dial") << "" << 60 << 60 << 20;
        QTest::newRow("wait counts as a pause") << "1~" << 105 << 105 << 65;
        // The a and the D count like digits and the other two characters add nothing, so the
        // figures equal those of the row for 12.
        QTest::newRow("letters A-D count, others not") << "aDx}" << 70 << 70 << 30;
    }

    void ticks()
    {
        QFETCH(QString, composed);
        QFETCH(int, modem);
        QFETCH(int, sound);
        QFETCH(int, window);
        const DialSettings s;
        QCOMPARE(DialEngine::modemTicks(composed, s), modem);
        QCOMPARE(DialEngine::soundTicks(composed, s), sound);
        QCOMPARE(DialEngine::soundWindow(composed, s), window);
    }

    void modemDelaysFromSettings()
    {
        DialSettings s;
        s.delayBefore = 100;
        s.delayNumber = 30;
        s.delayPause = 1000;
        // The delays must be added up before the division: dividing each part alone would give 2 +
        // 1 + 20 + 0 = 23. The remainder of the sum is dropped, so 24.78 becomes 24.
        s.delayAfter = 49;
        // (100 + 3 × 30 + 1 × 1000 + 49) / 50 = 1239 / 50
        QCOMPARE(DialEngine::modemTicks(QStringLiteral("1,23"), s), 24);
        // The sound card counts fixed lengths, only the delay before comes from the settings.
        QCOMPARE(DialEngine::soundTicks(QStringLiteral("1,23"), s), (100 + 750 + 2000 + 1000) / 50);
    }

    void modemCall()
    {
        FakeModem modem;
        DialEngine engine(&modem, nullptr);
        DialSettings s = modemDefaults();
        s.modemPort = QStringLiteral("ttyS3");
        s.modemSpeed = QStringLiteral("9600");
        QCOMPARE(engine.start(QStringLiteral("01 23,4"), s), DialEngine::Start::Calling);
        QCOMPARE(modem.port, QStringLiteral("ttyS3"));
        QCOMPARE(modem.speed, QStringLiteral("9600"));
        QCOMPARE(modem.settles, 1);
        QCOMPARE(modem.writes, QByteArrayList{QByteArray("ATD0123,4\r")});
        QCOMPARE(engine.countdown(), 125);

        // After this tick 124 are left, which is 6200 ms or 6 whole seconds.
        QVERIFY(engine.tick());
        QCOMPARE(engine.secondsLeft(), 6);
        // Starts at 1 for the tick made above. The loop counts the ticks that return true, and the
        // increment after it adds the one that returned false and hung up. The call ends on tick
        // 124 of 125, with the countdown at 1.
        int ticks = 1;
        while (engine.tick())
            ++ticks;
        ++ticks;
        QCOMPARE(ticks, 124);
        QVERIFY(!engine.isCalling());
        QCOMPARE(modem.writes, (QByteArrayList{QByteArray("ATD0123,4\r"), QByteArray("\r")}));
        QVERIFY(!modem.opened);
        QVERIFY(!engine.tick());
    }

    void modemHangUpByUser()
    {
        FakeModem modem;
        DialEngine engine(&modem, nullptr);
        DialSettings s = modemDefaults();
        s.modemCancel = QStringLiteral("ATH}");
        QCOMPARE(engine.start(QStringLiteral("1"), s), DialEngine::Start::Calling);
        QVERIFY(engine.tick());
        engine.hangUp();
        QVERIFY(!engine.isCalling());
        QCOMPARE(engine.countdown(), 0);
        QCOMPARE(modem.writes.last(), QByteArray("ATH\r"));
        engine.hangUp(); // nothing more is sent
        QCOMPARE(modem.writes.size(), 2);
    }

    void modemFailures()
    {
        FakeModem modem;
        DialEngine engine(&modem, nullptr);
        modem.failOpen = true;
        QCOMPARE(engine.start(QStringLiteral("1"), modemDefaults()), DialEngine::Start::CommunicationError);
        QVERIFY(!engine.isCalling());
        // A port that did not open must get no text at all, not even the one for hanging up.
        QVERIFY(modem.writes.isEmpty());

        // Refused settings: the port is open, so the hang-up text still goes out before closing.
        modem.failOpen = false;
        modem.failConfigure = true;
        QCOMPARE(engine.start(QStringLiteral("1"), modemDefaults()), DialEngine::Start::CommunicationError);
        QCOMPARE(modem.writes, QByteArrayList{QByteArray("\r")});
        QVERIFY(!modem.opened);
        QVERIFY(!engine.isCalling());
    }

    // Prefix and suffix alone would take the line and dial nothing: the modem is not even opened.
    void nothingToDial_data()
    {
        QTest::addColumn<QString>("composed");
        QTest::newRow("empty") << QString();
        QTest::newRow("separators") << QStringLiteral(" - . ");
        // Pauses do pass into the modem text, but they do not count as something to dial.
        QTest::newRow("pauses only") << QStringLiteral(",~");
        QTest::newRow("plus alone") << QStringLiteral("+");
    }
    void nothingToDial()
    {
        QFETCH(QString, composed);
        FakeModem modem;
        DialEngine engine(&modem, nullptr);
        QCOMPARE(engine.start(composed, modemDefaults()), DialEngine::Start::NoNumber);
        QCOMPARE(DialEngine::messageId(DialEngine::Start::NoNumber), 20701);
        QVERIFY(!engine.isCalling());
        // modemCall finds the port name filled in after a start, so an empty one shows that the
        // modem was left alone.
        QVERIFY(modem.port.isEmpty());
        QVERIFY(modem.writes.isEmpty());
    }

    void noDialing()
    {
        FakeModem modem;
        DialEngine engine(&modem, nullptr);
        DialSettings s;
        s.device = DialSettings::NoDialing;
        QCOMPARE(engine.start(QStringLiteral("1"), s), DialEngine::Start::NoDevice);
        QVERIFY(!engine.isCalling());
        QVERIFY(modem.port.isEmpty());
    }

    void soundCardPacing()
    {
        // The fake player reads this clock through the pointer, so now has to be set before each
        // tick for the recorded play times to be right.
        int now = 0;
        FakeTonePlayer tones(&now);
        DialEngine engine(nullptr, &tones);
        DialSettings s;
        s.device = DialSettings::SoundCard;
        QCOMPARE(engine.start(QStringLiteral("12"), s), DialEngine::Start::Calling);
        QCOMPARE(engine.countdown(), 70);
        QCOMPARE(engine.dialingWindow(), 30);

        int hangUpTick = 0;
        // The limit stops a call that fails to end; hangUpTick then stays 0 and the comparison
        // below fails.
        for (int tick = 1; tick <= 100 && !hangUpTick; ++tick) {
            now = tick * DialEngine::TickMs;
            if (!engine.tick())
                hangUpTick = tick;
        }
        // The countdown starts at 70 and the call ends when it reaches 1, hence 69.
        QCOMPARE(hangUpTick, 69);
        // "1" at the 40th tick (2 s); "2" at the first tick after its 240 ms: the 45th.
        QCOMPARE(tones.played.size(), 2);
        QCOMPARE(tones.played[0], qMakePair(40 * 50, QChar(u'1')));
        QCOMPARE(tones.played[1], qMakePair(45 * 50, QChar(u'2')));
        QCOMPARE(tones.stops, 1);
        QCOMPARE(engine.dialingWindow(), 0);
    }

    void soundCardPauseWaitsForItsSilence()
    {
        int now = 0;
        FakeTonePlayer tones(&now);
        DialEngine engine(nullptr, &tones);
        DialSettings s;
        s.device = DialSettings::SoundCard;
        // Without a lead the call takes (2 × 250 + 2000 + 1000) / 50 = 70 ticks. The default lead
        // would make it 110, more than the loop below allows.
        s.delayBefore = 0;
        QCOMPARE(engine.start(QStringLiteral("1,2"), s), DialEngine::Start::Calling);
        for (int tick = 1; tick <= 100; ++tick) {
            now = tick * DialEngine::TickMs;
            if (!engine.tick())
                break;
        }
        QCOMPARE(tones.played.size(), 3);
        // The pause goes to the player as a symbol of its own, so its silence is timed in the same
        // sequence as the tones.
        QCOMPARE(tones.played[1].second, QChar(u','));
        QVERIFY(tones.played[2].first - tones.played[1].first >= 2000);
    }

    void modemOnPseudoTerminal()
    {
        PseudoTerminal pty;
        if (!pty.isValid())
            QSKIP("no pseudo-terminal on this system");
        SerialModemPort port;
        DialEngine engine(&port, nullptr);
        DialSettings s = modemDefaults();
        s.modemPort = pty.slave();
        QCOMPARE(engine.start(QStringLiteral("01 23,4"), s), DialEngine::Start::Calling);
        QVERIFY(port.isOpen());
        // Ten bytes are the whole command: three for ATD, six for 0123,4 and one for the return.
        QCOMPARE(pty.read(10), QByteArray("ATD0123,4\r"));
        // Starts at 1 for the last tick, which returns false and so never reaches the loop body:
        // 123 + 1 = 124.
        int ticks = 1;
        while (engine.tick())
            ++ticks;
        QCOMPARE(ticks, 124);
        QVERIFY(!port.isOpen());
        QCOMPARE(pty.read(1), QByteArray("\r"));
    }

    void serialPortErrors()
    {
        SerialModemPort port(0);
        DialEngine engine(&port, nullptr);
        DialSettings s = modemDefaults();
        s.modemPort = QStringLiteral("/nonexistent/zorvik-modem");
        QCOMPARE(engine.start(QStringLiteral("1"), s), DialEngine::Start::CommunicationError);
        QVERIFY(!port.isOpen());

        // A speed that is not a number is refused by the port settings.
        PseudoTerminal pty;
        if (!pty.isValid())
            QSKIP("no pseudo-terminal on this system");
        s.modemPort = pty.slave();
        s.modemSpeed = QStringLiteral("fast");
        QCOMPARE(engine.start(QStringLiteral("1"), s), DialEngine::Start::CommunicationError);
        QVERIFY(!port.isOpen());
        // The port was already open when the speed was refused, so the hang-up text is still
        // written, as with the fake modem in modemFailures.
        QCOMPARE(pty.read(1), QByteArray("\r"));
    }

    void comPortNames()
    {
        // COM names count from 1 and ttyS names from 0, so the number drops by one, whatever the
        // case of the letters. COM10, with two digits, comes back unchanged, as does a device
        // path.
        QCOMPARE(SerialModemPort::deviceFor(QStringLiteral("COM1")), QStringLiteral("ttyS0"));
        QCOMPARE(SerialModemPort::deviceFor(QStringLiteral("com9")), QStringLiteral("ttyS8"));
        QCOMPARE(SerialModemPort::deviceFor(QStringLiteral("COM10")), QStringLiteral("COM10"));
        QCOMPARE(SerialModemPort::deviceFor(QStringLiteral("/dev/ttyUSB0")), QStringLiteral("/dev/ttyUSB0"));
    }
};

ZORVIK_TEST_GUILESS_MAIN(TestDialEngine)
#include "tst_dialengine.moc"
