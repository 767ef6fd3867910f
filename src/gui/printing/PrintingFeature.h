#pragma once

#include <functional>

class CommandHost;
class CommandRegistry;

// Envelope formats, envelopes, postal mailing, the contact sheet and the memo list.
namespace PrintingFeature {

void registerCommands(CommandRegistry& registry);

// "&Utiliser l'adresse..." on an e-mail or web address is the mail feature's: it sets this to
// be called with the address index instead.
inline std::function<void(CommandHost& host, int address)> otherAddressHandler;

} // namespace PrintingFeature
