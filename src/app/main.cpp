#include "app/CommandLine.h"
#include "app/DataFolder.h"
#include "app/DateText.h"
#include "app/FirstStart.h"
#include "app/SettingsStore.h"
#include "app/StringTable.h"
#include "data/Collation.h"
#include "language/CLanguageDlg.h"
#include "language/LanguageModule.h"
#include "reminders/AutorunLauncher.h"
#include "reminders/AutorunList.h"
#include "Features.h"
#include "preferences/PreferencesFeature.h"
#include "shell/CZorvikDlg.h"
#include "telephony/TelephonyFeature.h"
#include "common/ZorvikIcons.h"

#include <QApplication>
#include <QDateTime>
#include <QLibraryInfo>
#include <QLocale>
#include <QSessionManager>
#include <QTranslator>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Nordalune Software System"));
    QApplication::setApplicationName(StringTable::text(57344));
    QApplication::setApplicationDisplayName(StringTable::text(57344));
    QApplication::setDesktopFileName(QStringLiteral("zorvik"));
    ZorvikIcons::initResources();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/zorvik.svg")));

    SettingsStore settings;
    const auto machine = SettingsStore::machine();
    FirstStart::recordAppDirectory(*machine, DataFolder::path());
    if (FirstStart::check(settings, *machine, QDateTime::currentDateTime()))
        CLanguageDlg::choose(settings, CLanguageDlg::Mode::FirstStart, nullptr);
    // Every text read from here on comes from the chosen language. With the built-in French, the
    // platform's own dialogs (file dialogs, message box buttons) speak French as well; a language
    // module brings the program's texts in a language Qt speaks by itself.
    QTranslator qtTexts;
    if (!LanguageModule::loadFromSettings(settings)
        && qtTexts.load(QLocale(QLocale::French), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);
    QApplication::setApplicationDisplayName(StringTable::text(57344));
    Collation::setLocaleName(StringTable::text(52));
    DateText::setCurrent(DateText::fromSettings(settings));

    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    // A `tel:` link from the desktop goes to the copy already running, when there is one.
    const QString telLink = TelephonyFeature::takeTelLink(arguments);
    if (!telLink.isEmpty() && TelephonyFeature::forwardOrKeepTelLink(telLink))
        return 0;
    const CommandLine command = CommandLine::parse(arguments);
    if (command.autorun) {
        AutorunLauncher().launch(AutorunList::read(settings), QApplication::applicationFilePath());
        return 0;
    }

    CZorvikDlg window(settings);
    PreferencesFeature::windowOptions = [&window] { return &window.preferences(); };
    PreferencesFeature::languageChanged = [&window] { window.setLanguageChanged(); };
    registerAllFeatures(window.registry());
    // The file named is read while the window shows; only the check of a file (/p) reads it
    // first, since the window is not shown when nothing is due.
    if (!window.initialise(command.startMode, command.fileName))
        return 0; // the checked file has nothing due
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window, [&window](QSessionManager& manager) {
        if (!window.endSession())
            manager.cancel();
    });
    window.show();
    return app.exec();
}
