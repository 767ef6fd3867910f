/*
 * Finds, checks and loads shared libraries that supply the program's translated texts and a
 * picture. A library is accepted only after its key matches; its texts and picture are then copied
 * into Qt types. Reading a module for its information drops it again, while loading one hands its
 * texts to StringTable and keeps the library in a single state shared by the whole process.
 * Loading starts by returning to the built-in texts, so a failed load ends there and not with the
 * previous module.
 */
#include "language/LanguageModule.h"

#include "app/DataFolder.h"
#include "app/SettingsStore.h"
#include "app/StringTable.h"
#include "language/LanguageModuleAbi.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <memory>
#include <optional>

namespace {

// Beyond any real table: a module claiming more texts than this is damaged.
constexpr int kMaxTexts = 100000;
// 4,194,304 bytes; a module claiming a larger picture still loads, but counts as having none.
constexpr int kMaxPictureSize = 4 * 1024 * 1024;

struct Loaded
{
    std::unique_ptr<QLibrary> library;
    QString fileName;
    QByteArray picture;
};

Loaded& loaded()
{
    static Loaded state;
    return state;
}

QStringList& folderOverride()
{
    static QStringList folders;
    return folders;
}

// The library, loaded, when it carries the key; null otherwise (and unloaded).
std::unique_ptr<QLibrary> open(const QString& path)
{
    // QLibrary may try other spellings of a name, such as an added prefix or suffix, so a path
    // that is not an existing file is dropped first.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return {};
    auto library = std::make_unique<QLibrary>(path);
    if (!library->load())
        return {};
    const auto key = reinterpret_cast<ZorvikGetModuleKey>(library->resolve("GetModuleKey"));
    const char* text = key ? key() : nullptr;
    // The views compare length as well as content, so a key with extra characters after the
    // expected ones is refused too.
    if (!text || QByteArrayView(text) != QByteArrayView(LanguageModule::Key)) {
        library->unload();
        return {};
    }
    return library;
}

QHash<int, QString> textsOf(QLibrary& library)
{
    QHash<int, QString> texts;
    const auto get = reinterpret_cast<ZorvikGetTexts>(library.resolve("GetTexts"));
    if (!get)
        return texts;
    int count = 0;
    const ZorvikLanguageText* table = get(&count);
    if (!table || count <= 0 || count > kMaxTexts)
        return texts;
    texts.reserve(count);
    // Entries with a null text get no entry in the table; when an id occurs twice, the later text
    // replaces the earlier.
    for (int i = 0; i < count; ++i)
        if (table[i].text)
            texts.insert(table[i].id, QString::fromUtf16(table[i].text));
    return texts;
}

QByteArray pictureOf(QLibrary& library)
{
    const auto get = reinterpret_cast<ZorvikGetPicture>(library.resolve("GetPicture"));
    if (!get)
        return {};
    int size = 0;
    const unsigned char* bytes = get(LanguageModule::PictureId, &size);
    if (!bytes || size <= 0 || size > kMaxPictureSize)
        return {};
    // This constructor copies the bytes, which belong to the module and would not outlive its
    // unloading.
    return QByteArray(reinterpret_cast<const char*>(bytes), size);
}

} // namespace

std::optional<LanguageModule::Info> LanguageModule::read(const QString& path)
{
    std::unique_ptr<QLibrary> library = open(path);
    if (!library)
        return std::nullopt;
    Info info;
    info.fileName = QFileInfo(path).fileName();
    const auto language = reinterpret_cast<ZorvikGetLanguage>(library->resolve("GetLanguage"));
    if (const char* name = language ? language() : nullptr)
        info.language = QString::fromUtf8(name);
    info.texts = textsOf(*library);
    info.picture = pictureOf(*library);
    // The module the program runs with stays loaded; QLibrary counts the loads.
    library->unload();
    return info;
}

QStringList LanguageModule::folders()
{
    if (!folderOverride().isEmpty())
        return folderOverride();
    const QString env = qEnvironmentVariable("ZORVIK_LANGUAGE_DIR");
    if (!env.isEmpty())
        return {env};
    QStringList list;
    // applicationDirPath() needs an application object, so without one the data folder is the only
    // default.
    if (QCoreApplication::instance())
        list.append(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("language")));
    list.append(DataFolder::path());
    return list;
}

void LanguageModule::setFolders(const QStringList& folders)
{
    folderOverride() = folders;
}

QString LanguageModule::pathOf(const QString& fileName)
{
    // A name is a file of the folders, never a path elsewhere.
    if (fileName.isEmpty() || fileName.contains(u'/') || fileName == QStringLiteral("..") ||
        fileName == QStringLiteral("."))
        return {};
    for (const QString& folder : folders()) {
        const QString path = QDir(folder).filePath(fileName);
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

QStringList LanguageModule::candidates()
{
    QStringList names;
    QStringList paths;
    for (const QString& folder : folders()) {
        const QStringList files = QDir(folder).entryList({QStringLiteral("*.so")}, QDir::Files, QDir::NoSort);
        for (const QString& file : files) {
            // The first folder holding a name wins, as in pathOf(), so the path listed is the one
            // load() would open for that name.
            if (names.contains(file))
                continue;
            names.append(file);
            paths.append(QDir(folder).filePath(file));
        }
    }
    return paths;
}

bool LanguageModule::loadFromSettings(const SettingsStore& settings)
{
    const QString name = settings.setting(QStringLiteral("LanguageDLLName"), QString::fromLatin1(BuiltIn));
    // The comparison is case-sensitive: "default" would be looked up as a module file.
    if (name == QLatin1String(BuiltIn)) {
        unload();
        return false;
    }
    return load(name);
}

bool LanguageModule::load(const QString& fileName)
{
    unload();
    std::unique_ptr<QLibrary> library = open(pathOf(fileName));
    if (!library)
        return false;
    Loaded& state = loaded();
    state.fileName = fileName;
    state.picture = pictureOf(*library);
    // The texts and picture are taken while the local pointer still owns the library; the move
    // below leaves it null.
    StringTable::setOverrides(textsOf(*library));
    state.library = std::move(library);
    return true;
}

void LanguageModule::unload()
{
    Loaded& state = loaded();
    StringTable::setOverrides({});
    if (state.library)
        state.library->unload();
    // Also clears the file name and picture, so current() and currentPicture() return empty
    // values.
    state = Loaded();
}

QString LanguageModule::current()
{
    return loaded().fileName;
}

QByteArray LanguageModule::currentPicture()
{
    return loaded().picture;
}
