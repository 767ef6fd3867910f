#pragma once

#include <QList>
#include <QString>

// The faces the dossier's font box offers: every installed family once per character set it
// covers, with the display name rule of the old font table (the face alone, or "Face (Script)"
// when the neighbouring entries share the face name).
struct DossierFontEntry
{
    QString face;
    int charset = 0;
    QString displayName;
};

namespace DossierFonts {

// Built once, in enumeration order.
const QList<DossierFontEntry>& entries();

// Applies the display name rule to entries in enumeration order (face and charset set,
// scriptNames[i] the script of entry i).
void nameEntries(QList<DossierFontEntry>& list, const QStringList& scriptNames);

} // namespace DossierFonts
