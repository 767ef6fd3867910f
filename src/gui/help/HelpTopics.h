#pragma once

#include <QString>
#include <functional>

class QUrl;

// The help document (one HTML file in the data folder's "Help" folder, named by text 50 of the
// language in use) opened in the desktop's browser, at a topic's anchor when one is given.
namespace HelpTopics {

// The help file of the language in use.
QString filePath();
// The document's address, with "#topic" when topic is not empty.
QString url(const QString& topic);
void open(const QString& topic);

// What opens the address: the desktop by default; tests record it instead.
using Opener = std::function<void(const QUrl&)>;
void setOpener(Opener opener);

} // namespace HelpTopics
