#pragma once

#include <QIcon>
#include <QString>

// The picture of a reminder status in the alarm view: each of the fifteen combinations of
// candle (1), gift (2), bell (4) and flashing light (8) has its own, blank for 0.
namespace AlarmStatusIcons {

// Index in the 17-picture status list (0 blank, 1 print mark, 2 bell, 3 candle...).
int imageIndex(int status);
// The resource name of that picture ("st-candle-bell" for status 5).
QString iconName(int status);
QIcon icon(int status);

} // namespace AlarmStatusIcons
