#pragma once

#include "reminders/Clock.h"

// A clock that always tells the moment it was given.
class FixedClock final : public Clock
{
public:
    explicit FixedClock(const QDateTime& moment) : m_moment(moment) {}
    // Midnight at the start of that day.
    explicit FixedClock(QDate day) : m_moment(day.startOfDay()) {}

    QDateTime now() const override { return m_moment; }
    void set(const QDateTime& moment) { m_moment = moment; }

private:
    QDateTime m_moment;
};
