/*
 * Changes or exports the photo and the voice of one contact, asking and warning through
 * MediaPrompts. Loading and pasting assign to the contact only as their last step, so a cancelled
 * dialog, a refused question or a failed read leaves the old content in place. Nothing is kept
 * here between calls; what carries over is the filter and folder that askFile writes to the
 * settings.
 */
#include "media/Attachments.h"

#include "app/DataFolder.h"
#include "app/SettingsStore.h"
#include "data/CAbonne.h"
#include "images/ContactPhoto.h"
#include "media/MediaPrompts.h"
#include "media/PhotoSave.h"
#include "media/Voice.h"

#include <QFileInfo>

namespace Attachments {

namespace {

constexpr int kImageFilter = 1032;
constexpr int kSoundFilter = 1034;
constexpr int kSaveImageFilter = 1119;

QString key(const char* name) { return QString::fromLatin1(name); }

// Asks the file, then stores the filter and the folder of the answer under the two keys.
MediaPrompts::FileAnswer askFile(MediaPrompts& prompts, SettingsStore& settings, MediaPrompts::FileQuestion q,
                                 const char* filterKey, const char* folderKey)
{
    // A null filterKey means the command has no filter to remember, and the question keeps its own
    // index. Dialog filters count from 1, so a missing setting, read as 0, or a negative one is
    // raised to 1.
    if (filterKey)
        q.filterIndex = std::max(1, settings.setting(key(filterKey), 0));
    q.folder = settings.setting(key(folderKey), QString());
    const MediaPrompts::FileAnswer answer = prompts.chooseFile(q);
    // A cancelled dialog returns before the settings are written, so the last confirmed filter and
    // folder survive.
    if (answer.path.isEmpty())
        return answer;
    if (filterKey)
        settings.setSetting(key(filterKey), answer.filterIndex);
    settings.setSetting(key(folderKey), QFileInfo(answer.path).absolutePath());
    return answer;
}

// Keeps the busy state on for exactly one block, whichever way the block is left. Copying is
// deleted because a second object would switch the state off twice.
class BusyScope
{
public:
    explicit BusyScope(MediaPrompts& prompts) : m_prompts(prompts) { m_prompts.setBusy(true); }
    ~BusyScope() { m_prompts.setBusy(false); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    MediaPrompts& m_prompts;
};

} // namespace

bool erasePhoto(CAbonne& contact, MediaPrompts& prompts)
{
    if (!prompts.askYesNo(1036))
        return false;
    contact.photo.clear();
    return true;
}

bool eraseVoice(CAbonne& contact, MediaPrompts& prompts)
{
    if (!prompts.askYesNo(1037))
        return false;
    contact.voice.clear();
    return true;
}

bool loadPhoto(CAbonne& contact, MediaPrompts& prompts, SettingsStore& settings)
{
    MediaPrompts::FileQuestion q;
    q.filterTextId = kImageFilter;
    const MediaPrompts::FileAnswer answer = askFile(prompts, settings, q, "DefaultImgFilter", "DefaultImgDir");
    if (answer.path.isEmpty())
        return false;
    CImage image;
    bool loaded = false;
    {
        // The inner block ends the busy state before the warning below is shown. Fitting the
        // picture stays inside it, since that is part of the work the user waits for.
        BusyScope busy(prompts);
        loaded = image.LoadFile(answer.path);
        if (loaded)
            ContactPhoto::fit(image);
    }
    if (!loaded) {
        prompts.warn(1033);
        return false;
    }
    contact.photo = image;
    return true;
}

bool loadVoice(CAbonne& contact, MediaPrompts& prompts, SettingsStore& settings)
{
    MediaPrompts::FileQuestion q;
    q.filterTextId = kSoundFilter;
    const MediaPrompts::FileAnswer answer = askFile(prompts, settings, q, "DefaultSndFilter", "DefaultSndDir");
    if (answer.path.isEmpty())
        return false;
    const std::optional<QByteArray> voice = Voice::load(answer.path);
    if (!voice) {
        prompts.warn(1035);
        return false;
    }
    contact.voice = *voice;
    return true;
}

bool pastePhoto(CAbonne& contact, QByteArrayView dib, const QString& text, MediaPrompts& prompts)
{
    // Data that cannot be pasted is turned down first, so the user is never asked to replace a
    // photo for nothing.
    if (!CImage::canPaste(dib))
        return false;
    if (!contact.photo.isEmpty() && !prompts.askYesNo(1083))
        return false;
    CImage image;
    if (!image.pasteFromClipboard(dib, text))
        return false;
    ContactPhoto::fit(image);
    contact.photo = image;
    return true;
}

bool pasteVoice(CAbonne& contact, const QByteArray& wave, MediaPrompts& prompts)
{
    if (wave.isEmpty())
        return false;
    if (!contact.voice.isEmpty() && !prompts.askYesNo(1082))
        return false;
    contact.voice = wave;
    return true;
}

void savePhoto(const CAbonne& contact, MediaPrompts& prompts, SettingsStore& settings)
{
    if (contact.photo.isEmpty())
        return;
    MediaPrompts::FileQuestion q;
    q.filterTextId = kSaveImageFilter;
    q.save = true;
    // Each No to the replace question goes round again. askFile has by then stored the filter and
    // folder just chosen, so the dialog reopens with them.
    for (;;) {
        const MediaPrompts::FileAnswer answer
            = askFile(prompts, settings, q, "DefaultSavePhotoFilter", "DefaultSavePhotoDirectory");
        if (answer.path.isEmpty())
            return;
        const int entry = PhotoSave::validEntry(answer.filterIndex);
        // The extension must be added before the existence test, because the file written may
        // differ from the name typed: "anna" with entry 8 becomes "anna.jpg", and that is the file
        // to ask about.
        const QString path = PhotoSave::withExtension(answer.path, entry);
        if (QFileInfo::exists(path) && !prompts.askYesNo(1120, true, path))
            continue;
        bool saved = false;
        {
            BusyScope busy(prompts);
            saved = PhotoSave::save(contact.photo, path, entry);
        }
        if (!saved)
            prompts.warn(1121);
        return;
    }
}

void saveVoice(const CAbonne& contact, MediaPrompts& prompts, SettingsStore& settings)
{
    if (contact.voice.isEmpty())
        return;
    MediaPrompts::FileQuestion q;
    q.filterTextId = kSoundFilter;
    q.save = true;
    // Here the dialog completes the name and asks about replacing, so one pass is enough, unlike
    // the loop in savePhoto.
    q.confirmOverwrite = true;
    q.defaultSuffix = QStringLiteral("wav");
    const MediaPrompts::FileAnswer answer = askFile(prompts, settings, q, nullptr, "DefaultSaveVoixDirectory");
    if (answer.path.isEmpty())
        return;
    if (!Voice::save(answer.path, contact.voice))
        prompts.warn(1121);
}

QString recorderProgram(const SettingsStore& settings)
{
    return settings.setting(key("VoixNewPrg"), key(DefaultVoiceProgram));
}

QString editorProgram(const SettingsStore& settings)
{
    return settings.setting(key("VoixEditPrg"), key(DefaultVoiceProgram));
}

QString startingFile(const SettingsStore& settings)
{
    const QString file = settings.setting(key("VoixNewFileUse"), QString());
    // Testing the value read covers a setting stored as empty as well as one that is absent.
    return file.isEmpty() ? DataFolder::file(QStringLiteral("Sonbegin.wav")) : file;
}

} // namespace Attachments
