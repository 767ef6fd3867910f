#include "printing/SheetPrinting.h"

#include "app/DataFolder.h"
#include "app/StringTable.h"
#include "data/CAbonne.h"
#include "interchange/CountryLookup.h"
#include "printing/ContactSheetLayout.h"
#include "printing/TextMeasurer.h"

namespace SheetPrinting {

bool print(QWidget* parent, const CAbonne& contact, const SettingsStore& settings, const CountryLookup& countries,
           PrintOutput::Target target, const QString& pdfPath)
{
    const SheetSettings sheet = SheetSettings::read(settings);
    // The default picture of the contact's kind when it has no photo of its own; an unreadable
    // file leaves the frame empty.
    CImage defaultPhoto;
    if (contact.photo.isEmpty() && !contact.defaultPhoto.isEmpty())
        defaultPhoto.LoadFile(DataFolder::file(contact.defaultPhoto + QStringLiteral(".img")));
    const PrintOutput::LayoutFunction layout = [&](const QSizeF& printable, int, int) {
        const FontMetricsMeasurer measurer;
        return ContactSheetLayout::layout(contact, sheet, printable, countries, measurer, defaultPhoto);
    };
    return PrintOutput::run(parent, layout, target, StringTable::text(1094), pdfPath);
}

} // namespace SheetPrinting
