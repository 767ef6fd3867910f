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
#include "common/AccessibleNames.h"
#include "common/QtFrenchTexts.h"
#include "common/ZorvikIcons.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QSessionManager>
#include <QStandardPaths>
#include <QTranslator>
#include <cstdio>
#include <cstring>

namespace {

// "zorvik --help" answers on the terminal before any window or display is needed.
bool asksForHelp(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0
            || std::strcmp(argv[i], "-help") == 0)
            return true;
    }
    return false;
}

void printUsage()
{
    const QString settings = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
                                 .filePath(QStringLiteral("Nordalune Software System/Zorvik.conf"));
    const QString text = QStringLiteral(
        "Utilisation : zorvik [FICHIER.zka [/p]]\n"
        "              zorvik -AUTORUN\n"
        "              zorvik tel:NUMÉRO\n"
        "\n"
        "Gestionnaire de contacts et d'annuaire. Sans argument, la fenêtre s'ouvre sur un nouveau\n"
        "fichier (ou sur le dernier fichier ouvert, selon les préférences).\n"
        "\n"
        "  FICHIER.zka        ouvre le fichier de contacts\n"
        "  FICHIER.zka /p     vérifie les alarmes du fichier (aussi -p) : la fenêtre ne s'ouvre\n"
        "                     que si quelque chose est dû\n"
        "  -AUTORUN           vérifie chaque fichier de la liste « Vérification des alarmes au\n"
        "                     démarrage » (menu Outils) puis se termine sans fenêtre (aussi /AUTORUN)\n"
        "  tel:NUMÉRO         appelle le numéro, dans la fenêtre déjà ouverte s'il y en a une\n"
        "  -h, --help         affiche cette aide\n"
        "\n"
        "Les options de Qt (-platform, -style, -reverse...) sont acceptées aussi.\n"
        "Réglages : %1\n"
        "Sans fenêtre, pour les scripts : zorvik-cli --help. Manuel : man zorvik.\n")
                             .arg(settings);
    std::fputs(text.toLocal8Bit().constData(), stdout);
}

} // namespace

int main(int argc, char** argv)
{
    if (asksForHelp(argc, argv)) {
        printUsage();
        return 0;
    }
    QApplication app(argc, argv);
    AccessibleNames::install();
    QApplication::setOrganizationName(QStringLiteral("Nordalune Software System"));
    // No display name: the platform would add it to every title, after the "Zorvik - " the
    // main window's title already starts with.
    QApplication::setApplicationName(StringTable::text(57344));
    QApplication::setDesktopFileName(QStringLiteral("zorvik"));
    ZorvikIcons::initResources();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/zorvik.svg")));

    SettingsStore settings;
    // Read only: machine-wide values are written by the installation, never by a start.
    const auto machine = SettingsStore::machine();
    if (FirstStart::check(settings, *machine, QDateTime::currentDateTime()))
        CLanguageDlg::choose(settings, CLanguageDlg::Mode::FirstStart, nullptr);
    // Every text read from here on comes from the chosen language. With the built-in French, the
    // platform's own dialogs (file dialogs, message box buttons) speak French as well; a language
    // module brings the program's texts in a language Qt speaks by itself.
    if (!LanguageModule::loadFromSettings(settings))
        QtFrenchTexts::install(app);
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
