/*
 * Checks the session that runs a dialing engine on a timer and reports its progress through
 * signals. The call tests use a fake modem but real time, so they shorten the delays or hang up
 * early. The last test asks the real sound output for tones and accepts a machine that has none.
 */
#include "telephony/DialSession.h"
#include "media/WavPlayer.h"
#include "telephony/TonePlayer.h"

#include "telephony_helper.h"

#include <QtTest>
#include "TestMain.h"
#include "TestWait.h"

class TestDialSession : public QObject
{
    Q_OBJECT

private slots:
    void countsDownOnTheTimer()
    {
        FakeModem modem;
        DialSession session(&modem, nullptr);
        QSignalSpy ticks(&session, &DialSession::countdownChanged);
        QSignalSpy finished(&session, &DialSession::finished);
        DialSettings s;
        s.device = DialSettings::Modem;
        // The lead alone makes up the call: 1000 / 50 = 20 ticks, about one second of real
        // waiting.
        s.delayBefore = 1000;
        s.delayNumber = 0;
        s.delayPause = 0;
        s.delayAfter = 0;
        QCOMPARE(session.start(QStringLiteral("1"), s), DialEngine::Start::Calling);
        QCOMPARE(session.engine().countdown(), 20);
        QVERIFY(finished.wait(TestWait::DoneMs));
        // Hung up at the 19th tick, when the countdown reached 1.
        QCOMPARE(ticks.size(), 19);
        QCOMPARE(ticks.first().first().toInt(), 0); // 19 ticks left: 950 ms, under one second
        // One write is the dialing text and the other the hang-up text.
        QCOMPARE(modem.writes.size(), 2);
        QVERIFY(!session.engine().isCalling());
    }

    void hangUpEndsTheCall()
    {
        FakeModem modem;
        DialSession session(&modem, nullptr);
        QSignalSpy finished(&session, &DialSession::finished);
        DialSettings s;
        s.device = DialSettings::Modem;
        QCOMPARE(session.start(QStringLiteral("1"), s), DialEngine::Start::Calling);
        session.hangUp();
        // The signal has already arrived without an event loop running, so hangUp() emits it
        // before it returns.
        QCOMPARE(finished.size(), 1);
        QCOMPARE(modem.writes.size(), 2);
        session.hangUp();
        QCOMPARE(finished.size(), 1);
        // 120 ms covers two ticks of 50 ms, so a timer left running would have had time to act.
        QTest::qWait(120);
        QCOMPARE(modem.writes.size(), 2);
    }

    void failedStartReportsText1055()
    {
        FakeModem modem;
        modem.failOpen = true;
        DialSession session(&modem, nullptr);
        DialSettings s;
        s.device = DialSettings::Modem;
        const DialEngine::Start result = session.start(QStringLiteral("1"), s);
        QCOMPARE(DialEngine::messageId(result), 1055);
        QCOMPARE(DialEngine::messageId(DialEngine::Start::Calling), 0);
    }

    void soundOutput()
    {
        // Whatever this machine has, the player answers and nothing breaks.
        const std::unique_ptr<TonePlayer> tones = TonePlayer::soundCard();
        TonePlayer& player = *tones;
        // A character without a tone is refused whether or not there is a sound output, so this
        // can be checked before hasOutput().
        QCOMPARE(player.play(u'x'), TonePlayer::Result::Unavailable);
        const TonePlayer::Result first = player.play(u'1');
        if (!WavPlayer::hasOutput()) {
            QCOMPARE(first, TonePlayer::Result::Unavailable);
            return;
        }
        QCOMPARE(first, TonePlayer::Result::Playing);
        // The tone for 1 is still sounding, and a second one is turned away, not queued. After
        // stop() the same request is accepted at once.
        QCOMPARE(player.play(u'2'), TonePlayer::Result::Busy);
        player.stop();
        QCOMPARE(player.play(u'2'), TonePlayer::Result::Playing);
        player.stop();
    }
};

ZORVIK_TEST_GUILESS_MAIN(TestDialSession)
#include "tst_dialsession.moc"
