#pragma once

#include <QString>

class CAdresse;
struct CountryLookup;

// The texts an address prints as.
namespace AddressComposer {

// The block printed on an envelope: first line, CR LF, the address text, then for the modes
// "Oui, Normal" and "Oui, Majuscules" the country's name on a line of its own (in capitals for
// the latter).
QString envelopeBlock(const CAdresse& address, const CountryLookup& countries);

// The one-line form of the contact sheet and the memo list: the address text and the country's
// name whatever the mode, without the first line; CR shown as a pilcrow or a space, LF as a space.
QString listText(const CAdresse& address, const CountryLookup& countries, bool symboliseCR);

// Capitals as the code page's case rules make them: accented letters keep their accents, and a
// letter whose capital the code page lacks (ß, µ) stays as it is.
QString capitals(const QString& text);

} // namespace AddressComposer
