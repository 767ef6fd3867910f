#pragma once

#include "data/ContactDocument.h"

#include <QString>
#include <optional>

// Reads the contact file named on the command line on a thread of its own while the program
// starts, so that the window, built meanwhile on another core, finds its contacts read when it
// opens that file. Only a file read whole that needs no country conversion and has not changed
// since is handed over; anything else is read again the usual way, with its usual messages.
namespace ContactFilePreload {

void start(const QString& path);
// The contacts read in advance for that file, taken once; nothing when there are none to take.
std::optional<ContactDocument> take(const QString& path);

} // namespace ContactFilePreload
