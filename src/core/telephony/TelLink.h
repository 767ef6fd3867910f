#pragma once

#include <QString>

class CountryTable;

// A `tel:` link handed to the program by the desktop (a browser, a mail program, xdg-open). It is
// outside input: only what a dialing device can dial, and the separators people write between
// digits, is let through. The parameters of RFC 3966 are read: ";ext=" gives the extension,
// a global ";phone-context=" the country of a local number; others are checked and left aside.
struct TelLink
{
    enum class Error
    {
        None,
        NotATelLink,      // the text does not start with "tel:"
        Empty,            // no digit to dial
        ForbiddenCharacter, // a character a phone number cannot hold, or a malformed parameter
        TooLong
    };

    static constexpr int MaxDigits = 64;

    Error error = Error::None;
    // The call dialog's fields: an international number becomes the country found from its code,
    // the national part as number and, for countries whose international rule drops the trunk
    // prefix of the zone, that prefix ("0") as zone; any other number is dialled as written.
    qint32 countryId = 0;
    QString zone;
    QString number;
    int rule = 0;
    // The extension of ";ext=": digits dialled after a pause once the number is through.
    QString extension;

    bool isValid() const { return error == Error::None; }

    // `callerCountryId` decides between countries that share an international code (the USA and
    // Canada share 1): the caller's own country wins, then the first in table order.
    static TelLink parse(const QString& uri, const CountryTable& countries, qint32 callerCountryId);
    static bool looksLikeTelLink(const QString& argument);
};
