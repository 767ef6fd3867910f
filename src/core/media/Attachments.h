#pragma once

#include <QByteArray>
#include <QString>

class CAbonne;
class MediaPrompts;
class SettingsStore;

// The photo and voice commands on one contact (the main window's current contact, or the
// contact editor's copy). Each returns true when the contact changed. On any failure the photo
// and the voice keep their previous state.
namespace Attachments {

// The default recorder and editor: both record, cut and save WAV files, and Debian packages them.
inline constexpr auto DefaultVoiceProgram = "audacity";

bool erasePhoto(CAbonne& contact, MediaPrompts& prompts);
bool eraseVoice(CAbonne& contact, MediaPrompts& prompts);

// "C&harger...": a file dialog with the last filter and folder, stored back on OK.
bool loadPhoto(CAbonne& contact, MediaPrompts& prompts, SettingsStore& settings);
bool loadVoice(CAbonne& contact, MediaPrompts& prompts, SettingsStore& settings);

// A bitmap (packed DIB and its companion text) or a wave sound from the clipboard or a drop,
// after the replace question when the contact has one.
bool pastePhoto(CAbonne& contact, QByteArrayView dib, const QString& text, MediaPrompts& prompts);
bool pasteVoice(CAbonne& contact, const QByteArray& wave, MediaPrompts& prompts);

// "Sauvegarder la photo...": thirteen writer choices, a name without extension gets the
// choice's, an existing file is replaced only after Yes (No shows the dialog again).
void savePhoto(const CAbonne& contact, MediaPrompts& prompts, SettingsStore& settings);
void saveVoice(const CAbonne& contact, MediaPrompts& prompts, SettingsStore& settings);

// "VoixNewPrg", "VoixEditPrg" and the recorder's starting file ("VoixNewFileUse", or
// Sonbegin.wav of the data folder when it is empty).
QString recorderProgram(const SettingsStore& settings);
QString editorProgram(const SettingsStore& settings);
QString startingFile(const SettingsStore& settings);

} // namespace Attachments
