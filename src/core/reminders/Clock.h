#pragma once

#include <QDate>
#include <QDateTime>

// Where reminders take the current date and time from. Everything that depends on "today" asks
// one of these, so tests and the command line can set any date.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    QDate today() const { return now().date(); }

    // The local clock of the machine.
    static const Clock& system();
};
