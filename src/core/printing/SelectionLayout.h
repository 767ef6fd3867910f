#pragma once

#include "printing/PrintLayout.h"

#include <QList>

class CAbonne;
class SettingsStore;
class TextMeasurer;
struct CountryLookup;

// The choices of the memo list. Margins in millimetres; they are applied as the printer does,
// in whole pixels per millimetre at the printer's resolution.
struct SelectionSettings
{
    enum Choice { None = 0, PrintList = 1, All = 2 };

    QString namesFont = QString::fromLatin1(FontString::SelectionName);
    QString phonesFont = QString::fromLatin1(FontString::SelectionPhone);
    QString addressesFont = QString::fromLatin1(FontString::SelectionAddress);
    int phones = PrintList;
    int addresses = PrintList;
    bool wrap = false;
    int marginLeft = 0;
    int marginRight = 0;
    int marginTop = 0;
    int marginBottom = 0;
    bool symboliseCR = true;
    int dpiX = 600;
    int dpiY = 600;

    // The three fonts ("Police1" to "Police3") and the main window's "SymboliseCRInAddress";
    // margins and choices are not stored.
    static SelectionSettings read(const SettingsStore& store);

    // A margin in mm as printed: whole pixels per mm (truncated) times the margin, back in mm.
    static qreal marginMm(int mm, int dpi);
    bool canPrint() const { return phones != None || addresses != None; }
};

namespace SelectionLayout {

PrintLayout layout(const QList<const CAbonne*>& contacts, const SelectionSettings& settings,
                   const QSizeF& printableMm, const CountryLookup& countries, const TextMeasurer& measurer);

} // namespace SelectionLayout
