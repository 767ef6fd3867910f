/*
 * Works out what each dropped file is by trying to load it, in a fixed order: photo, business
 * card, voice, contact file. The extension merely selects which files of a drop on the window are
 * looked at. Results go straight into the document or the contact, questions and notices go
 * through Prompts, and WindowResult tells the window what to refresh.
 */
#include "clipboard/FileDrop.h"

#include "data/ContactFile.h"
#include "images/ContactPhoto.h"
#include "interchange/VcardReader.h"
#include "media/Voice.h"

#include <QFile>

namespace {

enum class Step { Continue, Stop };

// The signature of a contact file follows its first byte.
bool isContactFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The first 64 bytes are enough for the test, so a large file is not loaded just to be
    // recognised.
    const QByteArray head = file.read(64);
    return ContactFile::version(head) != 0;
}

// Asks before replacing what the contact has; false when the answer is No.
bool mayReplace(bool exists, int question, FileDrop::Prompts& prompts)
{
    // When there is nothing to replace, the question is not asked and the answer counts as Yes.
    return !exists || prompts.askYesNo(question);
}

} // namespace

QString FileDrop::extensionOf(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(u'.');
    // A dot before the last '/' belongs to a folder: "/a.b/c" has no extension.
    if (dot < 0 || dot < path.lastIndexOf(u'/'))
        return {};
    return path.mid(dot + 1);
}

// Each file is tried as each kind in turn until one fits. A photo or an opened contact file ends
// the drop; cards are imported one after another; a voice ends it once stored. A file that fits no
// kind is passed over silently.
FileDrop::WindowResult FileDrop::dropOnWindow(const QStringList& paths, ContactDocument& document, int current,
                                              const VcardImportContext& context, Prompts& prompts)
{
    WindowResult result;
    if (paths.isEmpty())
        return result;
    const QString extension = extensionOf(paths.first());
    const VcardReader reader(context);
    // Looked up afresh at each use, since an import changes both the list and current; a pointer
    // kept across an import could refer to the wrong contact.
    auto currentContact = [&]() -> CAbonne* {
        return current >= 0 && current < document.contacts.size() ? &document.contacts[current] : nullptr;
    };

    for (const QString& path : paths) {
        if (extensionOf(path) != extension)
            continue;

        CImage image;
        if (image.LoadFile(path)) {
            CAbonne* contact = currentContact();
            if (contact && mayReplace(!contact->photo.isEmpty(), 1083, prompts)) {
                ContactPhoto::fit(image);
                contact->photo = image;
                result.contactChanged = true;
            }
            // A photo ends the drop even when the answer was No or there is no current contact.
            break;
        }

        int messageId = 0;
        const int index = reader.importFile(path, document, &messageId);
        if (index >= 0) {
            // Rows after the insertion point moved down by one.
            if (current >= index)
                ++current;
            result.cardsImported = true;
            // With several cards the last one imported ends up selected.
            result.select = index;
            continue;
        }
        // A negative index with a message means a failed import, which is reported; without one
        // the file is tried as the next kind.
        if (messageId != 0) {
            prompts.warn(messageId);
            continue;
        }

        if (Voice::fileLooksLikeWave(path)) {
            CAbonne* contact = currentContact();
            // Unlike with a photo, a No here goes on to the next file.
            if (!contact || !mayReplace(!contact->voice.isEmpty(), 1082, prompts))
                continue;
            // Loaded into a local first, so a file that cannot be read leaves the old voice in
            // place.
            const std::optional<QByteArray> voice = Voice::load(path);
            if (!voice) {
                prompts.warn(1035);
                continue;
            }
            contact->voice = *voice;
            result.contactChanged = true;
            break;
        }

        if (isContactFile(path)) {
            prompts.openContactFile(path);
            result.opened = true;
            // The document was replaced: what was imported before belongs to the old one.
            result.cardsImported = false;
            result.contactChanged = false;
            result.select = -1;
            break;
        }
    }
    return result;
}

// Cards and contact files are not tried here and give false. A refusal or a failed load also gives
// false and leaves the contact as it was.
bool FileDrop::dropOnEditor(const QStringList& paths, CAbonne& contact, Prompts& prompts)
{
    if (paths.isEmpty())
        return false;
    const QString& path = paths.first();
    CImage image;
    if (image.LoadFile(path)) {
        if (!mayReplace(!contact.photo.isEmpty(), 1083, prompts))
            return false;
        // Fitted before it is stored, so the contact receives the adjusted image.
        ContactPhoto::fit(image);
        contact.photo = image;
        return true;
    }
    if (Voice::fileLooksLikeWave(path)) {
        if (!mayReplace(!contact.voice.isEmpty(), 1082, prompts))
            return false;
        const std::optional<QByteArray> voice = Voice::load(path);
        if (!voice) {
            prompts.warn(1035);
            return false;
        }
        contact.voice = *voice;
        return true;
    }
    return false;
}
