#pragma once

class QCoreApplication;

// Qt's own dialogs (file, print, page set-up, preview) in French: Qt's French translations
// (Debian's qt6-translations-l10n), and the few texts of the print dialogs they leave in English.
namespace QtFrenchTexts {

// Installs both on the application; false when Qt's translations could not be read (the
// supplement is installed all the same).
bool install(QCoreApplication& application);

} // namespace QtFrenchTexts
