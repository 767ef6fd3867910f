#pragma once

#include <QString>
#include <functional>

class QUrl;
class QWidget;

// The help document (one HTML file in the data folder's "Help" folder, named by text 50 of the
// language in use) opened in the desktop's browser, at a topic's anchor when one is given.
namespace HelpTopics {

// The help file of the language in use.
QString filePath();
// The document's address, with "#topic" when topic is not empty.
QString url(const QString& topic);
void open(const QString& topic);

// F1 in window (a dialog) opens the topic that topic() gives when the key is pressed, so that a
// dialog with two uses (creating, correcting) names the one it is in.
void attach(QWidget* window, std::function<QString()> topic);

// What opens the address: the desktop by default (and again after an empty opener); tests record
// it instead.
using Opener = std::function<void(const QUrl&)>;
void setOpener(Opener opener);

} // namespace HelpTopics
