#pragma once

#include "printing/PrintLayout.h"

#include <QList>
#include <QStringList>

class CAbonne;
class CEnveloppe;
class TextMeasurer;
struct CountryLookup;
struct TextBlock;

// Envelope pages: the picture, the header and the address of a format, one page per copy.
namespace EnvelopeLayout {

enum class MailingMode { FirstFound = 0, PrintList = 1, All = 2 };

// The lines a text prints as: a line ends at a CR or LF and the whole run of CR and LF after it
// is skipped, so empty lines vanish except an empty first line.
QStringList lines(const QString& text);

// The text lines of one block, each at its anchor (alignment from the block, anything above 1
// counts as right).
QList<LayoutItem> textItems(const QString& text, const TextBlock& block, const TextMeasurer& measurer);

LayoutPage page(const CEnveloppe& format, const QString& header, const QString& address,
                const TextMeasurer& measurer);

// Each address as many pages in a row as the copy count says (at least one).
PrintLayout layout(const CEnveloppe& format, const QString& header, const QStringList& addresses,
                   int copies, const TextMeasurer& measurer);

// The composed blocks of a mailing, contact after contact: the postal addresses the mode picks.
QStringList mailingAddresses(const QList<const CAbonne*>& contacts, MailingMode mode,
                             const CountryLookup& countries);

// The page size an envelope prints on when the format has no usable stored printer: the
// "W x H" in millimetres of its name (as the shipped formats carry), or one of the common
// envelope names; portrait sizes are turned to landscape. Invalid when nothing matches.
QSizeF pageSizeFromName(const QString& name);

} // namespace EnvelopeLayout
