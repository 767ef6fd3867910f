#pragma once

#include <QString>

class CImage;

// The thirteen choices of the photo save dialog (text 1119), in the dialog's order: each picks a
// writer of the picture object, its option and the extension a name without one receives.
namespace PhotoSave {

inline constexpr int ChoiceCount = 13;

struct Choice
{
    int format; // CImage::FormatCode
    int option; // JPEG quality, TIFF compression, TGA run-length
    const char* extension;
};

// entry counts from 1; anything out of range reads as the first choice.
const Choice& choice(int entry);
int validEntry(int entry);

// The path with the choice's extension added when its file name has none.
QString withExtension(const QString& path, int entry);

bool save(const CImage& photo, const QString& path, int entry);

} // namespace PhotoSave
