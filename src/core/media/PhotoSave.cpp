/*
 * Maps a filter entry of the save dialog to a picture format, an option and an extension, with
 * choice as the single lookup that withExtension and save both go through.
 */
#include "media/PhotoSave.h"

#include "images/CImage.h"

#include <array>

namespace PhotoSave {

namespace {

// The position is the meaning: entry 8 reads index 7, JPEG at quality 80. Moving a row changes
// what a dialog entry writes.
constexpr std::array<Choice, ChoiceCount> kChoices = {{
    {CImage::BmpWindows, 0, ".bmp"},
    {CImage::BmpOs2, 0, ".bmp"},
    {CImage::BmpRle, 0, ".rle"},
    {CImage::Pcx, 0, ".pcx"},
    {CImage::Tga, 0, ".tga"},
    {CImage::Tga, 1, ".tga"},
    {CImage::Gif, 0, ".gif"},
    {CImage::Jpeg, 80, ".jpg"},
    {CImage::Tiff, 0, ".tif"},
    {CImage::Tiff, 1, ".tif"},
    {CImage::Tiff, 2, ".tif"},
    {CImage::Tiff, 3, ".tif"},
    {CImage::Png, 0, ".png"},
}};

} // namespace

int validEntry(int entry)
{
    return entry >= 1 && entry <= ChoiceCount ? entry : 1;
}

const Choice& choice(int entry)
{
    return kChoices[static_cast<size_t>(validEntry(entry) - 1)];
}

QString withExtension(const QString& path, int entry)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    // A dot counts only after the last slash: "/a.b/photo" gets an extension, "/a/photo.x" does
    // not. With neither character both positions are -1, and the extension is added.
    if (dot > slash)
        return path;
    return path + QLatin1StringView(choice(entry).extension);
}

bool save(const CImage& photo, const QString& path, int entry)
{
    const Choice& c = choice(entry);
    // SaveFile is not const: it records the format written. The contact's photo stays as it was.
    CImage copy = photo;
    return copy.SaveFile(path, c.format, c.option);
}

} // namespace PhotoSave
