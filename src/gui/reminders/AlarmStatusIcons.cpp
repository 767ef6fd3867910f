/*
 * Turns a reminder status into a position in the picture list, and that into a resource name or an
 * icon.
 */
#include "reminders/AlarmStatusIcons.h"

#include "reminders/ReminderStatus.h"
#include "common/ZorvikIcons.h"

namespace AlarmStatusIcons {

namespace {

// The status list's pictures, in list order.
constexpr const char* kNames[17] = {
    "blank", "print", "st-bell", "st-candle", "st-gift", "st-candle-bell", "st-gift-bell", "st-gift-candle",
    "st-gift-bell-candle", "st-light", "st-light-candle", "st-light-gift", "st-light-gift-candle", "st-light-bell",
    "st-light-candle-bell", "st-light-gift-bell", "st-all"};

} // namespace

// An index outside 0 to 16 becomes 0, the blank picture, so iconName() can use the result without
// a check.
int imageIndex(int status)
{
    const int index = ReminderStatus::iconIndex(status);
    return index >= 0 && index < 17 ? index : 0;
}

QString iconName(int status)
{
    return QString::fromLatin1(kNames[imageIndex(status)]);
}

QIcon icon(int status)
{
    // This list is separate from kNames, so its own size is checked; a missing picture gives a
    // null icon.
    const QList<QIcon> images = ZorvikIcons::statusImages();
    const int index = imageIndex(status);
    return index < images.size() ? images[index] : QIcon();
}

} // namespace AlarmStatusIcons
