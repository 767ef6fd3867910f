#include "app/CommandLine.h"
#include "app/DataFolder.h"
#include "app/DateText.h"
#include "app/FirstStart.h"
#include "app/SettingsStore.h"
#include "app/StringTable.h"
#include "data/Collation.h"
#include "reminders/AutorunLauncher.h"
#include "reminders/AutorunList.h"
#include "Features.h"
#include "shell/CZorvikDlg.h"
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

    // The platform's own dialogs (file dialogs, message box buttons) speak French as well.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::French), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);

    SettingsStore settings;
    const auto machine = SettingsStore::machine();
    FirstStart::recordAppDirectory(*machine, DataFolder::path());
    FirstStart::check(settings, *machine, QDateTime::currentDateTime());
    Collation::setLocaleName(StringTable::text(52));
    DateText::setCurrent(DateText::fromSettings(settings));

    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    const CommandLine command = CommandLine::parse(arguments);
    if (command.autorun) {
        AutorunLauncher().launch(AutorunList::read(settings), QApplication::applicationFilePath());
        return 0;
    }

    CZorvikDlg window(settings);
    registerAllFeatures(window.registry());
    if (!window.initialise(command.startMode, command.fileName))
        return 0; // the checked file has nothing due
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window, [&window](QSessionManager& manager) {
        if (!window.endSession())
            manager.cancel();
    });
    window.show();
    return app.exec();
}
