#pragma once

#include "telephony/ModemPort.h"
#include "telephony/TonePlayer.h"

#include <QByteArrayList>
#include <QList>
#include <QPair>

// A modem that records what the engine sends.
class FakeModem final : public ModemPort
{
public:
    bool failOpen = false;
    bool failConfigure = false;
    bool opened = false;
    int settles = 0;
    int discards = 0;
    QString port;
    QString speed;
    QByteArrayList writes;

    bool open(const QString& name) override
    {
        port = name;
        opened = !failOpen;
        return opened;
    }
    bool configure(const QString& s) override
    {
        speed = s;
        return !failConfigure;
    }
    bool isOpen() const override { return opened; }
    void discardInput() override { ++discards; }
    void settle() override { ++settles; }
    bool write(const QByteArray& text) override
    {
        writes.append(text);
        return true;
    }
    void close() override { opened = false; }
};

// A tone player on a clock the test moves: a tone is refused while the previous one sounds.
class FakeTonePlayer final : public TonePlayer
{
public:
    explicit FakeTonePlayer(const int* nowMs) : m_now(nowMs) {}

    QList<QPair<int, QChar>> played; // (time in ms, character)
    int stops = 0;

    Result play(QChar c) override
    {
        if (*m_now < m_busyUntil)
            return Result::Busy;
        played.append({*m_now, c});
        m_busyUntil = *m_now + (c == u',' || c == u'~' ? 2000 : 240);
        return Result::Playing;
    }
    void stop() override
    {
        ++stops;
        m_busyUntil = 0;
    }

private:
    const int* m_now;
    int m_busyUntil = 0;
};
