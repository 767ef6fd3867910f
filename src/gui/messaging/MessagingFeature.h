#pragma once

class CommandHost;
class CommandRegistry;
class Launcher;

// Mail and web: "&Utiliser l'adresse..." (32783) on an e-mail or web address, "&Envoyer un
// e-mail aux abonnés" (32856) and "&Electronique..." of the "Mailing" menu (32898).
namespace MessagingFeature {

void registerCommands(CommandRegistry& registry);

// 32783 on address `address` of the current contact: the mail program for an e-mail address,
// the browser for a web address; false (nothing done) for any other type.
bool useAddress(CommandHost& host, int address);

// What starts programs and opens URLs (the desktop by default); tests put a recording one in place.
void setLauncher(Launcher* launcher);

} // namespace MessagingFeature
