#pragma once

#include "printing/PrintLayout.h"

class CAbonne;
class SettingsStore;
class TextMeasurer;
struct CountryLookup;

// The settings of the contact sheet (section "Settings"), all lengths in millimetres.
struct SheetSettings
{
    QString nameFont = QString::fromLatin1(FontString::SheetName);
    QString titleFont = QString::fromLatin1(FontString::SheetTitle);
    QString phoneFont = QString::fromLatin1(FontString::SheetPhone);
    int marginLeft = 0;
    int marginRight = 0;
    int marginTop = 0;
    int marginBottom = 0;
    int indent1 = 5;
    int indent2 = 10;
    int photoWidth = 40;
    int photoHeight = 40;
    bool symboliseCR = true; // "SymboliseCRInAddress" of the main window

    static SheetSettings read(const SettingsStore& store);
    void write(SettingsStore& store) const;
};

namespace ContactSheetLayout {

// A sheet stops after this many pages; its last page then ends with text 20484. A dossier of
// tens of thousands of lines would otherwise keep the print going for ever.
constexpr int MaxPages = 200;

// The sheet of one contact over as many pages as it needs. defaultPhoto is drawn when the
// contact has no photo of its own (may be empty).
PrintLayout layout(const CAbonne& contact, const SheetSettings& settings, const QSizeF& printableMm,
                   const CountryLookup& countries, const TextMeasurer& measurer,
                   const CImage& defaultPhoto = CImage());

} // namespace ContactSheetLayout
