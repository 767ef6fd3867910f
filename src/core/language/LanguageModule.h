#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class SettingsStore;

// Language modules: shared libraries beside the program that carry every text translated, the
// picture of their language and a few texts that steer behaviour (help file, names file,
// collation locale, date defaults). The built-in language is French.
class LanguageModule
{
public:
    static constexpr auto Key = "Zorvik Language DLL #2.12";
    // "LanguageDLLName" naming the built-in French resources (exactly this spelling).
    static constexpr auto BuiltIn = "Default";
    static constexpr int PictureId = 127;
    static constexpr int PictureWidth = 200;
    static constexpr int PictureHeight = 18;

    // What a module offers, read while it is loaded.
    struct Info
    {
        QString fileName; // without folder
        QString language; // GetLanguage; empty when it returned null or is missing
        QHash<int, QString> texts;
        QByteArray picture; // PNG of picture 127, empty when none
    };

    // Loads the library at path and reads it, then unloads it. Empty when it does not load,
    // lacks GetModuleKey or gives another key.
    static std::optional<Info> read(const QString& path);

    // The folders modules are looked for in: $ZORVIK_LANGUAGE_DIR alone when set; otherwise the
    // "language" folder beside the program (the build tree) and the data folder.
    static QStringList folders();
    static void setFolders(const QStringList& folders); // for tests; empty returns to the default
    // The module of that file name in the first folder holding it; empty when none does.
    static QString pathOf(const QString& fileName);
    // Every module file of the folders, by folder then in listing order, each file name once.
    static QStringList candidates();

    // At start: reads "LanguageDLLName"; "Default" (exact) keeps the built-in texts, any other
    // name loads that module, whose texts then replace the built-in ones. A module that does not
    // load or is refused leaves the built-in French, silently. True when a module was loaded.
    static bool loadFromSettings(const SettingsStore& settings);
    // The module of that file name, kept loaded until the program ends (or the next load).
    static bool load(const QString& fileName);
    // Back to the built-in texts.
    static void unload();
    // The loaded module's file name; empty with the built-in language.
    static QString current();
    // Picture 127 of the loaded module; empty with the built-in language.
    static QByteArray currentPicture();
};
