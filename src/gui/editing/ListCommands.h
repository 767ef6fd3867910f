#pragma once

class ContactDocument;
class QWidget;

// "&Gestion des listes..." (32802) in one call: runs the lists management dialog under the modal
// guard. Returns true when the lists changed (the document is then marked modified); the caller
// refills its lists combo and "Listes" tab, keeps the combo's position and refills its list.
namespace ListCommands {

bool manageLists(QWidget* parent, ContactDocument& document);

} // namespace ListCommands
