#pragma once

#include <QtGlobal>

#include <mutex>

class CImage;

// Pictures that come from outside (a card, a CardDAV server, a drop, a paste, a photo command)
// are stored at the size of a contact's photo, not at the size of a camera's or a scanner's
// picture: an 8000 x 8000 PNG of 186 KB decodes to 192 MB, and a few of them make a contact
// file that can no longer be read.
namespace ContactPhoto {

// The longer side of a stored photo, in pixels: sharp in the contact panel and on a printed
// sheet, about 3 MB at most in memory and in the file.
inline constexpr int MaxSide = 1024;

// Reduces the picture to MaxSide pixels on its longer side, keeping its proportions, its
// resolution and its transparency; a picture already small enough is left alone. Colours are
// averaged over the pixels each new pixel covers (a transparent picture takes the nearest pixel
// instead, so that its transparent colour stays exact). Grey pictures stay 8-bit grey, others
// become 24-bit. True when the picture was changed.
bool fit(CImage& image, int maxSide = MaxSide);

} // namespace ContactPhoto

// The photos one import (a vCard file, a CardDAV sync) keeps, against a limit on their total
// size in memory: however many large pictures a file or a server sends, the import costs at most
// this much for them. Every photo is reduced first (ContactPhoto::fit); one that would pass the
// limit is left out, as a photo that cannot be read is. Shared by the threads of one import.
class PhotoBudget
{
public:
    // Half the largest contact file the program reads: what an import adds leaves room for the
    // rest of the file.
    static constexpr qint64 DefaultLimit = 512LL * 1024 * 1024;

    explicit PhotoBudget(qint64 limitBytes = DefaultLimit) : m_limit(limitBytes) {}

    // Reduces the picture; true when it fits in what is left, which it then takes.
    bool admit(CImage& image);

    qint64 used() const;
    int refused() const;

private:
    mutable std::mutex m_mutex;
    qint64 m_limit;
    qint64 m_used = 0;
    int m_refused = 0;
};
