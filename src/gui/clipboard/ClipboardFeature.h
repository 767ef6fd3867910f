#pragma once

#include "clipboard/ClipContent.h"

class CommandHost;
class CommandRegistry;
class QMimeData;

// Copy and paste of contacts and sub-items, dragging them out of the window's lists, and what is
// dropped on the window (data from other programs, files from the file manager).
namespace ClipboardFeature {

void registerCommands(CommandRegistry& registry);

// The copies of the selected contacts or sub-items, as the commands and the drags offer them.
QMimeData* contactsData(CommandHost& host);
QMimeData* subItemsData(CommandHost& host);

// A drop of data (not files) on the main window, with the drop's content in place of the
// clipboard. False when it is refused.
bool dropData(CommandHost& host, const ClipContent& content, const QByteArray& dib, const QString& photoText);
// Files dropped on the main window.
void dropFiles(CommandHost& host, const QStringList& files);

} // namespace ClipboardFeature
